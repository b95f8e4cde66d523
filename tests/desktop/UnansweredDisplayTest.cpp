// A window started where no display answers: one line saying why and status 1, before the toolkit would abort.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

namespace {

const std::string Nowhere = ":5599";  // an X display no server listens on

struct TUnanswered {
    const char* Name;
    std::vector<std::string> Args;
    std::string Display;  // DISPLAY
    const char* Line;     // what standard error says, as a pattern
};

void PrintTo(const TUnanswered& Case, std::ostream* Out) { *Out << Case.Name; }

class UnansweredDisplay : public testing::TestWithParam<TUnanswered> {};

// Exit status 1 is an exit, not the abort (SIGABRT, a core) that Qt ends on by itself.
TEST_P(UnansweredDisplay, OneLineAndStatus1)
{
    const TTempDir Dir;
    const std::string Program = Dir.PlaceProgram(VARNEL_PROGRAM).string();
    std::vector<std::string> Args{"-s", "KILL", "60", Program};
    Args.insert(Args.end(), GetParam().Args.begin(), GetParam().Args.end());
    const TChildResult Result =
        RunChild("/usr/bin/timeout", Args, {{"DISPLAY=" + GetParam().Display, "ALSA_CONFIG_PATH=" VARNEL_ALSA_CONF}});
    EXPECT_EQ(Result.Status, 1);
    EXPECT_TRUE(std::regex_match(Result.Err,
                                 std::regex(std::string("varnel: the window cannot start: ") + GetParam().Line + "\n")))
        << Result.Err;
    EXPECT_EQ(Result.Out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Starts, UnansweredDisplay,
    testing::Values(TUnanswered{"DisplayVariable", {}, Nowhere, "could not connect to display :5599"},
                    TUnanswered{"DisplayOption", {"-display", Nowhere}, ":0", "could not connect to display :5599"},
                    TUnanswered{"UnknownPlatform",
                                {"-platform", "nosuch"},
                                Nowhere,
                                "could not find the Qt platform plugin \"nosuch\"[^\n]*"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
