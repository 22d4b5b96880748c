// Stable sorts by unsigned keys, a digit at a time from the lowest: each pass
// keeps the order of the one before among equal digits, so equal keys end in
// the order they came, as a stable sort by comparison leaves them, in a few
// walks over the items instead of its many comparisons.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The count items at first in the unsigned order of the kPlaces lowest digits
// of keyOf(item), each digit kDigitBits wide; scratch (resized) is the second
// buffer. One walk counts the digits of every place at once, since the counts
// of a place do not change as the passes before it move the items; a place
// whose digit all items share moves nothing.
template <unsigned kDigitBits, unsigned kPlaces, class Item, class KeyOf>
void StableRadixSort(Item* first, size_t count, std::vector<Item>& scratch, KeyOf keyOf)
{
    if (count < 2)
        return;
    const size_t kDigits = size_t(1) << kDigitBits;
    const size_t kMask = kDigits - 1;
    // At most a few ten kilobytes: on the stack, nothing to allocate per call.
    uint32_t starts[kPlaces * kDigits] = {};
    for (size_t i = 0; i < count; ++i)
    {
        const auto key = keyOf(first[i]);
        for (unsigned place = 0; place < kPlaces; ++place)
            ++starts[place * kDigits + static_cast<size_t>((key >> (place * kDigitBits)) & kMask)];
    }
    scratch.resize(count);
    Item* from = first;
    Item* to = scratch.data();
    for (unsigned place = 0; place < kPlaces; ++place)
    {
        const unsigned shift = place * kDigitBits;
        uint32_t* const next = &starts[place * kDigits];
        if (next[static_cast<size_t>((keyOf(from[0]) >> shift) & kMask)] == count)
            continue;
        uint32_t at = 0;
        for (size_t digit = 0; digit < kDigits; ++digit)
        {
            const uint32_t n = next[digit];
            next[digit] = at;
            at += n;
        }
        for (size_t i = 0; i < count; ++i)
            to[next[static_cast<size_t>((keyOf(from[i]) >> shift) & kMask)]++] = from[i];
        std::swap(from, to);
    }
    if (from != first)
        std::copy(from, from + count, first);
}
