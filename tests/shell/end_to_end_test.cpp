// The host program loading the plug-in and running its commands.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <boost/filesystem.hpp>

namespace
{
struct HostRun
{
    int status;
    std::string output;
};

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class HostProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_AppData = boost::filesystem::temp_directory_path() /
                    boost::filesystem::unique_path("tolvane-e2e-%%%%-%%%%-%%%%");
        boost::filesystem::create_directories(m_AppData);
    }
    void TearDown() override
    {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(m_AppData, ignored);
    }

    // Runs the host with the arguments given (already quoted), stdout and stderr together.
    HostRun Host(const std::string& arguments, const std::string& environment = "")
    {
        const std::string command = environment + " APPDATA=" + Quote(m_AppData.string()) + " " +
                                    Quote(std::string(TOLVANE_BIN_DIR) + "/tolvane-host") + " " +
                                    arguments + " 2>&1";
        HostRun run{-1, ""};
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return run;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    boost::filesystem::path SettingsFile() const
    {
        return m_AppData / "Tolvane" /
               (sizeof(void*) == 8 ? "Tolvane22X64.DAT" : "Tolvane22X86.DAT");
    }

    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    boost::filesystem::path m_AppData;
};

const std::string kStartLine =
    std::string("\nTolvane v. ") + TOLVANE_VERSION_STRING + " started...";
const std::string kNotice = "\nTolvane finds every closed area enclosed by the selected curves";
} // namespace

TEST_F(HostProgramTest, CommandRunPrintsStartLineAndNoticeAndWritesTheSettingsFile)
{
    const HostRun run = Host("-c TOLVANE");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, Count(run.output, kStartLine)) << run.output;
    EXPECT_EQ(1u, Count(run.output, kNotice)) << run.output;
    EXPECT_LT(run.output.find(kStartLine), run.output.find(kNotice));
    ASSERT_TRUE(boost::filesystem::exists(SettingsFile())) << run.output;
    EXPECT_EQ(sizeof(void*) == 8 ? 133u : 117u, boost::filesystem::file_size(SettingsFile()));
    EXPECT_EQ(std::string::npos, run.output.find("[Tolvane Message]")) << run.output;
}

TEST_F(HostProgramTest, EveryNameOfTheCommandRunsTheSameCommand)
{
    // Each run opens the main dialog; EXIT ends it before the next name.
    const HostRun run = Host("-c '_TLVN;EXIT;TLVN;EXIT;_TOLVANE;EXIT;tolvane;EXIT;_tlvn;EXIT'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(5u, Count(run.output, kStartLine)) << run.output;
}

TEST_F(HostProgramTest, AfterUnloadNeitherNameIsKnown)
{
    for (const char* name : {"TOLVANE", "_TLVN", "TLVN", "_TOLVANE"})
    {
        const HostRun run = Host(std::string("-c 'ARXUNLOAD;") + name + "'");
        EXPECT_NE(0, run.status) << run.output;
        EXPECT_EQ(0u, Count(run.output, kStartLine)) << run.output;
        EXPECT_EQ(1u, Count(run.output, std::string("Unknown command \"") + name + "\"."))
            << run.output;
    }
}

TEST_F(HostProgramTest, UnknownCommandStopsTheScriptWithOneLine)
{
    const HostRun run = Host("-c 'NOSUCHCOMMAND;TOLVANE'");
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_EQ(1u, Count(run.output, "Unknown command \"NOSUCHCOMMAND\".")) << run.output;
    EXPECT_EQ(0u, Count(run.output, kStartLine));
    EXPECT_FALSE(boost::filesystem::exists(SettingsFile()));
}

TEST_F(HostProgramTest, QuitEndsTheScriptAndIdleAnswersDoNothing)
{
    const HostRun run = Host("-c ';ESC;WAIT;  ;TOLVANE;EXIT;QUIT;NOSUCHCOMMAND'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, Count(run.output, kStartLine));
    EXPECT_EQ(0u, Count(run.output, "Unknown command"));
}

TEST_F(HostProgramTest, RussianLocaleGivesRussianNotice)
{
    const HostRun run = Host("--locale 1049 -c TOLVANE");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, Count(run.output, kStartLine));
    EXPECT_EQ(1u, Count(run.output, "\nTolvane находит все замкнутые области")) << run.output;
}

TEST_F(HostProgramTest, SettingsFolderThatCannotBeCreatedIsReportedOnce)
{
    std::FILE* f = std::fopen((m_AppData / "Tolvane").string().c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    const HostRun run = Host("-c TOLVANE");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, Count(run.output, kStartLine));
    EXPECT_EQ(1u, Count(run.output, "[Tolvane Message] The settings folder")) << run.output;
    EXPECT_EQ(1u, Count(run.output, "[Tolvane Message]")) << run.output;
}

TEST_F(HostProgramTest, SettingsFileThatCannotBeWrittenIsReportedOnce)
{
    boost::filesystem::create_directories(SettingsFile()); // a folder where the file goes
    const HostRun run = Host("-c TOLVANE");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, Count(run.output, kStartLine));
    EXPECT_EQ(1u, Count(run.output, "[Tolvane Message] The settings cannot be saved"))
        << run.output;
}

