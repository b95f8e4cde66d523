// The main window: tone, level and phase controls, device list and power, the signal's choice and the stack of its
// panel; the settings file, the phase picture and the backdrop are classes of their own.
#include "VarnelForm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <utility>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>

#include "Dither.h"
#include "FreqScale.h"
#include "HeardFrequency.h"
#include "ModeLabel.h"
#include "ModeList.h"
#include "NumText.h"
#include "Random.h"
#include "SettingsLocation.h"
#include "SignalKinds.h"
#include "SignalRefusal.h"
#include "SignalTexts.h"
#include "Themes.h"
#include "ToneSettings.h"
#include "UpdatingGuard.h"
#include "VarnelFormSetup.h"
#include "VarnelWave.h"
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
constexpr int FrequencyDigits = 5;       // significant digits of a frequency set by the slider
constexpr int DegreesPerHalfTurn = 180;  // against pi radians
constexpr QChar DegreeSign(0x00B0);
// How often the frequency controls and the title follow what plays: a few times a second, enough to read them.
constexpr std::chrono::milliseconds FollowInterval{200};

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
QString SignalRefusedText() { return QCoreApplication::translate("TMainForm", "Not played: see below."); }

QString General(double Value, char Separator) { return QString::fromStdString(FormatGeneral(Value, Separator)); }

QString Fixed(double Value, int Decimals, char Separator)
{
    return QString::fromStdString(FormatFixed(Value, Decimals, Separator));
}

QString DegreeText(int Degrees) { return QString::fromStdString(FormatInt(Degrees)) + DegreeSign; }

// Nearest integer, halves to even (the default rounding mode).
int RoundHalfEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

// A seed from the system's entropy: each start of output plays new values of the seed and new dither.
uint64_t NewSeed()
{
    std::random_device Entropy;
    return (uint64_t{Entropy()} << 32) | Entropy();
}

// A level track bar's position as a level in dB, 0 dB at the top.
double LevelOfPosition(int Position) { return Position / -LevelStepsPerDb; }
int PositionOfLevel(double Level) { return RoundHalfEven(Level * -LevelStepsPerDb); }
// The level as it is read out: 0 dB at the top, not "minus 0".
double ReadLevel(int Position) { return LevelOfPosition(Position) + 0.0; }

// The signal that uses the frequency controls: the one a touch of them chooses.
TSignalKind FrequencySignal()
{
    for (const TSignalDescriptor& Signal : SignalDescriptors())
        if (Signal.UsesFrequency)
            return Signal.Kind;
    return SignalDescriptors().front().Kind;
}

int ListIndexOf(TSignalKind Kind)
{
    const std::span<const TSignalDescriptor> Signals = SignalDescriptors();
    for (size_t Index = 0; Index < Signals.size(); ++Index)
        if (Signals[Index].Kind == Kind)
            return static_cast<int>(Index);
    return -1;
}

// A control the chosen signal leaves unused is disabled and says why, to the pointer and to a screen reader.
void EnableWithReason(std::initializer_list<QWidget*> Controls, bool Enabled, const QString& Reason)
{
    for (QWidget* Control : Controls) {
        Control->setEnabled(Enabled);
        Control->setToolTip(Enabled ? QString() : Reason);
        Control->setAccessibleDescription(Enabled ? QString() : Reason);
    }
}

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

QString FrequencyText(double Frequency, char Separator)
{
    const int32_t Power = FracDigits(FrequencyDigits, Frequency);
    return Fixed(RoundToPower(Frequency, Power), std::max(0, -Power), Separator);
}

QString ModeText(const TPCMFormat& Mode, char Separator) { return QString::fromStdString(ModeLabel(Mode, Separator)); }

