// Program start: text tables, application title, the ALSA wave-out driver, the main window and its loop.
#include <QApplication>

#include "AlsaWaveOut.h"
#include "Toolkit.h"
#include "VarnelForm.h"

int main(int argc, char* argv[])
{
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
