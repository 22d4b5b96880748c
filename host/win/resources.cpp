// Resources inside a module file: records in the module's ".tlvrsrc" section
// (resources/resource_section.h gives their layout).
// The section is read from the file on disk, as Windows maps a module's
// resource section, so a module need not be loaded to have its resources read.
#include <elf.h>
#include <sys/stat.h>

#include <cstring>
#include <cwctype>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "rx/host_text.h"
#include "win/host_windows.h"

namespace
{
const char kSectionName[] = ".tlvrsrc";
const std::uint32_t kRecordMark = 0x53455254;      // "TRES": numbered type
const std::uint32_t kNamedRecordMark = 0x4E535254; // "TRSN": named type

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

// A type or name given as an integer resource or as "#123" is a number;
// anything else is a name. False for a malformed "#..." text.
bool ParseKey(LPCWSTR key, unsigned& number, std::wstring& name)
{
    number = 0;
    name.clear();
    if (IS_INTRESOURCE(key))
    {
        number = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(key));
        return number != 0;
    }
    if (key[0] != L'#')
    {
        name = key;
        return !name.empty();
    }
    if (!key[1])
        return false;
    for (const wchar_t* c = key + 1; *c; ++c)
    {
        if (*c < L'0' || *c > L'9' || number > 0xFFFF)
            return false;
        number = number * 10 + static_cast<unsigned>(*c - L'0');
    }
    return number != 0 && number <= 0xFFFF;
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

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
        const auto begin = section.begin() + static_cast<std::ptrdiff_t>(at);
        const size_t room = section.size() - at - 16;
        if (head[0] == kRecordMark)
        {
            const size_t size = head[3];
            if (size > room)
                break;
            resources.push_back(HostResource{
                head[1], head[2], std::vector<unsigned char>(begin + 16, begin + 16 + size)});
            at += 16 + ((size + 3) & ~size_t(3));
        }
        else if (head[0] == kNamedRecordMark)
        {
            const size_t size = head[2], nameLength = head[3];
            const size_t namePadded = (nameLength + 3) & ~size_t(3);
            if (nameLength == 0 || namePadded > room || size > room - namePadded)
                break;
            const std::string name(begin + 16, begin + 16 + nameLength);
            const auto data = begin + 16 + namePadded;
            resources.push_back(HostResource{
                0, head[1], std::vector<unsigned char>(data, data + size), acHostFromUtf8(name)});
            at += 16 + namePadded + ((size + 3) & ~size_t(3));
        }
        else
            at += 4; // alignment padding between records
    }
    return resources;
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    unsigned id = 0, type = 0;
    std::wstring idName, typeName;
    const bool nameOk = lpName && ParseKey(lpName, id, idName);
    const bool typeOk = lpType && ParseKey(lpType, type, typeName);
    wchar_t path[4096];
    if (!GetModuleFileNameW(hModule, path, 4096))
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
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
    if (it->second.empty())
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    bool typeSeen = false;
    for (auto& r : it->second)
    {
        const HostResource& res = r->resource;
        const bool typeMatches =
            typeOk && (typeName.empty() ? res.typeName.empty() && res.type == type
                                        : SameName(res.typeName, typeName));
        if (!typeMatches)
            continue;
        typeSeen = true;
        // Resources here carry numbered ids only; a named id finds nothing.
        if (nameOk && idName.empty() && res.id == id)
            return reinterpret_cast<HRSRC>(r.get());
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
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
