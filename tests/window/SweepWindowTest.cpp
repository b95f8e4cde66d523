// The signal choice and the sweep's own controls: choosing a sweep, the frequency controls and the title following
// it, a frequency control ending it, Power off, a sweep played once ending in silence, and the settings kept.
#include <algorithm>
#include <functional>

#include "FreqScale.h"
#include "MainFormFixture.h"
#include "ProfileFile.h"
#include "Random.h"
#include "WaitInLoop.h"

namespace {

constexpr int TrackMax = 9903;
constexpr double ToneFrequency = 1000;  // the engine's default tone, under every sweep below
// Longer than the interval at which the window follows a sweep: what has not followed by then never will.
constexpr int FollowMs = 600;

// The controls that belong to the sweep alone.
const char* const SweepControls[] = {"EditSweepFrom",  "EditSweepTo",    "EditSweepLength", "SweepLawBox",
                                     "SweepRepeatBox", "LabelSweepFrom", "LabelSweepPlays"};

class SweepWindowTest : public MainFormFixture {
protected:
    // A stereo device at the test's pace and a sweep of 100 Hz to 1 kHz chosen in the settings file, with Keys
    // added to its section.
    void OpenWithSweep(const std::string& Keys = "")
    {
        WriteIni("[Settings]\nsignal=sweep\n[Sweep]\nfrom=100\nto=1000\nlength=1\n" + Keys);
        UseDevices({StereoDevice()});
        Open();
    }

    void StartSweeping()
    {
        Power();
        ASSERT_TRUE(Engine().Active());
        ASSERT_EQ(Engine().Signal().Kind, TSignalKind::Sweep);
        Driver->Complete(4);
    }

    // Waits until the frequency controls and the title show where the sweep is.
    bool Followed() const
    {
        return WaitInLoopUntil([this] { return ShowsPlayingFrequency(); });
    }

    bool ShowsPlayingFrequency() const
    {
        const double Playing = Engine().PlayingFrequency();
        return Edit("EditFrequency")->Text() == FrequencyText(Playing, '.')
               && Track("TrackFrequency")->Position() == std::clamp(FreqToPos(Playing, TrackMax), 0, TrackMax)
               && Form->Caption() == StatusTitle(Playing, Engine().CombinedLevel(), "Varnel", '.');
    }

    bool SweepControlsShown() const
    {
        return std::all_of(std::begin(SweepControls), std::end(SweepControls),
                           [this](const char* Name) { return Find<QWidget>(Name)->isVisible(); });
    }

