// Program start: the command line when an argument asks for it, else the window (with its icon and what closes it)
// and its message loop; arguments neither takes are refused before either starts.
#include <QApplication>

#include <cstdio>

#include "AudioBackends.h"
#include "CloseRequests.h"
#include "Commands.h"
#include "StartChoice.h"
#include "Toolkit.h"
#include "ToolkitStart.h"
#include "VarnelForm.h"

int main(int argc, char* argv[])
{
    const TStartChoice Start = ChooseStart({argv + 1, argv + argc}, ProcessDisplayEnvironment());
    if (Start.Kind == TStartKind::CommandLine)
        return RunCommandLine(argc, argv);  // before any QApplication: it needs no display
    if (Start.Kind == TStartKind::Refused) {
        std::fprintf(stderr, "varnel: %s\n", Start.Message.c_str());  // before the toolkit could abort on it
        return Start.Status;
    }
    const TAudioBackends Audio;  // outlives the window, whose engine uses it until the close
    if (!Audio.Problem().empty()) {
        std::fprintf(stderr, "varnel: %s\n", Audio.Problem().c_str());
        return 2;  // bad usage, as an unknown option
    }
    LoadTextTables();
    TToolkitStart ToolkitStart;  // a display that does not answer: one line and status 1, before Qt aborts
    QApplication Application(argc, argv);
    ToolkitStart.Started();
    SetApplicationTitle(ApplicationTitleFromPath(QCoreApplication::applicationFilePath()));
    UseApplicationIcon();
    int Result = 0;
    {
        TMainForm MainForm;
        const TCloseRequests CloseRequests(MainForm);  // signals and the session's end close as the close box does
        MainForm.show();
        Result = Application.exec();
    }
    return Result;
}
