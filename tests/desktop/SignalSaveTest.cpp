// The program as a child process: SIGTERM, SIGINT and SIGHUP close its window as a close request does, which saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProfileFile.h"
#include "TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Whether Variables sets the name of Entry (NAME=VALUE) already.
bool IsSetHere(std::string_view Entry, const std::vector<std::string>& Variables)
{
    const std::string_view Name = Entry.substr(0, Entry.find('=') + 1);
    return std::any_of(Variables.begin(), Variables.end(),
                       [&](const std::string& Own) { return std::string_view(Own).substr(0, Name.size()) == Name; });
}
using namespace std::chrono_literals;

constexpr auto StartDeadline = 20s;
constexpr auto ExitDeadline = 20s;

// Whether the process has its own handler for Signal, from the caught-signals mask in /proc.
bool Catches(pid_t Pid, int Signal)
{
    std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
    for (std::string Line; std::getline(Status, Line);)
        if (Line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(Line.substr(7), nullptr, 16) >> (Signal - 1)) & 1;
    return false;
}

// The program copied into a fresh folder, where it keeps its settings beside itself, run offscreen.
class SignalSaveTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override { Dir.PlaceProgram(VARNEL_PROGRAM); }

    void TearDown() override
    {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }

    std::string Program() const { return Dir.File("varnel").string(); }
    std::string IniPath() const { return Dir.File("varnel.ini").string(); }

    void Start()
    {
        // The test's ALSA PCMs alone: the window never lists or plays on a sound server of the desktop.
        std::vector<std::string> Variables{"QT_QPA_PLATFORM=offscreen", "ALSA_CONFIG_PATH=" VARNEL_ALSA_CONF,
                                           "VARNEL_AUDIO=alsa"};
        for (char** Variable = environ; *Variable; ++Variable)
            if (!IsSetHere(*Variable, Variables))
                Variables.emplace_back(*Variable);
        std::vector<char*> Environment;
        for (std::string& Variable : Variables)
            Environment.push_back(Variable.data());
        Environment.push_back(nullptr);
        std::string Path = Program();
        char* Arguments[] = {Path.data(), nullptr};
        ASSERT_EQ(::posix_spawn(&FPid, Path.c_str(), nullptr, nullptr, Arguments, Environment.data()), 0);
    }

    void WaitUntilItCatches(int Signal) const
    {
        const auto Deadline = std::chrono::steady_clock::now() + StartDeadline;
        while (!Catches(FPid, Signal)) {
            ASSERT_LT(std::chrono::steady_clock::now(), Deadline) << "no handler for signal " << Signal;
            std::this_thread::sleep_for(10ms);
        }
    }

    // The wait status of the child, or -1 when it did not end in time.
    int WaitForExit()
    {
        const auto Deadline = std::chrono::steady_clock::now() + ExitDeadline;
        int Status = 0;
        while (::waitpid(FPid, &Status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > Deadline)
                return -1;
            std::this_thread::sleep_for(10ms);
        }
        FPid = 0;
        return Status;
    }

    TTempDir Dir;
    pid_t FPid = 0;
};

TEST_P(SignalSaveTest, SignalClosesTheWindowWhichSavesAndTheProgramEndsNormally)
{
    std::ofstream(IniPath()) << "[Visual]\nbk_code=777\n[Settings]\nfreq=440\nlevel=-20\n";
    Start();
    WaitUntilItCatches(GetParam());
    ASSERT_EQ(::kill(FPid, GetParam()), 0);
    const int Status = WaitForExit();
    ASSERT_NE(Status, -1) << "still running";
    EXPECT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
    EXPECT_EQ(WEXITSTATUS(Status), 0);

    const TProfileFile Saved(IniPath());
    EXPECT_TRUE(Saved.KeyExists("Visual", "x"));
    EXPECT_EQ(Saved.ReadString("Visual", "bk_code"), "777");
    EXPECT_EQ(Saved.ReadString("Settings", "freq"), "440");
    EXPECT_EQ(Saved.ReadString("Settings", "level"), "-20");
    EXPECT_EQ(Saved.ReadString("Setup", "latency"), "50");  // written only by a save
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalSaveTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& Info) { return std::string(sigabbrev_np(Info.param)); });

}  // namespace