    bool SweepControlsHidden() const
    {
        return std::none_of(std::begin(SweepControls), std::end(SweepControls),
                            [this](const char* Name) { return Find<QWidget>(Name)->isVisible(); });
    }
};

// ---- choosing ----

TEST_F(SweepWindowTest, TheWindowStartsWithTheSteadyToneAndNoSweepControls)
{
    Open();
    TComboBox* Signals = Combo("SignalBox");
    ASSERT_GE(Signals->count(), 2);  // the other signals' own tests check the rest
    EXPECT_EQ(Signals->itemText(0), "Steady tone");
    EXPECT_EQ(Signals->itemText(1), "Sweep");
    EXPECT_EQ(Signals->currentText(), "Steady tone");
    EXPECT_EQ(Engine().Signal().Kind, TSignalKind::Tone);
    EXPECT_TRUE(SweepControlsHidden());
}

TEST_F(SweepWindowTest, ChoosingASweepShowsItsControlsWithTheEngineSweep)
{
    Open();
    Pick(Combo("SignalBox"), "Sweep");
    EXPECT_EQ(Engine().Signal().Kind, TSignalKind::Sweep);
    EXPECT_TRUE(SweepControlsShown());
    EXPECT_EQ(Edit("EditSweepFrom")->Text(), "20");
    EXPECT_EQ(Edit("EditSweepTo")->Text(), "20000");
    EXPECT_EQ(Edit("EditSweepLength")->Text(), "10");
    EXPECT_EQ(Combo("SweepLawBox")->currentText(), "Logarithmic");
    EXPECT_EQ(Combo("SweepRepeatBox")->currentText(), "Once");
    EXPECT_EQ(Label("LabelSweepPlays")->Caption(), SweepPlaysText(SweepLength(Engine().Signal().Sweep), '.'));
    EXPECT_EQ(Engine().Frequency(), ToneFrequency);  // the tone keeps its frequency for later

    Pick(Combo("SignalBox"), "Steady tone");
    EXPECT_EQ(Engine().Signal().Kind, TSignalKind::Tone);
    EXPECT_TRUE(SweepControlsHidden());
}

struct TSweepTextCase {
    const char* Name;
    const char* Box;
    const char* Typed;
    TSweep Expected;    // from the defaults: 20 Hz to 20 kHz in 10 s
    const char* Shown;  // after leaving the box
};

const TSweepTextCase SweepTextCases[] = {
    {"From", "EditSweepFrom", "100", {100, 20000, 10}, "100"},
    {"ToWithExponent", "EditSweepTo", "5e3", {20, 5000, 10}, "5000"},
    {"Length", "EditSweepLength", "2.5", {20, 20000, 2.5}, "2.5"},
    {"DownwardSweep", "EditSweepTo", "10", {20, 10, 10}, "10"},
    {"NotANumber", "EditSweepFrom", "abc", {20, 20000, 10}, "20"},
    {"Zero", "EditSweepLength", "0", {20, 20000, 10}, "10"},
    {"Negative", "EditSweepTo", "-300", {20, 20000, 10}, "20000"},
    {"Empty", "EditSweepFrom", "", {20, 20000, 10}, "20"},
};

class SweepTextTest : public SweepWindowTest, public testing::WithParamInterface<TSweepTextCase> {};

TEST_P(SweepTextTest, EachTextIsAppliedOnEnterAndTheSweepShownOnExit)
{
    const TSweepTextCase& Case = GetParam();
    Open();
    Pick(Combo("SignalBox"), "Sweep");
    TypeAndEnter(Edit(Case.Box), Case.Typed);
    const TSweep Sweep = Engine().Signal().Sweep;
    EXPECT_EQ(Sweep.From, Case.Expected.From);
    EXPECT_EQ(Sweep.To, Case.Expected.To);
    EXPECT_EQ(Sweep.Seconds, Case.Expected.Seconds);
    EXPECT_EQ(Edit(Case.Box)->Text().toStdString(), Case.Typed);  // the typed text stays while typing
    EXPECT_EQ(Label("LabelSweepPlays")->Caption(), SweepPlaysText(SweepLength(Sweep), '.'));
    Leave(Edit(Case.Box));
    EXPECT_EQ(Edit(Case.Box)->Text().toStdString(), Case.Shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, SweepTextTest, testing::ValuesIn(SweepTextCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SweepWindowTest, TheLawAndTheRepetitionArePicked)
{
    Open();
    Pick(Combo("SignalBox"), "Sweep");
    Pick(Combo("SweepLawBox"), "Linear");
    Pick(Combo("SweepRepeatBox"), "Up and down");
    EXPECT_EQ(Engine().Signal().Sweep.Law, TSweepLaw::Linear);
    EXPECT_EQ(Engine().Signal().Sweep.Repeat, TSweepRepeat::UpDown);
    Pick(Combo("SweepRepeatBox"), "Repeat");
    EXPECT_EQ(Engine().Signal().Sweep.Repeat, TSweepRepeat::Repeat);
    EXPECT_EQ(Engine().Signal().Sweep.Law, TSweepLaw::Linear);
}

TEST_F(SweepWindowTest, SweepNumbersUseTheLocaleSeparator)
{
    Open();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Pick(Combo("SignalBox"), "Sweep");
    TypeAndEnter(Edit("EditSweepLength"), "2,5");
    EXPECT_EQ(Engine().Signal().Sweep.Seconds, 2.5);
    Leave(Edit("EditSweepLength"));
    EXPECT_EQ(Edit("EditSweepLength")->Text(), "2,5");
}

// ---- following ----

TEST_F(SweepWindowTest, WhileItSweepsTheFrequencyControlsAndTheTitleFollowItWithoutTouchingTheTone)
{
    OpenWithSweep();
    StartSweeping();
    ASSERT_TRUE(Followed());
    const double First = Engine().PlayingFrequency();
    EXPECT_GT(First, 100);
    Driver->Complete(4);
    ASSERT_TRUE(Followed());
    EXPECT_GT(Engine().PlayingFrequency(), First);  // on the way up
    EXPECT_EQ(Combo("TonesBox")->ItemIndex(), -1);
    EXPECT_EQ(ApplicationTitle(), Form->Caption());
    // The controls moved under the window's own hand: the engine still sweeps, its tone untouched.
    EXPECT_EQ(Engine().Signal().Kind, TSignalKind::Sweep);
    EXPECT_EQ(Engine().Frequency(), ToneFrequency);
    EXPECT_EQ(Combo("SignalBox")->currentText(), "Sweep");
}

TEST_F(SweepWindowTest, ChoosingTheToneWhileItSweepsShowsTheToneAgain)
{
    OpenWithSweep();
    StartSweeping();
    ASSERT_TRUE(Followed());
    Pick(Combo("SignalBox"), "Steady tone");
    EXPECT_EQ(Engine().Signal().Kind, TSignalKind::Tone);
    EXPECT_TRUE(Engine().Active());
    EXPECT_EQ(Edit("EditFrequency")->Text(), "1000");
    EXPECT_EQ(Track("TrackFrequency")->Position(), 5472);
    EXPECT_EQ(Form->Caption(), "1000 Hz, -12.0 dB - Varnel");
}

// ---- a touch ends it ----

class TouchTest;

struct TTouchCase {
    const char* Name;
    std::function<void(TouchTest&)> Touch;
    // The tone's frequency after the touch, from where the sweep was when touched.
    std::function<double(double Playing)> Expected;
};

double SliderFrequency(int Position)
{
    const double Frequency = PosToFreq(Position, TrackMax);
    return RoundToPower(Frequency, FracDigits(5, Frequency));
}

// The touches of the table, each as a user makes it.
class TouchTest : public SweepWindowTest, public testing::WithParamInterface<TTouchCase> {
public:
    void TypeFrequency(const QString& Text) { Type(Edit("EditFrequency"), Text); }
    void PickNote(const QString& Note) { Pick(Combo("TonesBox"), Note); }
    void Click(const char* Name) { QTest::mouseClick(Button(Name), Qt::LeftButton); }
    void Key(Qt::Key Pressed) { QTest::keyClick(Track("TrackFrequency"), Pressed); }
};

const TTouchCase TouchCases[] = {
    {"SliderKey", [](TouchTest& Test) { Test.Key(Qt::Key_Right); },
     [](double Playing) { return SliderFrequency(FreqToPos(Playing, TrackMax) + 1); }},
    {"Typed", [](TouchTest& Test) { Test.TypeFrequency("440"); }, [](double) { return 440.0; }},
    {"NotePicked", [](TouchTest& Test) { Test.PickNote("A4"); }, [](double) { return 440.0; }},
    {"NearestNote", [](TouchTest& Test) { Test.Click("ButtonTone"); },
     [](double Playing) { return NoteToFreq(FreqToNote(Playing)); }},
    {"Random",
     [](TouchTest& Test) {
         RandomSeed = 12345;
         Test.Click("ButtonRandom");
     },
     [](double) {
         RandomSeed = 12345;
         return SliderFrequency(static_cast<int>(RandomInt(TrackMax + 1)));
     }},
};

TEST_P(TouchTest, TouchingAFrequencyControlEndsTheSweepAtTheChosenFrequency)
{
    OpenWithSweep();
    StartSweeping();
    ASSERT_TRUE(Followed());
    const double Playing = Engine().PlayingFrequency();
    GetParam().Touch(*this);
    const double Chosen = Engine().Frequency();
    EXPECT_EQ(Chosen, GetParam().Expected(Playing));
    EXPECT_EQ(Engine().Signal().Kind, TSignalKind::Tone);
    EXPECT_TRUE(Engine().Active());
    EXPECT_EQ(Combo("SignalBox")->currentText(), "Steady tone");
    EXPECT_TRUE(SweepControlsHidden());

    // Nothing follows any more: the controls keep the chosen tone.
    const QString Shown = Edit("EditFrequency")->Text();
    const int Position = Track("TrackFrequency")->Position();
    Driver->Complete(4);
    QTest::qWait(FollowMs);
    EXPECT_EQ(Edit("EditFrequency")->Text(), Shown);
    EXPECT_EQ(Track("TrackFrequency")->Position(), Position);
    EXPECT_EQ(Engine().Frequency(), Chosen);
    EXPECT_EQ(Form->Caption(), StatusTitle(Chosen, Engine().CombinedLevel(), "Varnel", '.'));
}

INSTANTIATE_TEST_SUITE_P(Touches, TouchTest, testing::ValuesIn(TouchCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// While Power is off nothing sweeps, but a frequency control still means the steady tone.
TEST_F(SweepWindowTest, AFrequencyTouchedWhileOffChoosesTheTone)
{
    OpenWithSweep();
    Type(Edit("EditFrequency"), "440");
    EXPECT_EQ(Engine().Signal().Kind, TSignalKind::Tone);
    EXPECT_EQ(Engine().Frequency(), 440);
    EXPECT_EQ(Combo("SignalBox")->currentText(), "Steady tone");
}

// ---- Power off, and the end of a sweep played once ----

TEST_F(SweepWindowTest, PowerOffStopsTheFollowingAndShowsTheToneUntilTheNextStart)
{
    OpenWithSweep();
    StartSweeping();
    ASSERT_TRUE(Followed());
    Power();
    ASSERT_FALSE(Engine().Active());
    EXPECT_EQ(Form->Caption(), "Varnel");
    EXPECT_EQ(Edit("EditFrequency")->Text(), "1000");
    EXPECT_EQ(Track("TrackFrequency")->Position(), 5472);
    EXPECT_EQ(Combo("SignalBox")->currentText(), "Sweep");  // chosen still: the next start sweeps again
    EXPECT_TRUE(SweepControlsShown());

    StartSweeping();
    EXPECT_TRUE(Followed());
}

bool Silent(const WAVEHDR& Header)
{
    return std::all_of(Header.lpData, Header.lpData + Header.dwBufferLength, [](char Byte) { return Byte == 0; });
}

struct TRepeatCase {
    const char* Name;
    const char* Keys;
    bool Ends;
};

class SweepEndTest : public SweepWindowTest, public testing::WithParamInterface<TRepeatCase> {};

// Plays well past three lengths of the sweep, a buffer at a time.
TEST_P(SweepEndTest, OnlyASweepPlayedOnceEndsInSilenceAndTurnsPowerOff)
{
    OpenWithSweep(GetParam().Keys);
    StartSweeping();
    const double Length = SweepLength(Engine().Signal().Sweep);
    const double BufferSeconds = Engine().Latency();
    for (double Played = 0; Played < 3 * Length && !Engine().SignalEnded(); Played += BufferSeconds)
        Driver->Complete(1);
    ASSERT_EQ(Engine().SignalEnded(), GetParam().Ends);
    if (!GetParam().Ends) {
        QTest::qWait(FollowMs);
        EXPECT_TRUE(Engine().Active());
        EXPECT_TRUE(ShowsPlayingFrequency());
        return;
    }
    // What is queued behind the end is silence, and the window turns Power off as a click would.
    ASSERT_FALSE(Driver->Queued().empty());
    for (const WAVEHDR* Header : Driver->Queued())
        EXPECT_TRUE(Silent(*Header));
    ASSERT_TRUE(WaitInLoopUntil([this] { return !Engine().Active(); }));
    EXPECT_FALSE(Find<TSwitchButton>("PowerButton")->On());
    EXPECT_EQ(Form->Caption(), "Varnel");
    EXPECT_TRUE(Find<QWidget>("DevicesBox")->isEnabled());
    EXPECT_EQ(Combo("SignalBox")->currentText(), "Sweep");
}

INSTANTIATE_TEST_SUITE_P(Repeats, SweepEndTest,
                         testing::Values(TRepeatCase{"Once", "repeat=once\n", true},
                                         TRepeatCase{"Repeat", "repeat=repeat\n", false},
                                         TRepeatCase{"UpAndDown", "repeat=updown\n", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- settings ----

TEST_F(SweepWindowTest, TheChosenSignalAndTheSweepAreSavedAndComeBack)
{
    Open();
    Pick(Combo("SignalBox"), "Sweep");
    TypeAndEnter(Edit("EditSweepFrom"), "50");
    TypeAndEnter(Edit("EditSweepTo"), "5000");
    TypeAndEnter(Edit("EditSweepLength"), "2.5");
    Pick(Combo("SweepLawBox"), "Linear");
    Pick(Combo("SweepRepeatBox"), "Up and down");
    Form->close();
    const TProfileFile Saved(IniPath());
    EXPECT_EQ(Saved.ReadString("Settings", "signal"), "sweep");
    EXPECT_EQ(Saved.ReadString("Settings", "freq"), "1000");
    EXPECT_EQ(Saved.ReadString("Sweep", "from"), "50");
    EXPECT_EQ(Saved.ReadString("Sweep", "to"), "5000");
    EXPECT_EQ(Saved.ReadString("Sweep", "length"), "2.5");
    EXPECT_EQ(Saved.ReadString("Sweep", "law"), "linear");
    EXPECT_EQ(Saved.ReadString("Sweep", "repeat"), "updown");

    Form.reset();
    Open();
    EXPECT_EQ(Combo("SignalBox")->currentText(), "Sweep");
    EXPECT_TRUE(SweepControlsShown());
    EXPECT_EQ(Edit("EditSweepFrom")->Text(), "50");
    EXPECT_EQ(Edit("EditSweepTo")->Text(), "5000");
    EXPECT_EQ(Edit("EditSweepLength")->Text(), "2.5");
    EXPECT_EQ(Combo("SweepLawBox")->currentText(), "Linear");
    EXPECT_EQ(Combo("SweepRepeatBox")->currentText(), "Up and down");
    EXPECT_EQ(Edit("EditFrequency")->Text(), "1000");
}

}  // namespace
