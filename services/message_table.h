// The two text sets of the message table, in ascending order of ids.
#pragma once
#include <cstddef>

struct MessageEntry
{
    int id;
    const wchar_t* text;
};

// The Russian set for kLocaleRussian, the English set for any other locale.
const MessageEntry* GetMessageTable(int locale, std::size_t& count);
