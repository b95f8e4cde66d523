// The window as a module: text tables, application title and icon, the audio back ends, the main window and what
// closes it, and the message loop. Everything on Qt lives behind this entry point.
#include "WindowModule.h"

#include <QApplication>

#include <cstdio>

#include "AudioBackends.h"
#include "CloseRequests.h"
#include "Toolkit.h"
#include "ToolkitStart.h"
#include "VarnelForm.h"

extern "C" int VarnelWindowMain(int argc, char* argv[])
{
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
