// Resources inside a module file: records in the module's ".tlvrsrc" section,
// each a header (mark, type, id, size) followed by its bytes padded to four.
// The section is read from the file on disk, as Windows maps a module's
// resource section, so a module need not be loaded to have its resources read.
#include <elf.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "rx/host_text.h"
#include "win/host_windows.h"

namespace
{
const char kSectionName[] = ".tlvrsrc";
const std::uint32_t kRecordMark = 0x53455254; // "TRES"

std::vector<unsigned char> ReadFile(const std::string& path)
{
    // In one read: a debug module is over a hundred megabytes, and taking it a byte
    // at a time through a stream iterator costs seconds per query. Only a regular
    // file has a size to read by.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    if (size <= 0 || !in.seekg(0))
        return {};
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return {};
    return bytes;
}

template <class T> bool ReadAt(const std::vector<unsigned char>& file, std::uint64_t offset, T& out)
{
    if (offset > file.size() || file.size() - offset < sizeof(T))
        return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

// The bytes of the named section, for both ELF classes; empty when missing or malformed.
template <class Ehdr, class Shdr>
std::vector<unsigned char> FindSection(const std::vector<unsigned char>& file)
{
    Ehdr eh;
    if (!ReadAt(file, 0, eh) || eh.e_shentsize != sizeof(Shdr) || eh.e_shstrndx >= eh.e_shnum)
        return {};
    Shdr names;
    if (!ReadAt(file, eh.e_shoff + std::uint64_t(eh.e_shstrndx) * sizeof(Shdr), names))
        return {};
    for (unsigned i = 0; i < eh.e_shnum; ++i)
    {
        Shdr sh;
        if (!ReadAt(file, eh.e_shoff + std::uint64_t(i) * sizeof(Shdr), sh))
            return {};
        const std::uint64_t nameAt = std::uint64_t(names.sh_offset) + sh.sh_name;
        if (nameAt >= file.size() || names.sh_size <= sh.sh_name)
            continue;
        const size_t room = file.size() - nameAt;
        if (strnlen(reinterpret_cast<const char*>(file.data() + nameAt), room) == room)
            continue;
        if (std::strcmp(reinterpret_cast<const char*>(file.data() + nameAt), kSectionName) != 0)
            continue;
        if (sh.sh_type == SHT_NOBITS || sh.sh_offset > file.size() ||
            file.size() - sh.sh_offset < sh.sh_size)
            return {};
        return std::vector<unsigned char>(file.begin() + sh.sh_offset,
                                          file.begin() + sh.sh_offset + sh.sh_size);
    }
    return {};
}

struct LoadedResource
{
    HostResource resource;
};

std::mutex g_CacheMutex;
// Resources of each module file read so far; kept for the life of the process
// because handles to them are handed out.
std::map<std::string, std::vector<std::unique_ptr<LoadedResource>>>& Cache()
{
    static std::map<std::string, std::vector<std::unique_ptr<LoadedResource>>> cache;
    return cache;
}
} // namespace

std::vector<HostResource> acHostReadModuleResources(const std::string& path)
{
    const std::vector<unsigned char> file = ReadFile(path);
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
        return {};
    std::vector<unsigned char> section;
    if (file[EI_CLASS] == ELFCLASS64)
        section = FindSection<Elf64_Ehdr, Elf64_Shdr>(file);
    else if (file[EI_CLASS] == ELFCLASS32)
        section = FindSection<Elf32_Ehdr, Elf32_Shdr>(file);
    std::vector<HostResource> resources;
    size_t at = 0;
    while (section.size() - at >= 16)
    {
        std::uint32_t head[4];
        std::memcpy(head, section.data() + at, sizeof(head));
        if (head[0] != kRecordMark)
        {
            at += 4; // alignment padding between records
            continue;
        }
        const size_t size = head[3];
        if (size > section.size() - at - 16)
            break;
        resources.push_back(
            HostResource{head[1], head[2],
                         std::vector<unsigned char>(section.begin() + at + 16,
                                                    section.begin() + at + 16 + size)});
        at += 16 + ((size + 3) & ~size_t(3));
    }
    return resources;
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    if (!IS_INTRESOURCE(lpName) || !IS_INTRESOURCE(lpType))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const unsigned id = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(lpName));
    const unsigned type = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(lpType));
    wchar_t path[4096];
    if (!GetModuleFileNameW(hModule, path, 4096))
        return nullptr;
    const std::string file = acHostToUtf8(path);
    std::lock_guard<std::mutex> lock(g_CacheMutex);
    auto it = Cache().find(file);
    if (it == Cache().end())
    {
        std::vector<std::unique_ptr<LoadedResource>> loaded;
        for (auto& r : acHostReadModuleResources(file))
            loaded.push_back(std::make_unique<LoadedResource>(LoadedResource{std::move(r)}));
        it = Cache().emplace(file, std::move(loaded)).first;
    }
    for (auto& r : it->second)
        if (r->resource.type == type && r->resource.id == id)
            return reinterpret_cast<HRSRC>(r.get());
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
    return hResInfo ? static_cast<DWORD>(
                          reinterpret_cast<LoadedResource*>(hResInfo)->resource.data.size())
                    : 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
    return hResInfo ? reinterpret_cast<LoadedResource*>(hResInfo)->resource.data.data() : nullptr;
}

LPVOID LockResource(HGLOBAL hResData)
{
    return hResData;
}
