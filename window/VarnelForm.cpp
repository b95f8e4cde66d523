// The main window: tone, level and phase controls, device list and power, and the settings file.
#include "VarnelForm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <utility>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "Dither.h"
#include "FreqScale.h"
#include "HeardFrequency.h"
#include "ModeLabel.h"
#include "ModeList.h"
#include "Noise.h"
#include "NumText.h"
#include "ProfileFile.h"
#include "Random.h"
#include "SettingsLocation.h"
#include "SignalSettings.h"
#include "TextContrast.h"
#include "Themes.h"
#include "ToneSettings.h"
#include "VarnelFormSetup.h"
#include "VarnelWave.h"
#include "WavePoints.h"
#include "ui_VarnelForm.h"

std::array<QString, 2> UnitWords;

namespace {

// Level masks; a level control's tag is the mask of its channel.
constexpr int ChannelLeft = 1;   // channel 0
constexpr int ChannelRight = 2;  // channel 1
constexpr int ChannelBoth = ChannelLeft | ChannelRight;

constexpr double LevelStepsPerDb = 2;  // the level sliders move in half-dB steps, 0 dB at the top
constexpr int MsPerSecond = 1000;      // the settings file and the setup dialog keep times in ms
constexpr double SecondsPerMs = 0.001;
constexpr double HzPerKHz = 1000;
constexpr double KHzTitleFrom = 10000;   // Hz, the title shows kHz from here on
constexpr int TitleDigits = 4;           // significant digits of the frequency in the title
constexpr int FrequencyDigits = 5;       // significant digits of a frequency set by the slider
constexpr int DegreesPerHalfTurn = 180;  // against pi radians
constexpr int OffsetKeyStep = 1;         // degrees of phase offset an arrow key moves
constexpr int OffsetPageStep = 10;       // and a page key
constexpr QChar DegreeSign(0x00B0);
constexpr int SweepPlaysDigits = 4;                            // significant digits of the length a sweep plays
constexpr double NoisePictureScale = std::numbers::sqrt2 / 3;  // noise's RMS, 1/√2 of the peak, to a third
// How often the frequency controls and the title follow a sweep: a few times a second, enough to read them.
constexpr std::chrono::milliseconds FollowInterval{200};

// An item of a drop-down list and the choice it stands for; the lists show the items in table order.
template <class TChoice>
struct TListItem {
    TChoice Value;
    const char* Text;  // translated when the list is filled
};

// The signals in the order the list shows them. A new signal adds its row here and its own group of controls in
// SignalGroup.
constexpr TListItem<TSignalKind> SignalItems[] = {
    {TSignalKind::Tone, QT_TRANSLATE_NOOP("TMainForm", "Steady tone")},
    {TSignalKind::Sweep, QT_TRANSLATE_NOOP("TMainForm", "Sweep")},
    {TSignalKind::WhiteNoise, QT_TRANSLATE_NOOP("TMainForm", "White noise")},
    {TSignalKind::PinkNoise, QT_TRANSLATE_NOOP("TMainForm", "Pink noise")},
    {TSignalKind::TwoTone, QT_TRANSLATE_NOOP("TMainForm", "Two tones")},
};
// The standard pairs of two tones; the list adds "Any two" after those the mode plays.
struct TStandardTwoTone {
    TTwoTone Tones;
    const char* Name;   // in the list
    const char* Title;  // in the title
};
constexpr TStandardTwoTone StandardTwoTones[] = {
    {SmpteTwoTone, QT_TRANSLATE_NOOP("TMainForm", "SMPTE"), QT_TRANSLATE_NOOP("TMainForm", "SMPTE two tones")},
    {CcifTwoTone, QT_TRANSLATE_NOOP("TMainForm", "CCIF"), QT_TRANSLATE_NOOP("TMainForm", "CCIF two tones")},
};
constexpr const char* AnyTwoText = QT_TRANSLATE_NOOP("TMainForm", "Any two");
constexpr TListItem<TSweepLaw> SweepLawItems[] = {
    {TSweepLaw::Log, QT_TRANSLATE_NOOP("TMainForm", "Logarithmic")},
    {TSweepLaw::Linear, QT_TRANSLATE_NOOP("TMainForm", "Linear")},
};
constexpr TListItem<TSweepRepeat> SweepRepeatItems[] = {
    {TSweepRepeat::Once, QT_TRANSLATE_NOOP("TMainForm", "Once")},
    {TSweepRepeat::Repeat, QT_TRANSLATE_NOOP("TMainForm", "Repeat")},
    {TSweepRepeat::UpDown, QT_TRANSLATE_NOOP("TMainForm", "Up and down")},
};

template <class TChoice, size_t N>
void FillList(TComboBox* Box, const TListItem<TChoice> (&Items)[N])
{
    Box->Clear();
    for (const TListItem<TChoice>& Item : Items)
        Box->AddItem(QCoreApplication::translate("TMainForm", Item.Text));
}

template <class TChoice, size_t N>
int IndexOf(const TListItem<TChoice> (&Items)[N], TChoice Value)
{
    for (size_t Index = 0; Index < N; ++Index)
        if (Items[Index].Value == Value)
            return static_cast<int>(Index);
    return -1;
}

template <class TChoice, size_t N>
std::optional<TChoice> ChoiceAt(const TListItem<TChoice> (&Items)[N], int Index)
{
    if (Index < 0 || static_cast<size_t>(Index) >= N)
        return std::nullopt;
    return Items[Index].Value;
}

// Holds Updating set while the window changes its own controls, so that their handlers ignore the change; clears
// it at the end of the scope.
class TUpdatingGuard {
public:
    explicit TUpdatingGuard(bool& Updating) : Flag(Updating) { Flag = true; }
    ~TUpdatingGuard() { Flag = false; }
    TUpdatingGuard(const TUpdatingGuard&) = delete;
    TUpdatingGuard& operator=(const TUpdatingGuard&) = delete;

private:
    bool& Flag;
};

QString StatusFormat() { return QCoreApplication::translate("TMainForm", "%1 %2, %3 dB - %4"); }
QString NamedStatusFormat() { return QCoreApplication::translate("TMainForm", "%1, %2 dB - %3"); }
QString TwoTonesFormat() { return QCoreApplication::translate("TMainForm", "Two tones %1 %2 + %3 %4"); }
QString LevelLawFormat()
{
    return QCoreApplication::translate("TMainForm",
                                       "Level in dB: the tone's peak is 2^(L/6) of full scale, so -12 dB is %1 dBFS "
                                       "peak on a meter that reads 20·log10. Noise has the RMS of the tone at the same "
                                       "level; two tones share the tone's peak.");
}
QString WhiteLimitReason()
{
    return QCoreApplication::translate("TMainForm",
                                       "White noise goes up to %1 dB: it is uniform, its peak √3 times its RMS, and "
                                       "above that level its peaks could pass full scale.");
}
QString PinkLimitReason()
{
    return QCoreApplication::translate("TMainForm",
                                       "Pink noise goes up to %1 dB: it sums bounded layers whose peaks can reach 8.8 "
                                       "times its RMS, and above that level they could pass full scale.");
}
QString LevelLimitFormat() { return QCoreApplication::translate("TMainForm", "Up to %1 dB: louder could clip"); }
QString DitherHint()
{
    return QCoreApplication::translate("TMainForm",
                                       "Triangular (TPDF) dither of 2 LSB peak to peak, added before rounding; off, "
                                       "the output is exact. Not at 32 bits, whose step lies below any converter's "
                                       "own noise.");
}
QString UnknownModeText() { return QCoreApplication::translate("TMainForm", "Unknown mode."); }
QString ConvertedText() { return QCoreApplication::translate("TMainForm", "the server converts it"); }
QString ConvertedHint()
{
    return QCoreApplication::translate("TMainForm",
                                       "The sound server converts this mode to its output's format: the device plays "
                                       "none of the chosen modes as it is.");
}
QString DeviceLostText() { return QCoreApplication::translate("TMainForm", "Stopped: device lost."); }
QString DeviceUnopenedText() { return QCoreApplication::translate("TMainForm", "Device did not open."); }
QString SweepPlaysFormat() { return QCoreApplication::translate("TMainForm", "Plays %1 s"); }

QString General(double Value, char Separator) { return QString::fromStdString(FormatGeneral(Value, Separator)); }

QString Fixed(double Value, int Decimals, char Separator)
{
    return QString::fromStdString(FormatFixed(Value, Decimals, Separator));
}

QString DegreeText(int Degrees) { return QString::fromStdString(FormatInt(Degrees)) + DegreeSign; }

// Nearest integer, halves to even (the default rounding mode).
int RoundHalfEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

double DegreesOf(double Radians) { return Radians * DegreesPerHalfTurn / std::numbers::pi; }
double RadiansOf(double Degrees) { return Degrees * std::numbers::pi / DegreesPerHalfTurn; }

bool IsNoise(TSignalKind Kind) { return Kind == TSignalKind::WhiteNoise || Kind == TSignalKind::PinkNoise; }

TNoiseColour ColourOf(TSignalKind Kind)
{
    return Kind == TSignalKind::WhiteNoise ? TNoiseColour::White : TNoiseColour::Pink;
}

// A seed from the system's entropy: each start of output plays new noise and new dither.
uint64_t NewSeed()
{
    std::random_device Entropy;
    return (uint64_t{Entropy()} << 32) | Entropy();
}

// The frequency in the title's form: four significant digits, kHz from 10 kHz on.
std::pair<QString, QString> TitleFrequency(double Frequency, char Separator)
{
    const bool Kilo = Frequency >= KHzTitleFrom;
    const double Value = Kilo ? Frequency / HzPerKHz : Frequency;
    const int Decimals = std::max(0, -FracDigits(TitleDigits, Value));
    return {Fixed(Value, Decimals, Separator), UnitWords[Kilo ? 1 : 0]};
}

const TStandardTwoTone* StandardOf(const TTwoTone& Tones)
{
    for (const TStandardTwoTone& Standard : StandardTwoTones)
        if (Standard.Tones == Tones)
            return &Standard;
    return nullptr;
}

// The picture of two tones spans two periods of the slower of their pattern's rhythms: the lower tone, or their beat
// (SMPTE: 60 Hz with 7 kHz riding on it; CCIF: the 1 kHz beat of 19 and 20 kHz). Seconds, at most one.
double TwoTonePictureSeconds(const TTwoTone& Tones)
{
    const double Lower = std::min(Tones.Frequency0, Tones.Frequency1);
    const double Beat = std::abs(Tones.Frequency1 - Tones.Frequency0);
    const double Slowest = std::max(1 / Lower, Beat > 0 ? 1 / Beat : 0.0);
    return std::min(2 * Slowest, 1.0);
}

// A level track bar's position as a level in dB, 0 dB at the top.
double LevelOfPosition(int Position) { return Position / -LevelStepsPerDb; }
int PositionOfLevel(double Level) { return RoundHalfEven(Level * -LevelStepsPerDb); }
// The level as it is read out: 0 dB at the top, not "minus 0".
double ReadLevel(int Position) { return LevelOfPosition(Position) + 0.0; }

}  // namespace

