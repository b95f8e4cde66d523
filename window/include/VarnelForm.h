// The main window: tone, level and phase controls, device list and power, the signal and its panel.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QTimer>

#include "ArtPainter.h"
#include "Backdrop.h"
#include "FmtPCM.h"
#include "PhasePicture.h"
#include "Signal.h"
#include "SignalPanel.h"
#include "SignalPanels.h"
#include "Toolkit.h"
#include "WindowSettings.h"

class TSetupForm;
class TVarnel;

namespace Ui {
class TMainForm;
}

// Text tables of the window, filled by LoadTextTables at program start.
extern std::array<QString, 2> UnitWords;  // "Hz", "kHz"
void LoadTextTables();

// The executable's file name without folder, cut before its first ".", its first character a capital and
// every other in lower case: "/opt/VARNEL.bin" and "/usr/bin/varnel" give "Varnel".
QString ApplicationTitleFromPath(const QString& ExecutablePath);

// The settings file of the running executable: beside it where that works, else in the XDG config folder.
std::string DefaultSettingsPath();

// The screen area a window may take, right and bottom exclusive.
struct TWorkArea {
    int Left;
    int Top;
    int Right;
    int Bottom;
};
TWorkArea PrimaryWorkArea();

// The start of a window of Size centred between Lo and Hi, halves truncated.
int CentredStart(int Lo, int Hi, int Size);
// Start pulled into [Lo, Hi - Size]; a window larger than the area goes to Lo.
int ClampedStart(int Start, int Lo, int Hi, int Size);

// A frequency in five significant digits, in the fixed form: what a slider move and a followed signal show. Hz.
QString FrequencyText(double Frequency, char Separator);

// The mode label: "16-bit, 44.1 kHz, stereo".
QString ModeText(const TPCMFormat& Mode, char Separator);

class TMainForm : public TForm {
    Q_OBJECT

public:
    explicit TMainForm(std::string SettingsPath = DefaultSettingsPath(), QWidget* Parent = nullptr);
    ~TMainForm() override;

    // Read access for the dialogs and the tests; null once the window was asked to close.
    const TVarnel* CurrentEngine() const { return Engine.get(); }
    const TPCMFormats& CurrentFormats() const { return Settings.Formats; }
    int32_t CurrentBkCode() const { return Settings.BkCode; }
    const TBackArt* CurrentArt() const { return Art.get(); }
    bool ThemesShown() const { return ThemesOn; }

protected:
    void FormShow() override;
    void FormFramed() override;
    void FormCloseQuery() override;
    void FormDblClick() override;
    bool FormEraseBackground(QPainter& Painter) override;
    void FormSysColorChange() override;

private:
    void PlacePanelsInTabOrder();
    void ConnectHandlers();
    void FormCreate();
    void DescribeValues();

    // Settings file.
    void LoadSettings();
    void PlaceInWorkArea();
    void SaveSettings();

    // Devices and power.
    void FillDevicesBox(const std::string& Wanted);
    void DevicesBoxDropDown();
    void DevicesBoxSelect();
    void DevicesBoxChosen();
    void DevicesBoxHint();
    void PowerButtonClick();
    // Why the chosen signal cannot play in the mode, said in its panel; none when it can.
    bool SignalRefused();
    void EngineOutputLost();
    void ShowMode();
    void ShowModeProblem(const QString& Text);

    // Frequency and title.
    double PosToFreq(int32_t Pos) const;
    int32_t FreqToPos(double Freq) const;
    // The frequency a slider position sets, in five significant digits, and its text.
    double TrackFrequency(int32_t Pos) const;
    QString TrackFrequencyText(int32_t Pos) const;
    // What the frequency slider stands for at Pos: the engine's frequency where the slider shows it (a typed
    // 1000 Hz sits at the position of 1000.2 Hz), else the frequency the position sets.
    double SliderFrequency(int32_t Pos) const;
    void SetFrequencyTicks();
    void FillTonesBox();
    void TrackFrequencyChange();
    void EditFrequencyChange();
    void EditFrequencyExit();
    void TonesBoxSelect();
    void ButtonToneClick();
    void ButtonRandomClick();
    void UpdateTitle();
    // The frequency the controls and the title show: the tone's, or where a followed signal is while it plays.
    double ShownFrequency() const;
    void ShowFrequency(double Frequency);
    void ShowToneFrequency();

    // The signal: its choice, its panel in the stack, and the specified controls it leaves unused.
    void FillSignalBox();
    void SignalBoxSelect();
    TSignalPanel* PanelOf(TSignalKind Kind) const;
    TSignalPanel* ChosenPanel() const;
    void ShowSignal();
    // The window's height follows the chosen signal's panel; the width stays.
    void FitToPanel();
    void ApplySignal(const TSignal& Signal);
    // Each signal keeps its own levels: those of the signal left are kept, those of the signal chosen come back.
    void SwapLevels(TSignalKind From, TSignalKind To);
    // A frequency control was touched: a signal that does not use the frequency gives way to the tone; after a
    // followed signal, the tone goes on from where it is.
    void ChooseTone();
    // While a followed signal plays, the frequency controls and the title follow it; one played once turns
    // Power off as it ends.
    bool Following() const;
    void UpdateFollowing();
    void Follow();
    void CheckBoxDitherClick();
    void ShowDither();
    // The level sliders stop at the signal's highest level; the tool tips say the law and the limit.
    void ShowLevelLimit();
    // The frequency, phase-difference and phase-offset controls, disabled with a reason where the signal does not use
    // them; mono also disables the phase difference and links the levels.
    void EnableSpecifiedControls();
    // The frequency whose alias the mode label names: the one shown, or the highest of the signal's own; none for a
    // signal without one.
    std::optional<double> AliasedFrequency() const;

    // Setup dialog.
    void ButtonSetupClick();

    // Levels and phase difference.
    void TrackLevelChange(TTrackBar* Sender);
    void EditLevelChange(TEditBox* Sender);
    void EditLevelExit(TEditBox* Sender);
    using TLevelShow = void (TMainForm::*)(int Mask);
    void ApplyLevel(int Mask, double Level, TLevelShow SenderKind, TLevelShow OtherKind);
    void CheckBoxLinkedClick();
    void TrackPhaseDifChange();
    void UpdateFromEngine();
    void UpdateLevelEdits(int Mask);
    void UpdateLevelTracks(int Mask);
    static void SetLevelEdit(TEditBox* Edit, double Level);

    // Background art.
    void CreateArt();
    void RefreshTrackBars();

    std::unique_ptr<Ui::TMainForm> ui;
    TWindowSettings Settings;
    std::vector<std::string> ListedNames;   // the devices in the list, by whole name
    std::unique_ptr<TSetupForm> SetupForm;  // made at the first Setup click, kept hidden between openings

    std::unique_ptr<TVarnel> Engine;
    bool ModeOk = false;
    bool ModeConverted = false;  // the device takes the mode only by converting it (a sound server)
    bool ModeShown = false;      // the mode label shows the mode, not why there is none
    QString BaseCaption;
    bool Updating = false;
    std::vector<TPanelOf> Panels;
    int DesignHeight = 0;              // window pixels: the height of the main area and the signal row
    TPhasePicture* Picture = nullptr;  // a child of the picture's box
    TBackdrop Backdrop{*this};         // outlives Art, which paints through it
    std::unique_ptr<TBackArt> Art;
    bool ThemesOn = false;  // refreshed when the system colours change
    QTimer FollowTimer;     // runs while a followed signal plays
};
