// The main window: tone, level and phase controls, device list and power, and the settings file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>

#include "ArtPainter.h"
#include "FmtPCM.h"
#include "Signal.h"
#include "Toolkit.h"

class TProfileFile;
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

// The status title while output runs: "440.0 Hz, -12.0 dB - Varnel". Frequency in Hz, level in dB.
QString StatusTitle(double Frequency, double Level, const QString& BaseCaption, char Separator);

// The title while a signal plays: the tone's and the sweep's as StatusTitle, noise by its colour ("Pink noise, -20.0 dB
// - Varnel"), two tones by their standard's name or their frequencies ("SMPTE two tones, -6.0 dB - Varnel", "Two tones
// 1000 Hz + 1200 Hz, -12.0 dB - Varnel"). Frequency in Hz (the tone's, or where the sweep is), level in dB.
QString SignalTitle(const TSignal& Signal, double Frequency, double Level, const QString& BaseCaption, char Separator);

// The highest level offered for a signal, in dB: below 0 dB for noise, whose peaks could pass full scale above it.
double SignalLevelMax(TSignalKind Kind);

// What the level controls' tool tips say: the level law and what -12 dB is in dBFS, and for noise its highest level
// and why.
QString LevelHint(TSignalKind Kind, char Separator);

// What the noise's controls say of its highest level: "Up to -16 dB: louder could clip".
QString LevelLimitText(TSignalKind Kind, char Separator);

// A frequency in five significant digits, in the fixed form: what a slider move and a followed sweep show. Hz.
QString FrequencyText(double Frequency, char Separator);

// The length a sweep plays, in four significant digits: "Plays 9.987 s". Seconds.
QString SweepPlaysText(double Seconds, char Separator);

// The mode label: "16-bit, 44.1 kHz, stereo".
QString ModeText(const TPCMFormat& Mode, char Separator);

class TMainForm : public TForm {
    Q_OBJECT

public:
    explicit TMainForm(std::string SettingsPath = DefaultSettingsPath(), QWidget* Parent = nullptr);
    ~TMainForm() override;

    // Read access for the dialogs and the tests; null once the window was asked to close.
    const TVarnel* CurrentEngine() const { return Engine.get(); }
    const TPCMFormats& CurrentFormats() const { return Formats; }
    int32_t CurrentBkCode() const { return BkCode; }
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
    void ConnectHandlers();
    void FormCreate();
    void DescribeValues();
    TAccessibleValue PhaseOffsetValue();

    // Settings file.
    void LoadSettings();
    void LoadPlacement(const TProfileFile& Ini);
    void PlaceInWorkArea();
    void LoadTone(const TProfileFile& Ini);
    void LoadSetup(const TProfileFile& Ini);
    void SaveSettings();
    void SaveTone(TProfileFile& Ini) const;
    void SaveSetup(TProfileFile& Ini) const;
    void LoadSignal(const TProfileFile& Ini);
    void LimitLevels();

    // Devices and power.
    void FillDevicesBox(const std::string& Wanted);
    void DevicesBoxDropDown();
    void DevicesBoxSelect();
    void DevicesBoxChosen();
    void DevicesBoxHint();
    void PowerButtonClick();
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
    // The frequency the controls and the title show: the tone's, or where the sweep is while one plays.
    double ShownFrequency() const;
    void ShowFrequency(double Frequency);
    void ShowToneFrequency();