void LoadTextTables()
{
    UnitWords = {QCoreApplication::translate("TMainForm", "Hz"), QCoreApplication::translate("TMainForm", "kHz")};
}

QString ApplicationTitleFromPath(const QString& ExecutablePath)
{
    const QString Name = QFileInfo(ExecutablePath).fileName().section(QLatin1Char('.'), 0, 0);
    return Name.left(1).toUpper() + Name.mid(1).toLower();
}

std::string DefaultSettingsPath() { return SettingsFilePath(QCoreApplication::applicationFilePath().toStdString()); }

TWorkArea PrimaryWorkArea()
{
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const QRect Area = Screen ? Screen->availableGeometry() : QRect();
    return {Area.x(), Area.y(), Area.x() + Area.width(), Area.y() + Area.height()};
}

int CentredStart(int Lo, int Hi, int Size) { return Lo + (Hi - Lo) / 2 - Size / 2; }

int ClampedStart(int Start, int Lo, int Hi, int Size)
{
    const int Highest = std::max(Lo, Hi - Size);
    return std::min(std::max(Start, Lo), Highest);
}

QString StatusTitle(double Frequency, double Level, const QString& BaseCaption, char Separator)
{
    const auto [Value, Unit] = TitleFrequency(Frequency, Separator);
    return StatusFormat().arg(Value, Unit, Fixed(Level, 1, Separator), BaseCaption);
}

QString SignalTitle(const TSignal& Signal, double Frequency, double Level, const QString& BaseCaption, char Separator)
{
    QString Name;
    switch (Signal.Kind) {
    case TSignalKind::Tone:
    case TSignalKind::Sweep: return StatusTitle(Frequency, Level, BaseCaption, Separator);
    case TSignalKind::WhiteNoise:
    case TSignalKind::PinkNoise:
        Name = QCoreApplication::translate("TMainForm", SignalItems[IndexOf(SignalItems, Signal.Kind)].Text);
        break;
    case TSignalKind::TwoTone:
        if (const TStandardTwoTone* Standard = StandardOf(Signal.TwoTone)) {
            Name = QCoreApplication::translate("TMainForm", Standard->Title);
        } else {
            const auto [First, FirstUnit] = TitleFrequency(Signal.TwoTone.Frequency0, Separator);
            const auto [Second, SecondUnit] = TitleFrequency(Signal.TwoTone.Frequency1, Separator);
            Name = TwoTonesFormat().arg(First, FirstUnit, Second, SecondUnit);
        }
        break;
    }
    return NamedStatusFormat().arg(Name, Fixed(Level, 1, Separator), BaseCaption);
}

double SignalLevelMax(TSignalKind Kind)
{
    return IsNoise(Kind) ? NoiseLevelMax(ColourOf(Kind)) : static_cast<double>(LevelRange.Max);
}

// -12 dB's peak in dBFS follows from the law itself: 20·log10(2^(-12/6)).
QString LevelHint(TSignalKind Kind, char Separator)
{
    constexpr double Example = -12;
    const double Dbfs = 20 * std::log10(std::exp2(Example / 6));
    QString Hint = LevelLawFormat().arg(Fixed(Dbfs, 2, Separator));
    if (IsNoise(Kind)) {
        const QString Max = General(SignalLevelMax(Kind), Separator);
        Hint += QLatin1Char('\n') + (Kind == TSignalKind::WhiteNoise ? WhiteLimitReason() : PinkLimitReason()).arg(Max);
    }
    return Hint;
}

QString LevelLimitText(TSignalKind Kind, char Separator)
{
    return LevelLimitFormat().arg(General(SignalLevelMax(Kind), Separator));
}

QString FrequencyText(double Frequency, char Separator)
{
    const int32_t Power = FracDigits(FrequencyDigits, Frequency);
    return Fixed(RoundToPower(Frequency, Power), std::max(0, -Power), Separator);
}

QString SweepPlaysText(double Seconds, char Separator)
{
    const int Decimals = std::max(0, -FracDigits(SweepPlaysDigits, Seconds));
    return SweepPlaysFormat().arg(Fixed(Seconds, Decimals, Separator));
}

QString ModeText(const TPCMFormat& Mode, char Separator) { return QString::fromStdString(ModeLabel(Mode, Separator)); }

TMainForm::TMainForm(std::string SettingsPath, QWidget* Parent)
    : TForm(Parent), ui(std::make_unique<Ui::TMainForm>()), SettingsPath(std::move(SettingsPath))
{
    ui->setupUi(this);
    ApplyDesignFont(DesignFontPixels, DesignFontTextHeight);
    ConnectHandlers();
    FormCreate();
}

// The children outlive this destructor: as they go, focus moves and their signals must no longer reach a window
// that is half destroyed.
TMainForm::~TMainForm()
{
    for (QObject* Child : findChildren<QObject*>())
        Child->disconnect(this);
}

