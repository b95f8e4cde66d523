// A main window over a fresh settings folder, with a simulated audio device when a test needs one.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QFocusEvent>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "FindNamed.h"
#include "SignalTexts.h"
#include "SimWaveOut.h"
#include "TempDir.h"
#include "Toolkit.h"
#include "VarnelForm.h"
#include "VarnelWave.h"

class MainFormFixture : public testing::Test {
protected:
    void TearDown() override
    {
        if (Driver)
            Driver->SetPace(TSimPace::Free);  // lets the stop's glide-out end at once instead of waiting in vain
        Form.reset();                         // the engine goes before the driver
        Driver.reset();
        UseWaveOutDriver(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    std::string IniPath() const { return Dir.File("varnel.ini").string(); }

    void WriteIni(const std::string& Text) const { std::ofstream(IniPath(), std::ios::binary) << Text; }

    std::string ReadIni() const
    {
        std::ostringstream Text;
        Text << std::ifstream(IniPath(), std::ios::binary).rdbuf();
        return Text.str();
    }

    void UseDevices(std::vector<TSimDevice> Devices)
    {
        Driver = std::make_unique<TSimWaveOut>(std::move(Devices));
        UseWaveOutDriver(Driver.get());
    }

    // Creates and shows the window, as the program's start does.
    void Open()
    {
        Form = std::make_unique<TMainForm>(IniPath());
        Form->show();
    }

    template <class T>
    T* Find(const char* Name) const
    {
        return FindNamed<T>(*Form, Name);
    }

    TTrackBar* Track(const char* Name) const { return Find<TTrackBar>(Name); }
    TEditBox* Edit(const char* Name) const { return Find<TEditBox>(Name); }
    TComboBox* Combo(const char* Name) const { return Find<TComboBox>(Name); }
    TCheckBox* Linked() const { return Find<TCheckBox>("CheckBoxLinked"); }
    TLabel* Label(const char* Name) const { return Find<TLabel>(Name); }
    QPushButton* Button(const char* Name) const { return Find<QPushButton>(Name); }
    const TVarnel& Engine() const { return *Form->CurrentEngine(); }

    // Replaces the box's text as a user would: select all, type.
    void Type(TEditBox* Box, const QString& Text) const
    {
        Box->selectAll();
        if (Text.isEmpty())
            QTest::keyClick(Box, Qt::Key_Delete);
        else
            QTest::keyClicks(Box, Text);
    }

    // Replaces the box's text and presses Enter: a signal panel's box applies its number then.
    void TypeAndEnter(TEditBox* Box, const QString& Text) const
    {
        Type(Box, Text);
        QTest::keyClick(Box, Qt::Key_Return);
    }

    void Leave(TEditBox* Box) const
    {
        QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(Box, &Out);
    }

    // Picks an item of a drop-down list with the keyboard, as a user would.
    void Pick(TComboBox* Box, const QString& Text) const
    {
        const int Index = Box->findText(Text);
        ASSERT_GE(Index, 0) << Text.toStdString();
        Box->SetItemIndex(Index > 0 ? Index - 1 : 1);
        QTest::keyClick(Box, Index > 0 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(Box->ItemIndex(), Index);
    }

    void Power() const { QTest::mouseClick(Button("PowerButton"), Qt::LeftButton); }

    TTempDir Dir;
    std::unique_ptr<TSimWaveOut> Driver;
    std::unique_ptr<TMainForm> Form;
};

// One stereo device that plays 16-bit 48 kHz, the second mode of the default list.
inline TSimDevice StereoDevice(const std::string& Name = "Sim stereo") { return {Name, 0, {{16, 48000, 2}}}; }

// One device that plays only 16-bit 48 kHz mono, the last mode of the default list.
inline TSimDevice MonoDevice(const std::string& Name = "Sim mono") { return {Name, 0, {{16, 48000, 1}}}; }
