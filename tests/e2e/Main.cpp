// The offscreen Qt application of the end-to-end tests; run under ctest, which points ALSA at the test configuration.
#include <cstdlib>

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "VarnelForm.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    LoadTextTables();
    QApplication App(argc, argv);
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