void TMainForm::ConnectHandlers()
{
    connect(ui->DevicesBox, &TComboBox::Select, this, &TMainForm::DevicesBoxSelect);
    connect(ui->DevicesBox, &TComboBox::Select, this, &TMainForm::DevicesBoxChosen);
    connect(ui->DevicesBox, &TComboBox::DropDown, this, &TMainForm::DevicesBoxDropDown);
    connect(ui->DevicesBox, &TComboBox::Hint, this, &TMainForm::DevicesBoxHint);
    connect(ui->PowerButton, &QPushButton::clicked, this, &TMainForm::PowerButtonClick);
    connect(ui->TrackFrequency, &TTrackBar::Change, this, &TMainForm::TrackFrequencyChange);
    connect(ui->EditFrequency, &TEditBox::Change, this, &TMainForm::EditFrequencyChange);
    connect(ui->EditFrequency, &TEditBox::Exit, this, &TMainForm::EditFrequencyExit);
    connect(ui->TonesBox, &TComboBox::Select, this, &TMainForm::TonesBoxSelect);
    connect(ui->ButtonTone, &QPushButton::clicked, this, &TMainForm::ButtonToneClick);
    connect(ui->ButtonRandom, &QPushButton::clicked, this, &TMainForm::ButtonRandomClick);
    for (TTrackBar* Track : {ui->TrackLevel0, ui->TrackLevel1})
        connect(Track, &TTrackBar::Change, this, &TMainForm::TrackLevelChange);
    for (TEditBox* Edit : {ui->EditLevel0, ui->EditLevel1}) {
        connect(Edit, &TEditBox::Change, this, &TMainForm::EditLevelChange);
        connect(Edit, &TEditBox::Exit, this, &TMainForm::EditLevelExit);
    }
    connect(ui->CheckBoxLinked, &TCheckBox::Click, this, &TMainForm::CheckBoxLinkedClick);
    connect(ui->TrackPhaseDif, &TTrackBar::Change, this, &TMainForm::TrackPhaseDifChange);
    connect(ui->SineImage, &TPaintBox::Paint, this, &TMainForm::SineImagePaint);
    connect(ui->SineImage, &TPaintBox::MouseDown, this, &TMainForm::SineImageMouseDown);
    connect(ui->SineImage, &TPaintBox::MouseMove, this, &TMainForm::SineImageMouseMove);
    connect(ui->SineImage, &TPaintBox::MouseUp, this, &TMainForm::SineImageMouseUp);
    connect(ui->SineImage, &TPaintBox::KeyDown, this, &TMainForm::SineImageKeyDown);
    connect(ui->SineImage, &TPaintBox::Enter, this, [this] { ShowPhaseOffset(true); });
    connect(ui->SineImage, &TPaintBox::Exit, this, [this] { ShowPhaseOffset(DragEnabled); });
    connect(ui->ButtonSetup, &QPushButton::clicked, this, &TMainForm::ButtonSetupClick);
    connect(ui->SignalBox, &TComboBox::Select, this, &TMainForm::SignalBoxSelect);
    for (TComboBox* Box : {ui->SweepLawBox, ui->SweepRepeatBox})
        connect(Box, &TComboBox::Select, this, &TMainForm::SweepChoiceSelect);
    for (TEditBox* Edit : {ui->EditSweepFrom, ui->EditSweepTo, ui->EditSweepLength}) {
        connect(Edit, &TEditBox::Change, this, &TMainForm::EditSweepChange);
        connect(Edit, &TEditBox::Exit, this, &TMainForm::EditSweepExit);
    }
    connect(ui->TwoToneBox, &TComboBox::Select, this, &TMainForm::TwoToneBoxSelect);
    for (TEditBox* Edit : {ui->EditTwoTone0, ui->EditTwoTone1, ui->EditTwoToneRatio}) {
        connect(Edit, &TEditBox::Change, this, &TMainForm::EditTwoToneChange);
        connect(Edit, &TEditBox::Exit, this, &TMainForm::EditTwoToneExit);
    }
    connect(ui->CheckBoxIndependent, &TCheckBox::Click, this, &TMainForm::CheckBoxIndependentClick);
    connect(ui->CheckBoxDither, &TCheckBox::Click, this, &TMainForm::CheckBoxDitherClick);
    connect(&FollowTimer, &QTimer::timeout, this, &TMainForm::FollowSweep);
}

// Each step relies on the one before: the engine takes the settings, the device list needs them, the ticks
// need the track bars' final state.
void TMainForm::FormCreate()
{
    Engine = std::make_unique<TVarnel>();
    // From the notification thread, which must not touch a widget: the window hears of it in its own loop.
    Engine->SetOutputLostReport(
        [this] { QMetaObject::invokeMethod(this, &TMainForm::EngineOutputLost, Qt::QueuedConnection); });
    LoadSettings();
    BaseCaption = Caption();
    FillDevicesBox(ChosenDeviceName);
    SetFrequencyTicks();
    FillTonesBox();
    FillSignalBoxes();
    FollowTimer.setInterval(FollowInterval);
    DescribeValues();
    CreateArt();
}

void TMainForm::FormShow() { UpdateFromEngine(); }

void TMainForm::FormCloseQuery()
{
    FollowTimer.stop();
    SaveSettings();
    Engine.reset();  // stops output
    Art.reset();
}

// ---- settings file ----

void TMainForm::LoadSettings()
{
    const TProfileFile Ini(SettingsPath);
    LoadPlacement(Ini);
    BkCode = Ini.ReadInteger("Visual", "bk_code", TickCount());
    {
        const TUpdatingGuard Guard(Updating);
        ui->CheckBoxLinked->SetChecked(LinkedLevels(Ini));
    }
    LoadTone(Ini);
    LoadSignal(Ini);
    LoadSetup(Ini);
}

void TMainForm::LoadPlacement(const TProfileFile& Ini)
{
    StoredX = ParseFileInt(Ini.ReadText("Visual", "x", ""));
    StoredY = ParseFileInt(Ini.ReadText("Visual", "y", ""));
    PlaceInWorkArea();
}

// The stored position, or the centre where there is none, kept inside the work area with the window's outer
// size: the client size until the window manager has framed the window, the frame's from then on.
void TMainForm::PlaceInWorkArea()
{
    const TWorkArea Area = PrimaryWorkArea();
    const int Y = StoredY.value_or(CentredStart(Area.Top, Area.Bottom, Height()));
    const int X = StoredX.value_or(CentredStart(Area.Left, Area.Right, Width()));
    MoveTo(ClampedStart(X, Area.Left, Area.Right, Width()), ClampedStart(Y, Area.Top, Area.Bottom, Height()));
}

void TMainForm::FormFramed() { PlaceInWorkArea(); }

void TMainForm::LoadTone(const TProfileFile& Ini) { LoadToneSettings(Ini, ui->CheckBoxLinked->Checked(), *Engine); }

void TMainForm::LoadSignal(const TProfileFile& Ini)
{
    Engine->SetSignal(LoadSignalSettings(Ini, Engine->Signal()));
    LimitLevels();
}

// A level at which the chosen signal could clip is not kept: the level comes down to the highest one offered.
void TMainForm::LimitLevels()
{
    const double Max = SignalLevelMax(Engine->Signal().Kind);
    if (Engine->Level0() > Max)
        Engine->SetLevel0(Max);
    if (Engine->Level1() > Max)
        Engine->SetLevel1(Max);
}

void TMainForm::LoadSetup(const TProfileFile& Ini)
{
    TSavedSetup Setup = LoadSetupSettings(Ini, *Engine);
    ChosenDeviceName = std::move(Setup.DeviceName);
    Formats = std::move(Setup.Formats);
}

void TMainForm::SaveSettings()
{
    TProfileFile Ini(SettingsPath);
    Ini.WriteInteger("Visual", "x", Left());
    Ini.WriteInteger("Visual", "y", Top());
    Ini.WriteInteger("Visual", "bk_code", BkCode);
    if (Engine) {
        SaveTone(Ini);
        SaveSignalSettings(Ini, Engine->Signal());
        SaveSetup(Ini);
    }
    // A failed save leaves the old file whole; the close goes on regardless.
    Ini.Save();
}

void TMainForm::SaveTone(TProfileFile& Ini) const
{
    SaveToneSettings(Ini, ui->CheckBoxLinked->Checked(), *Engine, ChosenDeviceName);
}

void TMainForm::SaveSetup(TProfileFile& Ini) const { SaveSetupSettings(Ini, Formats, *Engine); }

// ---- what assistive technology reads ----

