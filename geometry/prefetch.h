// Hints that memory is read soon: they change nothing but when the lines
// arrive.
#pragma once
#include <cstddef>

// The line at address.
inline void PrefetchLine(const void* address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Every line of the bytes from data on.
inline void PrefetchBytes(const void* data, std::size_t bytes)
{
    const char* const at = static_cast<const char*>(data);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        PrefetchLine(at + offset);
}