TEST_F(HostProgramTest, WrongVersionFileIsTracedOnlyWhenTracing)
{
    ASSERT_EQ(0, Host("-c TOLVANE").status);
    // Class version 9 in place of 8, just after the header.
    std::FILE* f = std::fopen(SettingsFile().string().c_str(), "r+b");
    ASSERT_NE(nullptr, f);
    std::fseek(f, static_cast<long>(sizeof(std::size_t) + 22 + 2 + 4 + 4 + 1), SEEK_SET);
    std::fputc(9, f);
    std::fclose(f);
    const HostRun quiet = Host("-c TOLVANE");
    EXPECT_EQ(0, quiet.status);
    EXPECT_EQ(0u, Count(quiet.output, "Wrong file Version")) << quiet.output;
    // The run saved version 8 again; spoil it once more and trace.
    f = std::fopen(SettingsFile().string().c_str(), "r+b");
    ASSERT_NE(nullptr, f);
    std::fseek(f, static_cast<long>(sizeof(std::size_t) + 22 + 2 + 4 + 4 + 1), SEEK_SET);
    std::fputc(9, f);
    std::fclose(f);
    const HostRun traced = Host("-c TOLVANE", "TOLVANE_TRACE=1");
    EXPECT_EQ(0, traced.status);
    EXPECT_EQ(1u, Count(traced.output, "\nWrong file Version")) << traced.output;
    EXPECT_EQ(sizeof(void*) == 8 ? 133u : 117u, boost::filesystem::file_size(SettingsFile()));
}

TEST_F(HostProgramTest, BadCommandLinesFailWithAMessage)
{
    const struct
    {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--locale russian -c TOLVANE", "--locale needs a language id"},
        {"--plugin /nonexistent/Tolvane22X64.so -c TOLVANE",
         "Cannot load \"/nonexistent/Tolvane22X64.so\""},
        {"/nonexistent/drawing.dxf -c TOLVANE", "\"/nonexistent/drawing.dxf\""},
        {"--script /nonexistent/script.scr", "/nonexistent/script.scr"},
        {"--bogus", "unknown option --bogus"},
        {"-c", "-c needs a value"},
    };
    for (const auto& c : cases)
    {
        const HostRun run = Host(c.arguments);
        EXPECT_NE(0, run.status) << c.arguments;
        EXPECT_NE(std::string::npos, run.output.find(c.message)) << c.arguments << "\n"
                                                                 << run.output;
        EXPECT_EQ(0u, Count(run.output, kStartLine)) << c.arguments;
    }
    EXPECT_FALSE(boost::filesystem::exists(SettingsFile()));
}

TEST_F(HostProgramTest, ScriptFileLinesRunInOrder)
{
    const boost::filesystem::path script = m_AppData / "run.scr";
    std::FILE* f = std::fopen(script.string().c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("TOLVANE\r\nEXIT\r\n\n_TLVN\nEXIT\nARXUNLOAD\n", f);
    std::fclose(f);
    const HostRun run = Host("--script " + Quote(script.string()));
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(2u, Count(run.output, kStartLine)) << run.output;
}