// Each track bar and the phase-offset picture in the units the window shows; a level scale runs against the
// positions, so that "increase" makes the tone louder.
void TMainForm::DescribeValues()
{
    const char Separator = LocaleDecimalSeparator();
    const QString Hz = QLatin1Char(' ') + UnitWords[0];
    ui->TrackFrequency->SetValueScale(
        {[this](int Pos) { return SliderFrequency(Pos); },
         [this](double Freq) { return static_cast<int>(FreqToPos(Freq)); },
         [this, Hz, Separator](int Pos) { return General(SliderFrequency(Pos), Separator) + Hz; }, 0});
    for (TTrackBar* Track : {ui->TrackLevel0, ui->TrackLevel1})
        Track->SetValueScale({ReadLevel, PositionOfLevel,
                              [Separator](int Pos) { return Fixed(ReadLevel(Pos), 1, Separator) + " dB"; },
                              1 / LevelStepsPerDb});
    ui->TrackPhaseDif->SetValueScale({[](int Pos) { return static_cast<double>(Pos); },
                                      [](double Degrees) { return static_cast<int>(std::lround(Degrees)); }, DegreeText,
                                      1});
    ui->SineImage->SetAccessibleValue(PhaseOffsetValue());
}

// The offset is not bound to one turn (a drag may go round several times, to -1169°), and the label shows it so:
// its value is read as shown, within no fixed range.
TAccessibleValue TMainForm::PhaseOffsetValue()
{
    TAccessibleValue Value;
    Value.Current = [this] { return Engine ? std::round(DegreesOf(Engine->PhaseOffset())) : 0.0; };
    Value.Set = [this](double Degrees) {
        if (Engine && Engine->Active() && PhaseApplies())
            ChangePhaseOffset(RadiansOf(Degrees));
    };
    Value.Text = [this] { return PhaseOffsetText(); };
    Value.Minimum = std::numeric_limits<double>::lowest();
    Value.Maximum = std::numeric_limits<double>::max();
    Value.Step = OffsetKeyStep;
    return Value;
}

// ---- devices and power ----

void TMainForm::FillDevicesBox(const std::string& Wanted)
{
    ui->DevicesBox->Clear();
    ListedNames.clear();
    const auto Count = static_cast<int32_t>(DeviceCount());
    for (int32_t Index = 0; Index < Count; ++Index) {
        Engine->SelectDevice(Index);
        ListedNames.push_back(Engine->DeviceName());
        ui->DevicesBox->AddItem(QString::fromStdString(Engine->DeviceLabel()));
        ui->DevicesBox->SetItemHint(Index, QString::fromStdString(Engine->DeviceDescription()));
    }
    const std::optional<int> Found = FindWantedDevice(ListedNames, Wanted);
    ui->DevicesBox->SetItemIndex(Found.value_or(0));
    DevicesBoxSelect();
    if (Found || Wanted.empty())
        ChosenDeviceName = Engine->DeviceName();  // its whole name, where the settings held one cut short
}

// Devices come and go while the program runs (a USB interface plugged in, a sound server restarted): while output
// is off, each opening of the list finds them anew and selects the chosen device whenever it is there.
void TMainForm::DevicesBoxDropDown()
{
    if (!Engine || Engine->Active())
        return;
    waveOutRescan();
    FillDevicesBox(ChosenDeviceName);
}

// What lies behind an entry changes without the list changing (the server's default output follows the desktop's
// choice): while output is off, the descriptions are read anew as the list's tool tip is about to show. A list that
// changed meanwhile is made anew, as its opening would.
void TMainForm::DevicesBoxHint()
{
    if (!Engine || Engine->Active())
        return;
    waveOutRescan();
    std::vector<TWaveOutDevice> Devices(DeviceCount());
    for (size_t Index = 0; Index < Devices.size(); ++Index)
        waveOutGetDevice(static_cast<uint32_t>(Index), Devices[Index]);
    const bool Same =
        std::equal(Devices.begin(), Devices.end(), ListedNames.begin(), ListedNames.end(),
                   [](const TWaveOutDevice& Device, const std::string& Name) { return Device.Name == Name; });
    if (!Same) {
        FillDevicesBox(ChosenDeviceName);
        return;
    }
    for (size_t Index = 0; Index < Devices.size(); ++Index)
        ui->DevicesBox->SetItemHint(static_cast<int>(Index), QString::fromStdString(Devices[Index].Description));
    Engine->SelectDevice(ui->DevicesBox->ItemIndex());  // the same device, its description read anew
    ui->DevicesBox->setToolTip(QString::fromStdString(Engine->DeviceDescription()));
}

void TMainForm::DevicesBoxSelect()
{
    if (!Engine || Engine->Active())
        return;
    ModeOk = false;
    Engine->SelectDevice(ui->DevicesBox->ItemIndex());
    ui->DevicesBox->setToolTip(QString::fromStdString(Engine->DeviceDescription()));
    TPCMFormat Found;
    if (FindDeviceFormat(Engine->DeviceID(), Formats, Found, &ModeConverted)) {
        Engine->SetMode(Found);
        ModeOk = true;
        ShowMode();
    } else {
        ModeConverted = false;
        ShowModeProblem(UnknownModeText());
    }
    ui->LabelPCMParams->setToolTip(ModeConverted ? ConvertedHint() : QString());
    ui->PowerButton->setEnabled(ModeOk);
    FillTwoToneBox();
    ShowDither();
}

// A pick in the list, by the user: that device is the one to keep.
void TMainForm::DevicesBoxChosen()
{
    if (Engine && !Engine->Active() && ui->DevicesBox->ItemIndex() >= 0)
        ChosenDeviceName = Engine->DeviceName();
}

void TMainForm::PowerButtonClick()
{
    if (!Engine || !ModeOk)
        return;
    const bool Starting = !Engine->Active();
    if (Starting) {
        TSignal Signal = Engine->Signal();
        Signal.Seed = NewSeed();
        Engine->SetSignal(Signal);
    }
    Engine->SetActive(Starting);
    const bool Active = Engine->Active();  // a start can fail
    ui->PowerButton->SetOn(Active);
    if (Active)
        ShowMode();  // no longer why it stopped
    else if (Starting)
        ShowModeProblem(DeviceUnopenedText());  // Power stays usable for another try
    EnableControls({ui->DevicesBox, ui->ButtonSetup}, !Active);
    if (Active && LinksChannels(Engine->Mode())) {
        // Through the controls, so that their handlers follow.
        ui->TrackPhaseDif->SetPosition(0);
        ui->CheckBoxLinked->SetChecked(true);
    }
    EnablePhaseControls();
    ui->SineImage->repaint();
    UpdateFollowing();
    if (!Active && Sweeping())
        ShowToneFrequency();  // nothing follows now: the controls show the tone again
    UpdateTitle();
}

// The engine lost its device while playing: everything goes as after Power off, and the mode label says why. A
// report that a stop or a new start has overtaken changes nothing.
void TMainForm::EngineOutputLost()
{
    if (!Engine || !Engine->Active() || !Engine->OutputLost())
        return;
    PowerButtonClick();
    if (!Engine->Active())
        ShowModeProblem(DeviceLostText());
}

// The mode; under it whether the sound server converts it, and the frequency heard where the mode cannot carry the
// one shown (a sweep's as it goes): at or above half its rate a tone plays at its alias. Said in words, so that a
// screen reader reads it too.
void TMainForm::ShowMode()
{
    ModeShown = true;
    const char Separator = LocaleDecimalSeparator();
    QString Text = ModeText(Engine->Mode(), Separator);
    if (ModeConverted)
        Text += QLatin1Char('\n') + ConvertedText();  // below it, as the mode alone fills the line up to Setup
    const std::optional<double> Aliased = AliasedFrequency();
    if (const std::optional<double> Alias = Aliased ? AliasFrequency(*Aliased, Engine->Mode().Rate) : std::nullopt)
        Text += QLatin1Char('\n') + QString::fromStdString(HeardAtText(*Alias, Separator));  // below: Setup is beside
    ui->LabelPCMParams->SetCaption(Text);
}

// Why the mode label shows no mode; it stays until the next selection or start.
void TMainForm::ShowModeProblem(const QString& Text)
{
    ModeShown = false;
    ui->LabelPCMParams->SetCaption(Text);
}

// ---- frequency and title ----

double TMainForm::PosToFreq(int32_t Pos) const { return ::PosToFreq(Pos, ui->TrackFrequency->Max()); }

int32_t TMainForm::FreqToPos(double Freq) const { return ::FreqToPos(Freq, ui->TrackFrequency->Max()); }

