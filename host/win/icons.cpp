// Icons loaded from module resources. An icon is a record of this file: its
// image as a cairo surface; handles are the records' addresses, checked against
// the set of live ones so that a stale or foreign handle fails instead of
// being followed.
#include <cairo.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "win/host_icons.h"

namespace
{
const int kDefaultIconSize = 32; // SM_CXICON at 96 DPI

struct IconRecord
{
    cairo_surface_t* image = nullptr;
    bool shared = false;
};

struct IconTable
{
    std::mutex mutex;
    std::set<IconRecord*> live;
    // Shared icons by module handle, resource id and size.
    std::map<std::tuple<HINSTANCE, unsigned, int, int>, IconRecord*> shared;
};

IconTable& Icons()
{
    static IconTable* table = new IconTable; // never destroyed: icons outlive static teardown
    return *table;
}

struct GroupEntry
{
    int width, height;
    WORD id;
};

// The group directory: a 6-byte header (reserved 0, type 1, count) and 14-byte entries.
bool ReadGroup(const unsigned char* data, size_t size, std::vector<GroupEntry>& entries)
{
    if (!data || size < 6)
        return false;
    WORD head[3];
    std::memcpy(head, data, sizeof(head));
    if (head[0] != 0 || head[1] != 1 || size < 6 + size_t(head[2]) * 14)
        return false;
    for (unsigned i = 0; i < head[2]; ++i)
    {
        const unsigned char* e = data + 6 + i * 14;
        WORD id;
        std::memcpy(&id, e + 12, sizeof(id));
        // A width or height byte of 0 stands for 256.
        entries.push_back(GroupEntry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, id});
    }
    return !entries.empty();
}

// The entry nearest to the wanted size; of two as near, the larger (it scales down better).
const GroupEntry& Nearest(const std::vector<GroupEntry>& entries, int cx, int cy)
{
    const GroupEntry* best = &entries.front();
    long bestScore = LONG_MAX;
    for (const GroupEntry& e : entries)
    {
        const long score = std::labs(long(e.width) - cx) + std::labs(long(e.height) - cy);
        if (score < bestScore || (score == bestScore && e.width > best->width))
        {
            best = &e;
            bestScore = score;
        }
    }
    return *best;
}

struct PngReader
{
    const unsigned char* data;
    size_t size;
    size_t at;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->size - reader->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

const unsigned char kPngMark[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The PNG bytes as a premultiplied ARGB32 surface of cx x cy; null when they do not decode.
cairo_surface_t* Decode(const unsigned char* data, size_t size, int cx, int cy)
{
    if (!data || size < sizeof(kPngMark) || std::memcmp(data, kPngMark, sizeof(kPngMark)) != 0)
        return nullptr;
    PngReader reader{data, size, 0};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(png);
        return nullptr;
    }
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    if (cx <= 0)
        cx = w;
    if (cy <= 0)
        cy = h;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
    cairo_t* cr = cairo_create(image);
    cairo_scale(cr, double(cx) / w, double(cy) / h);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    cairo_surface_flush(image);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(image);
        return nullptr;
    }
    return image;
}

const unsigned char* ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type, size_t& size)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return nullptr;
    size = SizeofResource(module, found);
    return static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
}
} // namespace

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    if (type != IMAGE_ICON || !name || (fuLoad & LR_LOADFROMFILE) || cx < 0 || cy < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!hInst)
    {
        // The system's own icons are not part of this stand-in.
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    if (fuLoad & LR_DEFAULTSIZE)
    {
        cx = cx ? cx : kDefaultIconSize;
        cy = cy ? cy : kDefaultIconSize;
    }
    size_t groupSize = 0;
    const unsigned char* group = ResourceBytes(hInst, name, RT_GROUP_ICON, groupSize);
    if (!group)
        return nullptr;
    std::vector<GroupEntry> entries;
    if (!ReadGroup(group, groupSize, entries))
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const GroupEntry& entry =
        Nearest(entries, cx ? cx : entries.front().width, cy ? cy : entries.front().height);
    // Without a size the chosen entry keeps its own.
    const int width = cx ? cx : entry.width, height = cy ? cy : entry.height;
    const bool shared = (fuLoad & LR_SHARED) != 0;
    const auto key = std::make_tuple(hInst, unsigned(entry.id), width, height);
    IconTable& icons = Icons();
    if (shared)
    {
        std::lock_guard<std::mutex> lock(icons.mutex);
        auto it = icons.shared.find(key);
        if (it != icons.shared.end())
            return reinterpret_cast<HICON>(it->second);
    }
    size_t size = 0;
    const unsigned char* bytes = ResourceBytes(hInst, MAKEINTRESOURCEW(entry.id), RT_ICON, size);
    if (!bytes)
        return nullptr;
    cairo_surface_t* image = Decode(bytes, size, width, height);
    if (!image)
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto* record = new IconRecord{image, shared};
    std::lock_guard<std::mutex> lock(icons.mutex);
    if (shared)
    {
        // Another thread may have loaded the same icon meanwhile; keep the first.
        auto inserted = icons.shared.emplace(key, record);
        if (!inserted.second)
        {
            cairo_surface_destroy(image);
            delete record;
            return reinterpret_cast<HICON>(inserted.first->second);
        }
    }
    icons.live.insert(record);
    return reinterpret_cast<HICON>(record);
}

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    return static_cast<HICON>(LoadImageW(hInstance, lpIconName, IMAGE_ICON, kDefaultIconSize,
                                         kDefaultIconSize, LR_SHARED));
}

BOOL DestroyIcon(HICON hIcon)
{
    IconTable& icons = Icons();
    std::lock_guard<std::mutex> lock(icons.mutex);
    auto* record = reinterpret_cast<IconRecord*>(hIcon);
    if (!icons.live.count(record))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (record->shared)
        return TRUE; // shared icons live as long as the process
    icons.live.erase(record);
    cairo_surface_destroy(record->image);
    delete record;
    return TRUE;
}

cairo_surface_t* acHostIconSurface(HICON icon)
{
    IconTable& icons = Icons();
    std::lock_guard<std::mutex> lock(icons.mutex);
    auto* record = reinterpret_cast<IconRecord*>(icon);
    return icons.live.count(record) ? record->image : nullptr;
}

int acHostLiveIcons()
{
    IconTable& icons = Icons();
    std::lock_guard<std::mutex> lock(icons.mutex);
    return static_cast<int>(icons.live.size());
}
