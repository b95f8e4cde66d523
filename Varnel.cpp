// Program start: the command line when its first argument asks for it, else the window (with its icon and what
// closes it) and its message loop.
#include <QApplication>

#include "AudioBackends.h"
#include "CloseRequests.h"
#include "Commands.h"
#include "Options.h"
#include "Toolkit.h"
#include "VarnelForm.h"

int main(int argc, char* argv[])
{
    if (IsCommandLine(argc, argv))
        return RunCommandLine(argc, argv);  // before any QApplication: it needs no display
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