double TMainForm::TrackFrequency(int32_t Pos) const
{
    const double Freq = PosToFreq(Pos);
    return RoundToPower(Freq, FracDigits(FrequencyDigits, Freq));
}

double TMainForm::SliderFrequency(int32_t Pos) const
{
    const bool Playing = Engine && FreqToPos(Engine->Frequency()) == Pos;
    return Playing ? Engine->Frequency() : TrackFrequency(Pos);
}

QString TMainForm::TrackFrequencyText(int32_t Pos) const
{
    return FrequencyText(PosToFreq(Pos), LocaleDecimalSeparator());
}

void TMainForm::SetFrequencyTicks()
{
    for (const int32_t Pos : FrequencyTicks(ui->TrackFrequency->Max()))
        ui->TrackFrequency->SetTick(Pos);
}

void TMainForm::FillTonesBox()
{
    ui->TonesBox->setUpdatesEnabled(false);
    ui->TonesBox->Clear();
    for (int32_t Index = 0; Index < NoteCount; ++Index)
        ui->TonesBox->AddItem(QString::fromStdString(NoteName(Index)));
    ui->TonesBox->setUpdatesEnabled(true);
}

void TMainForm::TrackFrequencyChange()
{
    if (Updating || !Engine)
        return;
    ChooseTone();
    Engine->SetFrequency(TrackFrequency(ui->TrackFrequency->Position()));
    {
        const TUpdatingGuard Guard(Updating);
        ui->EditFrequency->SetText(TrackFrequencyText(ui->TrackFrequency->Position()));
        ui->TonesBox->SetItemIndex(-1);
    }
    UpdateTitle();
}

void TMainForm::EditFrequencyChange()
{
    if (Updating || !Engine)
        return;
    const auto Typed = ParseFloat(ui->EditFrequency->Text().toStdString(), LocaleDecimalSeparator());
    ChooseTone();
    Engine->SetFrequency(Typed.value_or(Engine->Frequency()));
    {
        const TUpdatingGuard Guard(Updating);
        ui->TrackFrequency->SetPosition(FreqToPos(Engine->Frequency()));
        ui->TonesBox->SetItemIndex(-1);
    }
    UpdateTitle();
}

void TMainForm::EditFrequencyExit()
{
    if (!Engine || Sweeping())
        return;  // while a sweep is chosen, the box shows where it is, or the tone once Power is off
    const TUpdatingGuard Guard(Updating);
    ui->EditFrequency->SetText(General(Engine->Frequency(), LocaleDecimalSeparator()));
}

void TMainForm::TonesBoxSelect()
{
    const int Index = ui->TonesBox->ItemIndex();
    if (Updating || !Engine || Index < 0)
        return;
    ChooseTone();
    Engine->SetFrequency(NoteToFreq(Index));
    {
        const TUpdatingGuard Guard(Updating);
        ui->TrackFrequency->SetPosition(FreqToPos(Engine->Frequency()));
        ui->EditFrequency->SetText(General(Engine->Frequency(), LocaleDecimalSeparator()));
    }
    UpdateTitle();
}

void TMainForm::ButtonToneClick()
{
    if (!Engine)
        return;
    ChooseTone();  // the note nearest to where the sweep is
    {
        const TUpdatingGuard Guard(Updating);
        ui->TonesBox->SetItemIndex(FreqToNote(Engine->Frequency()));
    }
    TonesBoxSelect();
}

void TMainForm::ButtonRandomClick()
{
    // Without Updating: the track's own handler applies the drawn position.
    const auto Positions = static_cast<uint32_t>(ui->TrackFrequency->Max()) + 1;
    ui->TrackFrequency->SetPosition(static_cast<int>(RandomInt(Positions)));
}

// Every change of the tone passes here: the mode label follows the frequency too.
void TMainForm::UpdateTitle()
{
    if (ModeShown && Engine)
        ShowMode();
    QString Title = BaseCaption;
    if (Engine && Engine->Active())
        Title = SignalTitle(Engine->Signal(), ShownFrequency(), Engine->CombinedLevel(), BaseCaption,
                            LocaleDecimalSeparator());
    SetCaption(Title);
    SetApplicationTitle(Caption());
}

std::optional<double> TMainForm::AliasedFrequency() const
{
    const TSignal Signal = Engine->Signal();
    if (IsNoise(Signal.Kind))
        return std::nullopt;
    if (Signal.Kind == TSignalKind::TwoTone)
        return std::max(Signal.TwoTone.Frequency0, Signal.TwoTone.Frequency1);
    return ShownFrequency();
}

double TMainForm::ShownFrequency() const
{
    return Engine->Active() && Sweeping() ? Engine->PlayingFrequency() : Engine->Frequency();
}

// A followed frequency, in the form a slider move shows.
void TMainForm::ShowFrequency(double Frequency)
{
    const TUpdatingGuard Guard(Updating);
    ui->TrackFrequency->SetPosition(FreqToPos(Frequency));
    ui->EditFrequency->SetText(FrequencyText(Frequency, LocaleDecimalSeparator()));
    ui->TonesBox->SetItemIndex(-1);
}

void TMainForm::ShowToneFrequency()
{
    const TUpdatingGuard Guard(Updating);
    ui->TrackFrequency->SetPosition(FreqToPos(Engine->Frequency()));
    ui->EditFrequency->SetText(General(Engine->Frequency(), LocaleDecimalSeparator()));
}

// ---- signal choice ----

void TMainForm::FillSignalBoxes()
{
    FillList(ui->SignalBox, SignalItems);
    FillList(ui->SweepLawBox, SweepLawItems);
    FillList(ui->SweepRepeatBox, SweepRepeatItems);
    FillTwoToneBox();
}

// The controls of a signal's own settings, shown while it is chosen; the tone's are the frequency controls, always
// there.
std::vector<QWidget*> TMainForm::SignalGroup(TSignalKind Kind) const
{
    switch (Kind) {
    case TSignalKind::Sweep:
        return {ui->LabelSweepFrom,    ui->EditSweepFrom,  ui->LabelSweepFromHz, ui->LabelSweepTo,
                ui->EditSweepTo,       ui->LabelSweepToHz, ui->LabelSweepLength, ui->EditSweepLength,
                ui->LabelSweepSeconds, ui->LabelSweepLaw,  ui->SweepLawBox,      ui->LabelSweepRepeat,
                ui->SweepRepeatBox,    ui->LabelSweepPlays};
    case TSignalKind::WhiteNoise:
    case TSignalKind::PinkNoise: return {ui->CheckBoxIndependent, ui->LabelNoiseLimit};
    case TSignalKind::TwoTone:
        return {ui->LabelTwoTone,  ui->TwoToneBox,   ui->LabelTwoTone0,   ui->EditTwoTone0,      ui->LabelTwoTone0Hz,
                ui->LabelTwoTone1, ui->EditTwoTone1, ui->LabelTwoTone1Hz, ui->LabelTwoToneRatio, ui->EditTwoToneRatio};
    default: return {};
    }
}

void TMainForm::ShowSignal()
{
    {
        const TUpdatingGuard Guard(Updating);
        ui->SignalBox->SetItemIndex(IndexOf(SignalItems, Engine->Signal().Kind));
    }
    ShowSweep();
    ShowNoise();
    ShowTwoTone();
    ShowDither();
    ShowSignalGroup();
    ShowLevelLimit();
    EnablePhaseControls();
}

// White and pink noise share their group: every group hidden first, so that the chosen one's stays shown.
void TMainForm::ShowSignalGroup()
{
    const TSignalKind Chosen = Engine->Signal().Kind;
    for (const TListItem<TSignalKind>& Item : SignalItems)
        for (QWidget* Control : SignalGroup(Item.Value))
            Control->setVisible(false);
    for (QWidget* Control : SignalGroup(Chosen))
        Control->setVisible(true);
}

