// Qt's own options, held against Qt itself: each that the start lets through to the window, Qt takes out of argv.
#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <string_view>
#include <vector>

#include "StartChoice.h"

namespace {

struct TQtOption {
    const char* Name;
    std::vector<std::string> Args;
};

// How many of Args a QApplication leaves in argv, on the offscreen platform.
int LeftByQt(const std::vector<std::string>& Args)
{
    std::vector<std::string> Texts{"varnel"};
    Texts.insert(Texts.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& Text : Texts)
        Argv.push_back(Text.data());
    Argv.push_back(nullptr);
    int Argc = static_cast<int>(Texts.size());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        const QApplication Application(Argc, Argv.data());
    }
    return Argc - 1;
}

TStartChoice Start(const std::vector<std::string>& Args)
{
    return ChooseStart(std::vector<std::string_view>(Args.begin(), Args.end()), {"", "", "offscreen"});
}

class QtOption : public testing::TestWithParam<TQtOption> {};

// On the offscreen platform, where Qt reads every option but X11's; those were checked by hand under Xvfb.
TEST_P(QtOption, TheWindowTakesWhatQtTakes)
{
    EXPECT_EQ(Start(GetParam().Args).Kind, TStartKind::Window) << Start(GetParam().Args).Message;
    EXPECT_EQ(LeftByQt(GetParam().Args), 0);
}

// Qt 4's X11 options and a form Qt 6 does not read: Qt would leave them unused, so the start refuses them.
TEST(QtOption, WhatQtLeavesIsRefused)
{
    for (const std::vector<std::string>& Args :
         {std::vector<std::string>{"-font", "fixed"}, {"-bg", "red"}, {"-platform=offscreen"}, {"--widgetcount=1"}}) {
        EXPECT_EQ(Start(Args).Kind, TStartKind::Refused) << Args.front();
        EXPECT_EQ(LeftByQt(Args), static_cast<int>(Args.size())) << Args.front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Qt6, QtOption,
    testing::Values(TQtOption{"Platform", {"-platform", "offscreen"}},
                    TQtOption{"PlatformPluginPath", {"-platformpluginpath", "/nonexistent"}},
                    TQtOption{"PlatformTheme", {"-platformtheme", "none"}}, TQtOption{"Plugin", {"-plugin", "none"}},
                    TQtOption{"WindowGeometry", {"-qwindowgeometry", "100x100+0+0"}},
                    TQtOption{"WindowTitle", {"-qwindowtitle", "Bench"}},
                    TQtOption{"WindowIcon", {"-qwindowicon", "none"}}, TQtOption{"Session", {"-session", "none"}},
                    TQtOption{"Reverse", {"-reverse"}}, TQtOption{"WidgetCount", {"-widgetcount"}},
                    TQtOption{"Devel", {"-qdevel"}}, TQtOption{"Debug", {"-qdebug"}},
                    TQtOption{"Style", {"-style", "fusion"}}, TQtOption{"StyleWithEquals", {"-style=fusion"}},
                    TQtOption{"StyleDoubleDash", {"--style", "fusion"}},
                    TQtOption{"StyleSheet", {"-stylesheet", "/nonexistent"}},
                    TQtOption{"StyleSheetWithEquals", {"-stylesheet=/nonexistent"}},
                    TQtOption{"QmlDebugger", {"-qmljsdebugger", "none"}},
                    TQtOption{"QmlDebuggerWithEquals", {"-qmljsdebugger=none"}},
                    TQtOption{"Several", {"-reverse", "--qwindowtitle", "Bench", "-style=fusion"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
