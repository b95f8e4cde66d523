// Program start: the command line when an argument asks for it, else the window (with its icon and what closes it)
// and its message loop; arguments neither takes are refused before either starts.
#include <QApplication>

#include <cstdio>

#include "AudioBackends.h"
#include "CloseRequests.h"
#include "Commands.h"
#include "StartChoice.h"
#include "Toolkit.h"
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
    LoadTextTables();
    QApplication Application(argc, argv);
    SetApplicationTitle(ApplicationTitleFromPath(QCoreApplication::applicationFilePath()));
    UseApplicationIcon();
    const TAudioBackends Audio;  // outlives the window, whose engine uses it until the close
    int Result = 0;
    {
        TMainForm MainForm;
        const TCloseRequests CloseRequests(MainForm);  // signals and the session's end close as the close box does
        MainForm.show();
        Result = Application.exec();
    }
    return Result;
}