// The sweep as the engine holds it, in the general form like every number the window did not just take typed.
void TMainForm::ShowSweep()
{
    const TSweep Sweep = Engine->Signal().Sweep;
    const char Separator = LocaleDecimalSeparator();
    const TUpdatingGuard Guard(Updating);
    ui->EditSweepFrom->SetText(General(Sweep.From, Separator));
    ui->EditSweepTo->SetText(General(Sweep.To, Separator));
    ui->EditSweepLength->SetText(General(Sweep.Seconds, Separator));
    ui->SweepLawBox->SetItemIndex(IndexOf(SweepLawItems, Sweep.Law));
    ui->SweepRepeatBox->SetItemIndex(IndexOf(SweepRepeatItems, Sweep.Repeat));
    ui->LabelSweepPlays->SetCaption(SweepPlaysText(SweepLength(Sweep), Separator));
}

void TMainForm::SignalBoxSelect()
{
    const std::optional<TSignalKind> Kind = ChoiceAt(SignalItems, ui->SignalBox->ItemIndex());
    if (Updating || !Engine || !Kind)
        return;
    TSignal Signal = Engine->Signal();
    Signal.Kind = *Kind;
    ApplySignal(Signal);
}

void TMainForm::SweepChoiceSelect()
{
    const std::optional<TSweepLaw> Law = ChoiceAt(SweepLawItems, ui->SweepLawBox->ItemIndex());
    const std::optional<TSweepRepeat> Repeat = ChoiceAt(SweepRepeatItems, ui->SweepRepeatBox->ItemIndex());
    if (Updating || !Engine || !Law || !Repeat)
        return;
    TSignal Signal = Engine->Signal();
    Signal.Sweep.Law = *Law;
    Signal.Sweep.Repeat = *Repeat;
    ApplySignal(Signal);
}

// Applied at every change of the text, as the frequency is; a text that is no positive number, or the value the
// sweep has already, changes nothing, so that the sweep starts again only for a new value.
void TMainForm::EditSweepChange(TEditBox* Sender)
{
    if (Updating || !Engine)
        return;
    const auto Typed = ParseFloat(Sender->Text().toStdString(), LocaleDecimalSeparator());
    if (!Typed || !(*Typed > 0))
        return;
    TSignal Signal = Engine->Signal();
    double& Field = Sender == ui->EditSweepFrom ? Signal.Sweep.From
                    : Sender == ui->EditSweepTo ? Signal.Sweep.To
                                                : Signal.Sweep.Seconds;
    if (Field == *Typed)
        return;
    Field = *Typed;
    ApplySignal(Signal);
}

void TMainForm::EditSweepExit()
{
    if (Engine)
        ShowSweep();
}

void TMainForm::ApplySignal(const TSignal& Signal)
{
    const bool WasSweeping = Sweeping();
    Engine->SetSignal(Signal);
    ui->LabelSweepPlays->SetCaption(SweepPlaysText(SweepLength(Engine->Signal().Sweep), LocaleDecimalSeparator()));
    ShowSignalGroup();
    ShowLevelLimit();
    EnablePhaseControls();
    UpdateFollowing();
    if (WasSweeping && !Sweeping())
        ShowToneFrequency();
    UpdateTitle();
    ui->SineImage->repaint();
}

void TMainForm::ChooseTone()
{
    if (!Engine || Engine->Signal().Kind == TSignalKind::Tone)
        return;
    const bool FromSweep = Engine->Active() && Sweeping();
    const double Where = Engine->PlayingFrequency();
    TSignal Signal = Engine->Signal();
    Signal.Kind = TSignalKind::Tone;
    Engine->SetSignal(Signal);
    if (FromSweep)
        Engine->SetFrequency(Where);
    {
        const TUpdatingGuard Guard(Updating);
        ui->SignalBox->SetItemIndex(IndexOf(SignalItems, TSignalKind::Tone));
    }
    ShowSignalGroup();
    ShowLevelLimit();
    EnablePhaseControls();
    UpdateFollowing();
    ui->SineImage->repaint();
}

bool TMainForm::Sweeping() const { return Engine && Engine->Signal().Kind == TSignalKind::Sweep; }

void TMainForm::UpdateFollowing()
{
    if (Engine && Engine->Active() && Sweeping()) {
        if (!FollowTimer.isActive())
            FollowTimer.start();
    } else {
        FollowTimer.stop();
    }
}

// The engine's news from the device thread, read on the window's own: where the sweep is, and whether a sweep played
// once has ended, which turns Power off as a click on it would.
void TMainForm::FollowSweep()
{
    if (!Engine || !Engine->Active() || !Sweeping())
        return;
    if (Engine->SignalEnded()) {
        PowerButtonClick();
        return;
    }
    ShowFrequency(Engine->PlayingFrequency());
    UpdateTitle();
}

// ---- noise, two tones and dither ----

void TMainForm::ShowNoise()
{
    const TUpdatingGuard Guard(Updating);
    ui->CheckBoxIndependent->SetChecked(Engine->Signal().IndependentChannels);
}

void TMainForm::CheckBoxIndependentClick()
{
    if (Updating || !Engine)
        return;
    TSignal Signal = Engine->Signal();
    Signal.IndependentChannels = ui->CheckBoxIndependent->Checked();
    ApplySignal(Signal);
}

// The standard pairs the mode plays (CCIF only where half the rate lies above 20 kHz), then any two frequencies.
void TMainForm::FillTwoToneBox()
{
    TwoToneChoices.clear();
    for (const TStandardTwoTone& Standard : StandardTwoTones)
        if (PlaysAt(Standard.Tones, Engine->Mode().Rate))
            TwoToneChoices.emplace_back(Standard.Tones);
    TwoToneChoices.emplace_back(std::nullopt);
    const TUpdatingGuard Guard(Updating);
    ui->TwoToneBox->Clear();
    for (const std::optional<TTwoTone>& Choice : TwoToneChoices)
        ui->TwoToneBox->AddItem(
            QCoreApplication::translate("TMainForm", Choice ? StandardOf(*Choice)->Name : AnyTwoText));
    ShowTwoToneChoice();
}

// The standard pair the tones are, where the list offers it; else "Any two".
void TMainForm::ShowTwoToneChoice()
{
    const std::optional<TTwoTone> Tones = Engine->Signal().TwoTone;
    const auto Found = std::find(TwoToneChoices.begin(), TwoToneChoices.end(), Tones);
    const auto Index = Found != TwoToneChoices.end() ? Found - TwoToneChoices.begin()
                                                     : static_cast<std::ptrdiff_t>(TwoToneChoices.size()) - 1;
    const TUpdatingGuard Guard(Updating);
    ui->TwoToneBox->SetItemIndex(static_cast<int>(Index));
}

// The tones as the engine holds them, in the general form like every number the window did not just take typed.
void TMainForm::ShowTwoTone()
{
    const TTwoTone Tones = Engine->Signal().TwoTone;
    const char Separator = LocaleDecimalSeparator();
    {
        const TUpdatingGuard Guard(Updating);
        ui->EditTwoTone0->SetText(General(Tones.Frequency0, Separator));
        ui->EditTwoTone1->SetText(General(Tones.Frequency1, Separator));
        ui->EditTwoToneRatio->SetText(General(Tones.Ratio, Separator));
    }
    ShowTwoToneChoice();
}

// A standard pair sets both frequencies and the ratio; "Any two" keeps them, for the boxes to change.
void TMainForm::TwoToneBoxSelect()
{
    const int Index = ui->TwoToneBox->ItemIndex();
    if (Updating || !Engine || Index < 0 || static_cast<size_t>(Index) >= TwoToneChoices.size())
        return;
    if (!TwoToneChoices[Index])
        return;
    TSignal Signal = Engine->Signal();
    Signal.TwoTone = *TwoToneChoices[Index];
    ApplySignal(Signal);
    ShowTwoTone();
}

// Applied at every change of the text, as the sweep's are; a text that is no positive number changes nothing.
void TMainForm::EditTwoToneChange(TEditBox* Sender)
{
    if (Updating || !Engine)
        return;
    const auto Typed = ParseFloat(Sender->Text().toStdString(), LocaleDecimalSeparator());
    if (!Typed || !(*Typed > 0) || !std::isfinite(*Typed))
        return;
    TSignal Signal = Engine->Signal();
    double& Field = Sender == ui->EditTwoTone0   ? Signal.TwoTone.Frequency0
                    : Sender == ui->EditTwoTone1 ? Signal.TwoTone.Frequency1
                                                 : Signal.TwoTone.Ratio;
    if (Field == *Typed)
        return;
    Field = *Typed;
    ApplySignal(Signal);
    ShowTwoToneChoice();
}