TMainForm::TMainForm(std::string SettingsPath, QWidget* Parent)
    : TForm(Parent), ui(std::make_unique<Ui::TMainForm>()), Settings(std::move(SettingsPath))
{
    ui->setupUi(this);
    Panels = MakeSignalPanels(ui->SignalPanels);
    for (const TPanelOf& Entry : Panels)
        if (ui->SignalPanels->indexOf(Entry.Panel) < 0)
            ui->SignalPanels->addWidget(Entry.Panel);
    PlacePanelsInTabOrder();
    ApplyDesignFont(DesignFontPixels, DesignFontTextHeight);
    DesignHeight = height();
    Picture = new TPhasePicture(
        *ui->SineImage, *ui->LabelPhaseOffset, *ui->LabelDescPhaseOffset, [this] { return Engine.get(); },
        [this](int Width) {
            return Engine ? ChosenPanel()->PictureValues(Engine->Signal(), Engine->Mode().Rate, Width)
                          : TPictureValues{};
        });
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

// The panels' controls come after the signal list and before the dither box, each panel in its own order; the
// hidden panels' controls take no focus.
void TMainForm::PlacePanelsInTabOrder()
{
    QWidget* Previous = ui->SignalBox;
    for (int Index = 0; Index < ui->SignalPanels->count(); ++Index) {
        QWidget* Panel = ui->SignalPanels->widget(Index);
        std::vector<QWidget*> Chain;
        for (QWidget* Next = Panel->nextInFocusChain(); Panel->isAncestorOf(Next); Next = Next->nextInFocusChain())
            if (Next->focusPolicy() & Qt::TabFocus)
                Chain.push_back(Next);
        for (QWidget* Control : Chain) {
            setTabOrder(Previous, Control);
            Previous = Control;
        }
    }
    setTabOrder(Previous, ui->CheckBoxDither);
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
    connect(ui->ButtonSetup, &QPushButton::clicked, this, &TMainForm::ButtonSetupClick);
    connect(ui->SignalBox, &TComboBox::Select, this, &TMainForm::SignalBoxSelect);
    connect(ui->CheckBoxDither, &TCheckBox::Click, this, &TMainForm::CheckBoxDitherClick);
    for (const TPanelOf& Entry : Panels)
        connect(Entry.Panel, &TSignalPanel::SignalChanged, this, &TMainForm::ApplySignal, Qt::UniqueConnection);
    connect(&FollowTimer, &QTimer::timeout, this, &TMainForm::Follow);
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
    FillDevicesBox(Settings.DeviceName);
    SetFrequencyTicks();
    FillTonesBox();
    FillSignalBox();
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

// A level at which the chosen signal could clip is not kept: it comes down to the highest one offered.
void TMainForm::LoadSettings()
{
    Settings.Load(*Engine, TickCount());
    {
        const TUpdatingGuard Guard(Updating);
        ui->CheckBoxLinked->SetChecked(Settings.Linked);
    }
    const TLevelPair Levels = Settings.Levels.Of(Engine->Signal().Kind);
    Engine->SetLevel0(Levels.Left);
    Engine->SetLevel1(Levels.Right);
    PlaceInWorkArea();
}

// The stored position, or the centre where there is none, kept inside the work area with the window's outer
// size: the client size until the window manager has framed the window, the frame's from then on.
void TMainForm::PlaceInWorkArea()
{
    const TWorkArea Area = PrimaryWorkArea();
    const int Y = Settings.Y.value_or(CentredStart(Area.Top, Area.Bottom, Height()));
    const int X = Settings.X.value_or(CentredStart(Area.Left, Area.Right, Width()));
    MoveTo(ClampedStart(X, Area.Left, Area.Right, Width()), ClampedStart(Y, Area.Top, Area.Bottom, Height()));
}

void TMainForm::FormFramed() { PlaceInWorkArea(); }

void TMainForm::SaveSettings()
{
    Settings.Linked = ui->CheckBoxLinked->Checked();
    Settings.Save(Left(), Top(), Engine.get());
}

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
    ui->SineImage->SetAccessibleValue(Picture->AccessibleValue());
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
        Settings.DeviceName = Engine->DeviceName();  // its whole name, where the settings held one cut short
}

// Devices come and go while the program runs (a USB interface plugged in, a sound server restarted): while output
// is off, each opening of the list finds them anew and selects the chosen device whenever it is there.
void TMainForm::DevicesBoxDropDown()
{
    if (!Engine || Engine->Active())
        return;
    waveOutRescan();
    FillDevicesBox(Settings.DeviceName);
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
        FillDevicesBox(Settings.DeviceName);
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
    if (FindDeviceFormat(Engine->DeviceID(), Settings.Formats, Found, &ModeConverted)) {
        Engine->SetMode(Found);
        ModeOk = true;
        ShowMode();
    } else {
        ModeConverted = false;
        ShowModeProblem(UnknownModeText());
    }
    ui->LabelPCMParams->setToolTip(ModeConverted ? ConvertedHint() : QString());
    ui->PowerButton->setEnabled(ModeOk);
    ShowSignal();
}

// A pick in the list, by the user: that device is the one to keep.
void TMainForm::DevicesBoxChosen()
{
    if (Engine && !Engine->Active() && ui->DevicesBox->ItemIndex() >= 0)
        Settings.DeviceName = Engine->DeviceName();
}

void TMainForm::PowerButtonClick()
{
    if (!Engine || !ModeOk)
        return;
    const bool Starting = !Engine->Active();
    if (Starting && SignalRefused())
        return;
    if (Starting) {
        TSignal Signal = Engine->Signal();
        Signal.Seed = NewSeed();
        Engine->SetSignal(Signal);
        ChosenPanel()->ShowSignal(Engine->Signal(), Engine->Mode());  // the seed that plays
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
    EnableSpecifiedControls();
    ui->SineImage->repaint();
    UpdateFollowing();
    if (!Active && Following())
        ShowToneFrequency();  // nothing follows now: the controls show the tone again
    UpdateTitle();
}

// A signal the mode would fold back (a frequency of its own at or above half the rate) does not start: its panel says
// why in the command line's words, and the mode label points there.
bool TMainForm::SignalRefused()
{
    if (!SignalRefusal(Engine->Signal(), Engine->Mode()))
        return false;
    ChosenPanel()->ShowSignal(Engine->Signal(), Engine->Mode());
    ShowModeProblem(SignalRefusedText());
    return true;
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
// one shown (a followed signal's as it goes): at or above half its rate a tone plays at its alias. Said in words, so
// that a screen reader reads it too.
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
    if (!Engine || Following())
        return;  // while a followed signal is chosen, the box shows where it is, or the tone once Power is off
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
    ChooseTone();  // the note nearest to where a followed signal is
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

// The frequency the frequency controls stand for; else the highest frequency of the signal's own that the mode must
// carry; none for a signal without one.
std::optional<double> TMainForm::AliasedFrequency() const
{
    const TSignal Signal = Engine->Signal();
    const TSignalDescriptor& Descriptor = DescriptorOf(Signal.Kind);
    if (Descriptor.UsesFrequency || ChosenPanel()->FollowsFrequency())
        return ShownFrequency();
    std::optional<double> Highest;
    for (const TSignalNumber& Number : Descriptor.Numbers)
        if (Number.BelowNyquist)
            Highest = std::max(Highest.value_or(0.0), Number.Get(Signal));
    return Highest;
}

double TMainForm::ShownFrequency() const
{
    return Engine->Active() && Following() ? Engine->PlayingFrequency() : Engine->Frequency();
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

// ---- the signal and its panel ----

void TMainForm::FillSignalBox()
{
    const TUpdatingGuard Guard(Updating);
    ui->SignalBox->Clear();
    for (const TSignalDescriptor& Signal : SignalDescriptors())
        ui->SignalBox->AddItem(SignalLabel(Signal.Kind));
}

void TMainForm::SignalBoxSelect()
{
    const int Index = ui->SignalBox->ItemIndex();
    if (Updating || !Engine || Index < 0 || static_cast<size_t>(Index) >= SignalDescriptors().size())
        return;
    TSignal Signal = Engine->Signal();
    Signal.Kind = SignalDescriptors()[Index].Kind;
    ApplySignal(Signal);
}

TSignalPanel* TMainForm::PanelOf(TSignalKind Kind) const
{
    for (const TPanelOf& Entry : Panels)
        if (Entry.Kind == Kind)
            return Entry.Panel;
    return Panels.front().Panel;
}

TSignalPanel* TMainForm::ChosenPanel() const { return PanelOf(Engine->Signal().Kind); }

void TMainForm::ShowSignal()
{
    {
        const TUpdatingGuard Guard(Updating);
        ui->SignalBox->SetItemIndex(ListIndexOf(Engine->Signal().Kind));
    }
    TSignalPanel* Panel = ChosenPanel();
    Panel->ShowSignal(Engine->Signal(), Engine->Mode());
    if (ui->SignalPanels->currentWidget() != Panel || height() < DesignHeight) {
        ui->SignalPanels->setCurrentWidget(Panel);
        FitToPanel();
    }
    ShowDither();
    ShowLevelLimit();
    EnableSpecifiedControls();
}

// The panel takes the height its layout asks for; the window grows below the signal row where the panel needs more.
void TMainForm::FitToPanel()
{
    QStackedWidget* Stack = ui->SignalPanels;
    const int PanelHeight = Stack->currentWidget()->sizeHint().height();
    Stack->setGeometry(Stack->x(), Stack->y(), Stack->width(), PanelHeight);
    setFixedSize(width(), std::max(DesignHeight, Stack->y() + PanelHeight));
}

void TMainForm::ApplySignal(const TSignal& Signal)
{
    if (!Engine)
        return;
    const bool WasFollowing = Following();
    const TSignalKind Was = Engine->Signal().Kind;
    Engine->SetSignal(Signal);
    if (Signal.Kind != Was)
        SwapLevels(Was, Signal.Kind);
    ShowSignal();
    UpdateFollowing();
    if (WasFollowing && !Following())
        ShowToneFrequency();
    UpdateTitle();
    ui->SineImage->repaint();
}

void TMainForm::SwapLevels(TSignalKind From, TSignalKind To)
{
    Settings.Levels.Keep(From, {Engine->Level0(), Engine->Level1()});
    const TLevelPair Levels = Settings.Levels.Of(To);
    Engine->SetLevel0(Levels.Left);
    Engine->SetLevel1(Levels.Right);
    UpdateLevelEdits(ChannelBoth);
    UpdateLevelTracks(ChannelBoth);
}

void TMainForm::ChooseTone()
{
    if (!Engine || DescriptorOf(Engine->Signal().Kind).UsesFrequency)
        return;
    const bool FromFollowed = Engine->Active() && Following();
    const double Where = Engine->PlayingFrequency();
    const TSignalKind Was = Engine->Signal().Kind;
    TSignal Signal = Engine->Signal();
    Signal.Kind = FrequencySignal();
    Engine->SetSignal(Signal);
    SwapLevels(Was, Signal.Kind);
    if (FromFollowed)
        Engine->SetFrequency(Where);
    ShowSignal();
    UpdateFollowing();
    ui->SineImage->repaint();
}

bool TMainForm::Following() const { return Engine && ChosenPanel()->FollowsFrequency(); }

void TMainForm::UpdateFollowing()
{
    if (Engine && Engine->Active() && Following()) {
        if (!FollowTimer.isActive())
            FollowTimer.start();
    } else {
        FollowTimer.stop();
    }
}

// The engine's news from the device thread, read on the window's own: where the signal is, and whether one played
// once has ended, which turns Power off as a click on it would.
void TMainForm::Follow()
{
    if (!Engine || !Engine->Active() || !Following())
        return;
    if (Engine->SignalEnded()) {
        PowerButtonClick();
        return;
    }
    ShowFrequency(Engine->PlayingFrequency());
    UpdateTitle();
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
    {
        const TUpdatingGuard Guard(Updating);
        for (TTrackBar* Track : {ui->TrackLevel0, ui->TrackLevel1})
            Track->SetOfferedMin(PositionOfLevel(SignalLevelMax(Kind)));
    }
    const QString Hint = LevelHint(Kind, Separator);
    for (QWidget* Control :
         std::initializer_list<QWidget*>{ui->TrackLevel0, ui->TrackLevel1, ui->EditLevel0, ui->EditLevel1})
        Control->setToolTip(Hint);
}

void TMainForm::EnableSpecifiedControls()
{
    const TSignalDescriptor& Signal = DescriptorOf(Engine->Signal().Kind);
    const QString Reason = UnusedReason(Signal.Kind);
    const bool Mono = Engine->Active() && LinksChannels(Engine->Mode());
    // A followed signal keeps them live: they show where it is, and a touch hands over to the tone.
    const bool Frequency = Signal.UsesFrequency || ChosenPanel()->FollowsFrequency();
    EnableWithReason({ui->LabelFrequency, ui->TrackFrequency, ui->EditFrequency, ui->LabelHz, ui->LabelTone,
                      ui->TonesBox, ui->ButtonTone, ui->ButtonRandom},
                     Frequency, Reason);
    EnableWithReason({ui->LabelDescPhaseDif, ui->TrackPhaseDif, ui->LabelPhaseDif}, !Mono && Signal.UsesPhaseDifference,
                     Mono ? QString() : Reason);
    EnableControls({ui->CheckBoxLinked}, !Mono);
    Picture->SetApplies(Signal.UsesPhaseOffset, Reason);
}

// ---- setup dialog ----

// Whatever the dialog holds when it closes is applied; the device selection then picks a mode of the new list.
void TMainForm::ButtonSetupClick()
{
    if (!SetupForm)
        SetupForm = std::make_unique<TSetupForm>(this);
    if (!Engine || Engine->Active())
        return;
    SetupForm->EditFormats()->SetText(
        QString::fromStdString(PCMFormatsToStr(Settings.Formats, LocaleDecimalSeparator())));
    SetupForm->TrackLatency()->SetPosition(RoundHalfEven(Engine->Latency() * MsPerSecond));
    SetupForm->TrackPrebuffer()->SetPosition(RoundHalfEven(Engine->PreBuffer() * MsPerSecond));
    const QSize Outer = SetupForm->OuterSize(*this);
    SetupForm->MoveTo(CentredOver(Left(), Width(), Outer.width()), CentredOver(Top(), Height(), Outer.height()));
    SetupForm->ShowModal();
    if (!Engine || Engine->Active())
        return;
    Settings.Formats = StrToPCMFormats(SetupForm->EditFormats()->Text().toStdString(), LocaleDecimalSeparator());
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

// ---- background art ----

void TMainForm::CreateArt()
{
    ThemesOn = ThemesInEffect(*this);
    Art = std::make_unique<TBackArt>(Backdrop.Control());
    Art->SetCols(2);
    RandomSeed = static_cast<uint32_t>(Settings.BkCode);  // right before Prepare: the seed alone decides the picture
    Art->Prepare();
}

bool TMainForm::FormEraseBackground(QPainter& Painter)
{
    if (!Art || !ThemesOn)
        return false;
    const double Scale = PaintScale(Painter);
    const QImage& Back = Backdrop.Image(*Art, Scale, Settings.BkCode);
    Painter.save();
    Painter.setWorldTransform(QTransform::fromScale(1 / Scale, 1 / Scale));  // the backdrop is in screen pixels
    Painter.drawImage(0, 0, Back);
    Painter.restore();
    return true;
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
    Settings.BkCode = static_cast<int32_t>(RandomSeed);  // saved at close, so the next start shows this picture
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
