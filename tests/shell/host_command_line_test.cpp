// The command line (acutPrintf) and the script input of the host.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "rx/acrx.h"
#include "rx/host_script.h"

namespace
{
std::wstring Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = acHostFormatV(format, args);
    va_end(args);
    return text;
}
} // namespace

TEST(CommandLineTest, WideFormatTakesWideStringsLikeTheHost)
{
    EXPECT_EQ(L"\nTolvane v. 1.0.0 started...",
              Format(L"\n%s v. %s started...", L"Tolvane", L"1.0.0"));
    EXPECT_EQ(L"[ab   |  cd] 7 100% x", Format(L"[%-5s|%4s] %d 100%% %c", L"ab", L"cd", 7, L'x'));
    EXPECT_EQ(L"Выберите объекты: 2.50", Format(L"%s %.2f", L"Выберите объекты:", 2.5));
    EXPECT_EQ(L"narrow narrow wide", Format(L"%hs %S %ls", "narrow", "narrow", L"wide"));
    EXPECT_EQ(L"", Format(nullptr));
}

TEST(CommandLineTest, LongTextIsNotCut)
{
    const std::wstring big(100000, L'z');
    EXPECT_EQ(big + L"!", Format(L"%s!", big.c_str()));
}

TEST(ScriptInputTest, LinesComeOutOnceInOrderAcrossThreads)
{
    acHostClearScript();
    std::vector<std::wstring> lines;
    lines.reserve(2000);
    for (int i = 0; i < 2000; ++i)
        lines.push_back(std::to_wstring(i));
    acHostAppendScriptLines(lines);
    EXPECT_EQ(2000u, acHostPendingScriptLines());

    std::vector<std::vector<int>> taken(4);
    std::vector<std::thread> readers;
    readers.reserve(4);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back(
            [&, t]
            {
                std::wstring line;
                while (acHostNextScriptLine(line))
                    taken[t].push_back(std::stoi(line));
            });
    for (auto& r : readers)
        r.join();
    std::set<int> all;
    for (auto& v : taken)
    {
        for (size_t i = 1; i < v.size(); ++i)
            EXPECT_LT(v[i - 1], v[i]); // each reader sees the script's order
        all.insert(v.begin(), v.end());
    }
    size_t total = 0;
    for (auto& v : taken)
        total += v.size();
    EXPECT_EQ(2000u, total);
    EXPECT_EQ(2000u, all.size());
    std::wstring line = L"stale";
    EXPECT_FALSE(acHostNextScriptLine(line));
    EXPECT_TRUE(line.empty());
}

TEST(ScriptInputTest, PushedBackLineComesNext)
{
    acHostClearScript();
    acHostAppendScriptLines({L"A", L"B"});
    std::wstring line;
    ASSERT_TRUE(acHostNextScriptLine(line));
    acHostPushBackScriptLine(L"rest of A");
    ASSERT_TRUE(acHostNextScriptLine(line));
    EXPECT_EQ(L"rest of A", line);
    ASSERT_TRUE(acHostNextScriptLine(line));
    EXPECT_EQ(L"B", line);
    acHostClearScript();
}