void TMainForm::EditTwoToneExit()
{
    if (Engine)
        ShowTwoTone();
}

// Not offered at 32 bits: the box is disabled and unchecked there, and the choice is kept for the other widths.
void TMainForm::ShowDither()
{
    const bool Offered = DithersWidth(Engine->Mode().Bits);
    const TUpdatingGuard Guard(Updating);
    ui->CheckBoxDither->setEnabled(Offered);
    ui->CheckBoxDither->SetChecked(Offered && Engine->Signal().Dither);
    ui->CheckBoxDither->setToolTip(DitherHint());
}

void TMainForm::CheckBoxDitherClick()
{
    if (Updating || !Engine)
        return;
    TSignal Signal = Engine->Signal();
    Signal.Dither = ui->CheckBoxDither->Checked();
    ApplySignal(Signal);
}

void TMainForm::ShowLevelLimit()
{
    const TSignalKind Kind = Engine->Signal().Kind;
    const char Separator = LocaleDecimalSeparator();
    LimitLevels();
    {
        const TUpdatingGuard Guard(Updating);
        for (TTrackBar* Track : {ui->TrackLevel0, ui->TrackLevel1})
            Track->SetOfferedMin(PositionOfLevel(SignalLevelMax(Kind)));
    }
    UpdateLevelEdits(ChannelBoth);
    UpdateLevelTracks(ChannelBoth);
    const QString Hint = LevelHint(Kind, Separator);
    for (QWidget* Control : std::initializer_list<QWidget*>{ui->TrackLevel0, ui->TrackLevel1, ui->EditLevel0,
                                                            ui->EditLevel1, ui->LabelNoiseLimit})
        Control->setToolTip(Hint);
    if (IsNoise(Kind))
        ui->LabelNoiseLimit->SetCaption(LevelLimitText(Kind, Separator));
}

bool TMainForm::PhaseApplies() const
{
    const TSignalKind Kind = Engine->Signal().Kind;
    return Kind == TSignalKind::Tone || Kind == TSignalKind::Sweep;
}

void TMainForm::EnablePhaseControls()
{
    const bool Mono = Engine->Active() && LinksChannels(Engine->Mode());
    EnableControls({ui->LabelDescPhaseDif, ui->TrackPhaseDif, ui->LabelPhaseDif}, !Mono && PhaseApplies());
    EnableControls({ui->CheckBoxLinked}, !Mono);
}

std::vector<double> TMainForm::PictureValues(int Width) const
{
    const TSignal Signal = Engine->Signal();
    const int32_t Rate = Engine->Mode().Rate;
    const auto Columns = static_cast<uint32_t>(std::max(Width, 0));
    std::vector<double> Values;
    if (IsNoise(Signal.Kind)) {
        // One frame a column: white noise shows jagged, pink wanders with its deeper tones.
        Values.resize(Columns);
        NoiseValues({ColourOf(Signal.Kind), Signal.Seed, Signal.IndependentChannels}, Rate, 0, 0, Columns,
                    Values.data());
    } else if (Signal.Kind == TSignalKind::TwoTone) {
        const auto Frames = static_cast<uint32_t>(std::ceil(TwoTonePictureSeconds(Signal.TwoTone) * Rate));
        Values.resize(std::max(Columns, Frames));
        TwoToneValues(Signal.TwoTone, Rate, 0, static_cast<uint32_t>(Values.size()), Values.data());
    }
    return Values;
}

// ---- setup dialog ----

// Whatever the dialog holds when it closes is applied; the device selection then picks a mode of the new list.
void TMainForm::ButtonSetupClick()
{
    if (!SetupForm)
        SetupForm = std::make_unique<TSetupForm>(this);
    if (!Engine || Engine->Active())
        return;
    SetupForm->EditFormats()->SetText(QString::fromStdString(PCMFormatsToStr(Formats, LocaleDecimalSeparator())));
    SetupForm->TrackLatency()->SetPosition(RoundHalfEven(Engine->Latency() * MsPerSecond));
    SetupForm->TrackPrebuffer()->SetPosition(RoundHalfEven(Engine->PreBuffer() * MsPerSecond));
    const QSize Outer = SetupForm->OuterSize(*this);
    SetupForm->MoveTo(CentredOver(Left(), Width(), Outer.width()), CentredOver(Top(), Height(), Outer.height()));
    SetupForm->ShowModal();
    if (!Engine || Engine->Active())
        return;
    Formats = StrToPCMFormats(SetupForm->EditFormats()->Text().toStdString(), LocaleDecimalSeparator());
    Engine->SetLatency(SetupForm->TrackLatency()->Position() * SecondsPerMs);
    Engine->SetPreBuffer(SetupForm->TrackPrebuffer()->Position() * SecondsPerMs);
    DevicesBoxSelect();
}

// ---- levels and phase difference ----

void TMainForm::TrackLevelChange(TTrackBar* Sender)
{
    if (Updating || !Engine)
        return;
    const double Level = LevelOfPosition(Sender->Position());
    ApplyLevel(Sender->Tag(), Level, &TMainForm::UpdateLevelTracks, &TMainForm::UpdateLevelEdits);
}

void TMainForm::EditLevelChange(TEditBox* Sender)
{
    if (Updating || !Engine)
        return;
    // Text that is not a number counts as 1, a positive level, and is ignored like one.
    const double Level = ParseFloat(Sender->Text().toStdString(), LocaleDecimalSeparator()).value_or(1);
    if (Level > 0)
        return;
    ApplyLevel(Sender->Tag(), std::min(Level, SignalLevelMax(Engine->Signal().Kind)), &TMainForm::UpdateLevelEdits,
               &TMainForm::UpdateLevelTracks);
}

// The one path of a level set on either channel: linked, both channels take it and the other channel's control of
// the sender's kind follows; then the controls of the other kind show both channels.
void TMainForm::ApplyLevel(int Mask, double Level, TLevelShow SenderKind, TLevelShow OtherKind)
{
    if (ui->CheckBoxLinked->Checked()) {
        Engine->SetLevel(Level);
        (this->*SenderKind)(ChannelBoth - Mask);
    } else if (Mask == ChannelLeft) {
        Engine->SetLevel0(Level);
    } else {
        Engine->SetLevel1(Level);
    }
    (this->*OtherKind)(ChannelBoth);
    UpdateTitle();
}

void TMainForm::EditLevelExit(TEditBox* Sender)
{
    if (Engine)
        UpdateLevelEdits(Sender->Tag());
}

void TMainForm::CheckBoxLinkedClick()
{
    if (Updating || !Engine || !ui->CheckBoxLinked->Checked())
        return;  // unlinking changes no level
    Engine->SetLevel(Engine->CombinedLevel());
    UpdateLevelEdits(ChannelBoth);
    UpdateLevelTracks(ChannelBoth);
    UpdateTitle();
}

void TMainForm::TrackPhaseDifChange()
{
    if (Updating || !Engine)
        return;
    const int Degrees = ui->TrackPhaseDif->Position();
    Engine->SetPhaseDif(static_cast<double>(Degrees * std::numbers::pi_v<long double> / DegreesPerHalfTurn));
    ui->LabelPhaseDif->SetCaption(DegreeText(Degrees));
}

void TMainForm::UpdateFromEngine()
{
    if (!Engine)
        return;
    ShowToneFrequency();
    ShowSignal();
    {
        const TUpdatingGuard Guard(Updating);
        ui->TrackPhaseDif->SetPosition(RoundHalfEven(Engine->PhaseDif() * DegreesPerHalfTurn / std::numbers::pi));
        ui->LabelPhaseDif->SetCaption(DegreeText(ui->TrackPhaseDif->Position()));
    }
    UpdateLevelEdits(ChannelBoth);
    UpdateLevelTracks(ChannelBoth);
}

void TMainForm::UpdateLevelEdits(int Mask)
{
    const TUpdatingGuard Guard(Updating);
    if (Mask & ChannelLeft)
        SetLevelEdit(ui->EditLevel0, Engine->Level0());
    if (Mask & ChannelRight)
        SetLevelEdit(ui->EditLevel1, Engine->Level1());
}