    // Signal choice and each signal's own group of controls.
    void FillSignalBoxes();
    std::vector<QWidget*> SignalGroup(TSignalKind Kind) const;
    void ShowSignal();
    void ShowSignalGroup();
    void ShowSweep();
    void SignalBoxSelect();
    void SweepChoiceSelect();
    void EditSweepChange(TEditBox* Sender);
    void EditSweepExit();
    void ApplySignal(const TSignal& Signal);
    // A frequency control was touched: any other signal gives way to the tone; after a sweep the tone goes on from
    // where the sweep is.
    void ChooseTone();
    // While a sweep plays, the frequency controls and the title follow it; a sweep played once turns Power off.
    void UpdateFollowing();
    void FollowSweep();
    bool Sweeping() const;
    // Noise and two tones: their own settings and pictures.
    void ShowNoise();
    void FillTwoToneBox();
    void ShowTwoTone();
    void ShowTwoToneChoice();
    void TwoToneBoxSelect();
    void EditTwoToneChange(TEditBox* Sender);
    void EditTwoToneExit();
    void CheckBoxIndependentClick();
    void CheckBoxDitherClick();
    void ShowDither();
    // The level sliders stop at the signal's highest level; the tool tips and the noise's label say it.
    void ShowLevelLimit();
    // The phase difference applies to the tone and the sweep; mono links the levels.
    void EnablePhaseControls();
    bool PhaseApplies() const;
    // What the picture draws for noise and two tones: the engine's own values, in units of the level's peak.
    std::vector<double> PictureValues(int Width) const;
    // The frequency whose alias the mode label names: the tone's, the sweep's, the higher of two tones; none for noise.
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

    // Phase offset picture.
    void SineImagePaint(TPaintBox* Sender, TCanvas& Canvas);
    void SineImageMouseDown(TPaintBox* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void SineImageMouseMove(TPaintBox* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void SineImageMouseUp(TPaintBox* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void SineImageKeyDown(TPaintBox* Sender, int Key, Qt::KeyboardModifiers Shift, bool& Used);
    void ChangePhaseOffset(double Radians);
    QString PhaseOffsetText() const;
    void ShowPhaseOffset(bool Value);

    // Background art.
    void CreateArt();
    void RefreshTrackBars();
    struct TTextArea {
        QRect Rect;  // window pixels
        QRgb Color;
        bool operator==(const TTextArea&) const = default;
    };
    struct TBackdropKey {
        QSize Size;
        double Scale = 0;
        int32_t Code = 0;
        uint32_t Face = 0;
        uint32_t Highlight = 0;
        std::vector<TTextArea> Texts;
        bool operator==(const TBackdropKey&) const = default;
    };
    const QImage& Backdrop(double Scale);
    std::vector<TTextArea> TextAreas() const;

    std::unique_ptr<Ui::TMainForm> ui;
    std::string SettingsPath;
    // The device the user chose: the settings' until another is picked in the list. Kept while it is absent (its
    // server stopped, its card unplugged), so that it is selected again when it returns and saved meanwhile.
    std::string ChosenDeviceName;
    std::vector<std::string> ListedNames;  // the devices in the list, by whole name
    std::optional<int32_t> StoredX;        // the settings' window position, placed again once the frame is known
    std::optional<int32_t> StoredY;
    std::unique_ptr<TSetupForm> SetupForm;  // made at the first Setup click, kept hidden between openings

    std::unique_ptr<TVarnel> Engine;
    TPCMFormats Formats;
    bool ModeOk = false;
    bool ModeConverted = false;  // the device takes the mode only by converting it (a sound server)
    bool ModeShown = false;      // the mode label shows the mode, not why there is none
    QString BaseCaption;
    bool Updating = false;
    bool DragEnabled = false;
    int32_t DragX = 0;
    TWidgetArtControl ArtControl{*this};  // outlives Art, which paints through it
    TArtTileImage ArtImage;
    std::unique_ptr<TBackArt> Art;
    QImage BackdropImage;  // what Backdrop made last, for BackdropKey
    TBackdropKey BackdropKey;
    int32_t BkCode = 0;
    bool ThemesOn = false;  // refreshed when the system colours change
    QTimer FollowTimer;     // runs while a sweep plays
    // The two-tone choices the list offers in the mode, in list order; none: any two frequencies.
    std::vector<std::optional<TTwoTone>> TwoToneChoices;
};
