// Program start: text tables, application title and icon, the ALSA wave-out driver, the main window and its loop.
#include <QApplication>

#include "AlsaWaveOut.h"
#include "CloseRequests.h"
#include "Toolkit.h"
#include "VarnelForm.h"

int main(int argc, char* argv[])
{
    LoadTextTables();
    QApplication Application(argc, argv);
    SetApplicationTitle(ApplicationTitleFromPath(QCoreApplication::applicationFilePath()));
    UseApplicationIcon();
    TAlsaWaveOut Driver;  // outlives the window, whose engine uses it until the close
    UseWaveOutDriver(&Driver);
    int Result = 0;
    {
        TMainForm MainForm;
        const TCloseRequests CloseRequests(MainForm);  // signals and the session's end close as the close box does
        MainForm.show();
        Result = Application.exec();
    }
    UseWaveOutDriver(nullptr);
    return Result;
}