void TMainForm::UpdateLevelTracks(int Mask)
{
    const TUpdatingGuard Guard(Updating);
    if (Mask & ChannelLeft)
        ui->TrackLevel0->SetPosition(PositionOfLevel(Engine->Level0()));
    if (Mask & ChannelRight)
        ui->TrackLevel1->SetPosition(PositionOfLevel(Engine->Level1()));
}

void TMainForm::SetLevelEdit(TEditBox* Edit, double Level)
{
    // Whole multiples of half a dB in the fixed form with one decimal, any other level in the general form.
    const char Separator = LocaleDecimalSeparator();
    const double Steps = Level * LevelStepsPerDb;
    Edit->SetText(Steps == std::trunc(Steps) ? Fixed(Level, 1, Separator) : General(Level, Separator));
}

// ---- phase offset picture ----

void TMainForm::SineImagePaint(TPaintBox* Sender, TCanvas& Canvas)
{
    // Nothing while output is off: the window background shows through the box.
    if (!Engine || !Engine->Active())
        return;
    Canvas.SetPenColor(Sender->palette().color(QPalette::WindowText));
    if (!PhaseApplies()) {
        // Two tones fill the box with their peak. Noise's RMS reaches a third of the way to the edge, so that white
        // noise's peaks (√3 times its RMS) and nearly all of pink's fit; the rare higher ones are held at the edges.
        const double Scale = IsNoise(Engine->Signal().Kind) ? NoisePictureScale : 1;
        const std::vector<TColumnRows> Columns =
            ValueColumns(Canvas.Width(), Canvas.Height(), PictureValues(Canvas.Width()), Scale);
        for (size_t X = 0; X < Columns.size(); ++X) {
            Canvas.MoveTo(static_cast<int>(X), Columns[X].Top);
            Canvas.LineTo(static_cast<int>(X), Columns[X].Bottom + 1);
        }
        return;
    }
    const std::vector<int> Points = WavePoints(Canvas.Width(), Canvas.Height(), Engine->PhaseOffset());
    if (Points.empty())
        return;
    Canvas.MoveTo(0, Points[0]);
    for (size_t X = 1; X < Points.size(); ++X)
        Canvas.LineTo(static_cast<int>(X), Points[X]);
}

void TMainForm::SineImageMouseDown(TPaintBox*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int)
{
    if (!Engine)
        return;
    DragEnabled = Engine->Active() && PhaseApplies();
    DragX = X;
    ShowPhaseOffset(true);  // also while output is off, when moving changes nothing
}

void TMainForm::SineImageMouseMove(TPaintBox* Sender, Qt::KeyboardModifiers, int X, int)
{
    if (!DragEnabled || X == DragX || !Engine || !Engine->Active())
        return;
    // A drag across the whole box moves the wave by one period with the pointer.
    const double Width = Sender->width();
    const double Moved = Engine->PhaseOffset() - ((X - DragX) / Width) * std::numbers::pi * 2;
    DragX = X;
    ChangePhaseOffset(Moved);
}

void TMainForm::SineImageMouseUp(TPaintBox* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    ShowPhaseOffset(Sender->hasFocus());
    DragEnabled = false;
}

// The keyboard's way to the offset, keyed like the phase-difference track bar: Right and Down move it up by a
// degree, Left and Up down; the page keys by a larger step. Like a drag, it moves only while output runs.
void TMainForm::SineImageKeyDown(TPaintBox*, int Key, Qt::KeyboardModifiers, bool& Used)
{
    int Degrees = 0;
    switch (Key) {
    case Qt::Key_Right:
    case Qt::Key_Down: Degrees = OffsetKeyStep; break;
    case Qt::Key_Left:
    case Qt::Key_Up: Degrees = -OffsetKeyStep; break;
    case Qt::Key_PageDown: Degrees = OffsetPageStep; break;
    case Qt::Key_PageUp: Degrees = -OffsetPageStep; break;
    default: return;
    }
    Used = true;
    if (Engine && Engine->Active() && PhaseApplies())
        ChangePhaseOffset(Engine->PhaseOffset() + RadiansOf(Degrees));
}

void TMainForm::ChangePhaseOffset(double Radians)
{
    Engine->SetPhaseOffset(Radians);
    ShowPhaseOffset(true);
    ui->SineImage->repaint();
    ui->SineImage->ValueChanged();
}

QString TMainForm::PhaseOffsetText() const
{
    const double Degrees = Engine ? DegreesOf(Engine->PhaseOffset()) : 0;
    return Fixed(Degrees, 0, LocaleDecimalSeparator()) + DegreeSign;
}

void TMainForm::ShowPhaseOffset(bool Value)
{
    if (Value && Engine)
        ui->LabelPhaseOffset->SetCaption(PhaseOffsetText());
    ui->LabelPhaseOffset->setVisible(Value);
    ui->LabelDescPhaseOffset->setVisible(Value);
}

// ---- background art ----

void TMainForm::CreateArt()
{
    ThemesOn = ThemesInEffect(*this);
    Art = std::make_unique<TBackArt>(ArtControl);
    Art->SetCols(2);
    RandomSeed = static_cast<uint32_t>(BkCode);  // right before Prepare: the seed alone decides the picture
    Art->Prepare();
}

bool TMainForm::FormEraseBackground(QPainter& Painter)
{
    if (!Art || !ThemesOn)
        return false;
    const double Scale = PaintScale(Painter);
    const QImage& Back = Backdrop(Scale);
    Painter.save();
    Painter.setWorldTransform(QTransform::fromScale(1 / Scale, 1 / Scale));  // the backdrop is in screen pixels
    Painter.drawImage(0, 0, Back);
    Painter.restore();
    return true;
}

// The art in screen pixels, toned behind each text that lies over it: what a label or the check box says stays
// readable in dark palettes too. Made again only when the art, the colours, the scale or the texts moved.
const QImage& TMainForm::Backdrop(double Scale)
{
    Art->Prepare();
    TBackdropKey Key{size(), Scale, BkCode, Art->FaceColor(), Art->HighlightColor(), TextAreas()};
    if (Key == BackdropKey && !BackdropImage.isNull())
        return BackdropImage;
    ArtControl.SetScale(Scale);
    BackdropImage = QImage(ArtControl.ClientWidth(), ArtControl.ClientHeight(), QImage::Format_RGB32);
    {
        QPainter ToImage(&BackdropImage);
        TPainterArtSurface Surface(ToImage, ArtImage);
        Art->Paint(Surface);
    }
    const QRgb Window = palette().color(QPalette::Window).rgb();
    for (const TTextArea& Area : Key.Texts) {
        const QRectF Screen(Area.Rect.x() * Scale, Area.Rect.y() * Scale, Area.Rect.width() * Scale,
                            Area.Rect.height() * Scale);
        ToneForText(BackdropImage, Screen.toAlignedRect(), Area.Color, Window);
    }
    BackdropKey = std::move(Key);
    return BackdropImage;
}

// Every text drawn straight over the window background: the shown transparent labels and the check box.
std::vector<TMainForm::TTextArea> TMainForm::TextAreas() const
{
    std::vector<TTextArea> Areas;
    for (QObject* Child : children()) {
        auto* Control = qobject_cast<QWidget*>(Child);
        const auto* Label = qobject_cast<TLabel*>(Child);
        const bool OverArt = (Label && Label->Transparent()) || qobject_cast<QCheckBox*>(Child);
        if (Control && OverArt && Control->isVisibleTo(this))
            Areas.push_back({Control->geometry(), Control->palette().color(QPalette::WindowText).rgb()});
    }
    return Areas;
}

// Runs after the toolkit has passed the new palette on to every control.
void TMainForm::FormSysColorChange()
{
    ThemesOn = ThemesInEffect(*this);
    // The art keeps its map; the next background paint recolours it.
    RefreshTrackBars();
}

void TMainForm::FormDblClick()
{
    if (!Art || !ThemesOn)
        return;
    Art->MarkDirty();
    RandomSeed += static_cast<uint32_t>(TickCount());
    BkCode = static_cast<int32_t>(RandomSeed);  // saved at close, so the next start shows this picture
    Art->Prepare();
    RefreshTrackBars();
    Repaint();
}

// Controls that show the window background through themselves draw it again.
void TMainForm::RefreshTrackBars()
{
    for (QObject* Child : children())
        if (auto* Track = qobject_cast<TTrackBar*>(Child))
            Track->repaint();
    ui->CheckBoxLinked->repaint();
}
