// Program start: the command line when its first argument asks for it, else the window and its message loop.
#include <QApplication>

#include "AlsaWaveOut.h"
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
    TAlsaWaveOut Driver;  // outlives the window, whose engine uses it until the close
    UseWaveOutDriver(&Driver);
    int Result = 0;
    {
        TMainForm MainForm;
        MainForm.show();
        Result = Application.exec();
    }
    UseWaveOutDriver(nullptr);
    return Result;
}
