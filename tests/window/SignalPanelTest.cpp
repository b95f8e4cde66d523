// Each signal's panel in the window: shown alone in the tab order and the window's size, its number boxes typed key by
// key as a person types, the mode's refusals at the box, each signal's own levels, the specified controls a signal
// leaves unused, and the noise's seed.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QAccessible>
#include <QStackedWidget>

#include "MainFormFixture.h"
#include "NumberEntry.h"
#include "ProfileFile.h"
#include "SignalRefusal.h"
#include "WaitInLoop.h"

namespace {

class SignalPanelTest : public MainFormFixture {
protected:
    // A stereo device of 16/48, with Ini's keys; the window active, so that the focus is real.
    void OpenActive(const std::string& Ini = "")
    {
        WriteIni(Ini);
        UseDevices({StereoDevice()});
        Open();
        // The window is made active and waited for, so that setFocus and the focus checks act on a
        // real focus; on a timeout the ASSERT stops this helper.
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    QString Description(const char* Name) const
    {
        // The accessible description is what a screen reader announces besides the name; the
        // refusal and unused-control tests compare it with the words shown on screen.
        return QAccessible::queryAccessibleInterface(Find<QWidget>(Name))->text(QAccessible::Description);
    }

    // The controls the Tab key reaches between the signal list and the dither box, in order.
    std::vector<std::string> PanelTabChain() const
    {
        std::vector<std::string> Chain;
        QWidget* Start = Combo("SignalBox");
        // The walk expects CheckBoxDither to follow SignalBox in the focus chain; controls on
        // hidden pages, disabled ones and those without Tab focus are passed over, so only the
        // shown panel's live controls count.
        for (QWidget* W = Start->nextInFocusChain(); W != Find<QWidget>("CheckBoxDither"); W = W->nextInFocusChain())
            if ((W->focusPolicy() & Qt::TabFocus) && W->isVisibleTo(Form.get()) && W->isEnabled())
                Chain.push_back(W->objectName().toStdString());
        return Chain;
    }
};

// ---- each panel alone, in the tab order, and the window's size ----

struct TPanelCase {
    const char* Name;
    const char* Item;
    std::vector<std::string> TabChain;  // the panel's controls, as Tab reaches them
    const char* Panel;                  // the class of the panel shown
    QSize Size;                         // the window's client size, fixed
};

// Googletest prints a parameter through this, so a failure names the case.
void PrintTo(const TPanelCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PanelShownTest : public SignalPanelTest, public testing::WithParamInterface<TPanelCase> {};

TEST_P(PanelShownTest, EachSignalShowsItsPanelAloneInTheTabOrderAndTheWindowFitsIt)
{
    const TPanelCase& Case = GetParam();
    OpenActive();
    Pick(Combo("SignalBox"), Case.Item);
    auto* Stack = Find<QStackedWidget>("SignalPanels");
    ASSERT_NE(Stack, nullptr);
    // The current page's class name comes from Qt's meta-object; the tone shows the plain
    // TSignalPanel.
    EXPECT_STREQ(Stack->currentWidget()->metaObject()->className(), Case.Panel);
    // Only the current page may be visible, so the other panels take no room or focus.
    for (int Index = 0; Index < Stack->count(); ++Index)
        EXPECT_EQ(Stack->widget(Index)->isVisible(), Stack->widget(Index) == Stack->currentWidget());
    EXPECT_EQ(PanelTabChain(), Case.TabChain);
    for (const std::string& Name : Case.TabChain) {
        // Every control Tab reaches must have an accessible name, and an edit box must report its
        // text as its accessible value.
        QAccessibleInterface* Control = QAccessible::queryAccessibleInterface(Find<QWidget>(Name.c_str()));
        EXPECT_FALSE(Control->text(QAccessible::Name).isEmpty()) << Name;
        if (auto* Edit = qobject_cast<TEditBox*>(Control->object())) {
            EXPECT_EQ(Control->text(QAccessible::Value), Edit->Text()) << Name;
        }
    }
    // The client size follows the panel: 312 high for the tone, 331 for either noise, 334 for the
    // sweep and the two tones, 646 wide in every case.
    EXPECT_EQ(Form->size(), Case.Size);
    EXPECT_EQ(Form->minimumSize(), Form->maximumSize());
    // The whole panel lies inside the window.
    EXPECT_TRUE(Form->rect().contains(QRect(Stack->mapTo(Form.get(), QPoint()), Stack->size())));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, PanelShownTest,
    testing::Values(
        TPanelCase{"Tone", "Steady tone", {}, "TSignalPanel", {646, 312}},
        TPanelCase{"Sweep",
                   "Sweep",
                   {"EditSweepFrom", "EditSweepTo", "EditSweepLength", "SweepLawBox", "SweepRepeatBox"},
                   "TSweepPanel",
                   {646, 334}},
        TPanelCase{"WhiteNoise", "White noise", {"CheckBoxIndependent", "EditNoiseSeed"}, "TNoisePanel", {646, 331}},
        TPanelCase{"PinkNoise", "Pink noise", {"CheckBoxIndependent", "EditNoiseSeed"}, "TNoisePanel", {646, 331}},
        TPanelCase{"TwoTones",
                   "Two tones",
                   {"TwoToneBox", "EditTwoTone0", "EditTwoTone1", "EditTwoToneRatio"},
                   "TTwoTonePanel",
                   {646, 334}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- number boxes typed as a person types ----

struct TTypingCase {
    const char* Name;
    const char* Item;
    const char* Box;
    const char* Typed;
    double (*Value)(const TSignal&);  // what the box sets
};

void PrintTo(const TTypingCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Each accessor reads the one field of the engine's signal that its box sets; TypingCases pairs
// them with the boxes.
double SweepFrom(const TSignal& Signal) { return Signal.Sweep.From; }
double SweepTo(const TSignal& Signal) { return Signal.Sweep.To; }
double SweepSeconds(const TSignal& Signal) { return Signal.Sweep.Seconds; }
double FirstTone(const TSignal& Signal) { return Signal.TwoTone.Frequency0; }
double SecondTone(const TSignal& Signal) { return Signal.TwoTone.Frequency1; }
double ToneRatio(const TSignal& Signal) { return Signal.TwoTone.Ratio; }

// Six boxes, each typed once as a whole number and once with decimals, make twelve cases named
// like "SweepFromWhole" and "SweepFromWithDecimals".
std::vector<TTypingCase> TypingCases()
{
    struct TBox {
        const char* Name;
        const char* Item;
        const char* Box;
        double (*Value)(const TSignal&);
    };
    const TBox Boxes[] = {{"SweepFrom", "Sweep", "EditSweepFrom", SweepFrom},
                          {"SweepTo", "Sweep", "EditSweepTo", SweepTo},
                          {"SweepLength", "Sweep", "EditSweepLength", SweepSeconds},
                          {"TwoTonesFirst", "Two tones", "EditTwoTone0", FirstTone},
                          {"TwoTonesSecond", "Two tones", "EditTwoTone1", SecondTone},
                          {"TwoTonesRatio", "Two tones", "EditTwoToneRatio", ToneRatio}};
    // The case names are const char*, so their strings must outlive this function; Names is static
    // for that.
    static std::vector<std::string> Names;
    std::vector<TTypingCase> Cases;
    for (const TBox& Box : Boxes)
        for (const char* Typed : {"20000", "1000.5"}) {
            Names.push_back(std::string(Box.Name)
                            + (std::string(Typed).find('.') == std::string::npos ? "Whole" : "WithDecimals"));
            Cases.push_back({nullptr, Box.Item, Box.Box, Typed, Box.Value});
        }
    // The pointers are taken only after every name is pushed, because a growing vector moves its
    // strings, and a short string's characters move with it, which would leave earlier c_str()
    // pointers dangling.
    for (size_t Index = 0; Index < Cases.size(); ++Index)
        Cases[Index].Name = Names[Index].c_str();
    return Cases;
}

class TypingTest : public SignalPanelTest, public testing::WithParamInterface<TTypingCase> {
protected:
    // Selects the box's text and types Text one key at a time, the window's events processed between the keys; after
    // each key the focus is still in the box and nothing of the number has been applied yet.
    void TypeKeyByKey(TEditBox* Box, const std::string& Text, double Before)
    {
        Box->setFocus();
        QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
        for (const char Key : Text) {
            QTest::keyClick(Box, Key);
            // Processing events after each key gives any pending handler its chance to apply the
            // partial number, so "20000" passes through "2", "20", "200" and "2000", none of which
            // may reach the signal.
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), Box) << "after " << Key;
            ASSERT_EQ(GetParam().Value(Engine().Signal()), Before) << "applied mid-number after " << Key;
        }
    }
};

TEST_P(TypingTest, AWholeNumberTypedKeyByKeyStaysWholeAndAppliesOnEnter)
{
    const TTypingCase& Case = GetParam();
    OpenActive();
    Pick(Combo("SignalBox"), Case.Item);
    TEditBox* Box = Edit(Case.Box);
    const double Before = Case.Value(Engine().Signal());
    TypeKeyByKey(Box, Case.Typed, Before);
    EXPECT_EQ(Box->Text().toStdString(), Case.Typed);
    QTest::keyClick(Box, Qt::Key_Return);
    // Exact equality holds here because 20000 and 1000.5 are both exact in binary floating point.
    EXPECT_EQ(Case.Value(Engine().Signal()), std::stod(Case.Typed));
    EXPECT_EQ(Box->Text().toStdString(), Case.Typed);
    // Enter applies the number without moving the focus or changing the chosen signal.
    EXPECT_EQ(QApplication::focusWidget(), Box);
    EXPECT_EQ(Combo("SignalBox")->currentText(), Case.Item);
}

TEST_P(TypingTest, AWholeNumberAppliesAfterAPauseInTyping)
{
    const TTypingCase& Case = GetParam();
    OpenActive();
    Pick(Combo("SignalBox"), Case.Item);
    TEditBox* Box = Edit(Case.Box);
    TypeKeyByKey(Box, Case.Typed, Case.Value(Engine().Signal()));
    // No Enter is pressed: the number must reach the signal while the test waits in the event
    // loop.
    EXPECT_TRUE(WaitInLoopUntil([&] { return Case.Value(Engine().Signal()) == std::stod(Case.Typed); }));
    EXPECT_EQ(Box->Text().toStdString(), Case.Typed);
    EXPECT_EQ(QApplication::focusWidget(), Box);
}

// TypingCases runs once, when the suite is instantiated.
INSTANTIATE_TEST_SUITE_P(Boxes, TypingTest, testing::ValuesIn(TypingCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Typing into First a frequency that leaves the standard pair makes the pair "Any two" once it applies, not before.
TEST_F(SignalPanelTest, ThePairListChangesOnlyOnceTheNumberApplies)
{
    OpenActive();
    Pick(Combo("SignalBox"), "Two tones");
    TEditBox* First = Edit("EditTwoTone0");
    First->setFocus();
    QTest::keyClick(First, Qt::Key_A, Qt::ControlModifier);
    // The partial numbers "1", "10" and "100" are typed and processed one by one, and none may
    // change the pair.
    for (const char Key : std::string("1000")) {
        QTest::keyClick(First, Key);
        QCoreApplication::processEvents();
        EXPECT_EQ(Combo("TwoToneBox")->currentText(), "SMPTE") << "after " << Key;
    }
    QTest::keyClick(First, Qt::Key_Return);
    EXPECT_EQ(Combo("TwoToneBox")->currentText(), "Any two");
    // Only the first frequency takes the typed 1000; the second frequency and the ratio read 7000
    // and 4.
    EXPECT_EQ(Engine().Signal().TwoTone, (TTwoTone{1000, 7000, 4}));
    EXPECT_EQ(QApplication::focusWidget(), First);
}

// ---- what the mode cannot play, refused at the box ----

struct TRefusalCase {
    const char* Name;
    const char* Item;
    const char* Box;
    // Typed is the text entered; RefusalLabel names the label that must show the refusal.
    const char* Typed;
    const char* RefusalLabel;
    std::function<void(TSignal&)> Refused;  // the signal as typed
};

void PrintTo(const TRefusalCase& Case, std::ostream* Out) { *Out << Case.Name; }

class RefusalTest : public SignalPanelTest, public testing::WithParamInterface<TRefusalCase> {};

TEST_P(RefusalTest, AFrequencyAtOrAboveHalfTheRateIsRefusedAtTheBoxInTheCommandLinesWords)
{
    const TRefusalCase& Case = GetParam();
    OpenActive();
    Pick(Combo("SignalBox"), Case.Item);
    const TSignal Before = Engine().Signal();
    TSignal Typed = Before;
    Case.Refused(Typed);
    // SignalRefusal gives words only for a signal the mode cannot play; asserting they exist
    // checks each case really is refused at 16/48, where half the rate is 24000 Hz.
    const std::optional<std::string> Words = SignalRefusal(Typed, Engine().Mode());
    ASSERT_TRUE(Words);

    TEditBox* Box = Edit(Case.Box);
    Box->setFocus();
    QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Box, Case.Typed);
    QTest::keyClick(Box, Qt::Key_Return);
    // The refused number is not applied, and the same words appear in the label, the box's
    // accessible description and its tooltip.
    EXPECT_EQ(Engine().Signal(), Before);
    EXPECT_EQ(Label(Case.RefusalLabel)->Caption().toStdString(), *Words);
    EXPECT_TRUE(Label(Case.RefusalLabel)->isVisible());
    EXPECT_EQ(Description(Case.Box).toStdString(), *Words);
    EXPECT_EQ(Box->toolTip().toStdString(), *Words);
    EXPECT_EQ(QApplication::focusWidget(), Box);
    EXPECT_EQ(Box->Text().toStdString(), Case.Typed);  // to mend, not to type again

    // A number the mode plays takes the refusal back, and the window's size stays.
    const QSize Size = Form->size();
    QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
    // 15000 Hz is below 24000, so this number plays.
    QTest::keyClicks(Box, "15000");
    QTest::keyClick(Box, Qt::Key_Return);
    EXPECT_NE(Engine().Signal(), Before);
    EXPECT_FALSE(Label(Case.RefusalLabel)->isVisible());
    EXPECT_TRUE(Description(Case.Box).isEmpty());
    EXPECT_EQ(Form->size(), Size);
}

// 24000 is exactly half of 48000 and is refused, so the limit itself is out; 30000 lies above it
// in both boxes.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RefusalTest,
    testing::Values(TRefusalCase{"SweepTo30kHzIn16At48", "Sweep", "EditSweepTo", "30000", "LabelSweepRefusal",
                                 [](TSignal& Signal) { Signal.Sweep.To = 30000; }},
                    TRefusalCase{"SweepFromAtHalfTheRate", "Sweep", "EditSweepFrom", "24000", "LabelSweepRefusal",
                                 [](TSignal& Signal) { Signal.Sweep.From = 24000; }},
                    TRefusalCase{"SecondToneAbove", "Two tones", "EditTwoTone1", "30000", "LabelTwoToneRefusal",
                                 [](TSignal& Signal) { Signal.TwoTone.Frequency1 = 30000; }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A sweep kept from a faster mode does not play folded under a title that names another frequency: Power refuses it
// and the panel says why.
TEST_F(SignalPanelTest, ASweepKeptFromAFasterModeIsRefusedAtPower)
{
    // The settings hold a sweep up to 30000 Hz while the device runs 16/48, so the refusal shows
    // as soon as the window opens.
    OpenActive("[Settings]\nsignal=sweep\n[Sweep]\nfrom=20\nto=30000\n");
    ASSERT_EQ(Engine().Signal().Sweep.To, 30000);
    EXPECT_TRUE(Label("LabelSweepRefusal")->isVisible());
    // Power leaves the engine stopped: the caption stays plain and the mode label points down to
    // the refusal.
    Power();
    EXPECT_FALSE(Engine().Active());
    EXPECT_EQ(Form->Caption(), "Varnel");
    EXPECT_EQ(Label("LabelSweepRefusal")->Caption().toStdString(), *SignalRefusal(Engine().Signal(), Engine().Mode()));
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), "Not played: see below.");
}

// ---- each signal's own levels ----

struct TLevelsCase {
    const char* Name;
    const char* Ini;
    std::vector<const char*> Visits;  // the signals chosen in turn, the last one's levels set to -30 dB
    double Level0, Level1;            // the tone's, dB, when it comes back
};

void PrintTo(const TLevelsCase& Case, std::ostream* Out) { *Out << Case.Name; }

class OwnLevelsTest : public SignalPanelTest, public testing::WithParamInterface<TLevelsCase> {};

TEST_P(OwnLevelsTest, TheToneComesBackWithItsOwnLevelsAndSoDoesEveryOtherSignal)
{
    const TLevelsCase& Case = GetParam();
    OpenActive(Case.Ini);
    for (const char* Item : Case.Visits)
        Pick(Combo("SignalBox"), Item);
    // The last visited signal gets -30 dB on both levels; the tone, picked next, must still have
    // the levels its settings gave.
    Type(Edit("EditLevel0"), "-30");
    Type(Edit("EditLevel1"), "-30");
    Pick(Combo("SignalBox"), "Steady tone");
    // level=-6 sets both sides to -6, while linked=0 with level0 and level1 gives -3 and -9.
    EXPECT_EQ(Engine().Level0(), Case.Level0);
    EXPECT_EQ(Engine().Level1(), Case.Level1);
    EXPECT_EQ(Track("TrackLevel0")->OfferedMin(), 0);
    Pick(Combo("SignalBox"), Case.Visits.back());
    EXPECT_EQ(Engine().Level0(), -30);
    // The box shows one decimal, "-30.0", though "-30" was typed.
    EXPECT_EQ(Edit("EditLevel1")->Text(), "-30.0");

    // Both come back after a close: the chosen signal's in the tone's keys, the others' of their own.
    Form->close();
    // Resetting destroys the closed window, so Open builds a new one that knows only what was kept
    // when the old one closed.
    Form.reset();
    Open();
    // The new window plays the signal chosen at close, still at -30 dB.
    EXPECT_EQ(Engine().Level0(), -30);
    Pick(Combo("SignalBox"), "Steady tone");
    EXPECT_EQ(Engine().Level0(), Case.Level0);
    EXPECT_EQ(Engine().Level1(), Case.Level1);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OwnLevelsTest,
    testing::Values(TLevelsCase{"PinkNoise", "[Settings]\nlevel=-6\n", {"Pink noise"}, -6, -6},
                    TLevelsCase{"WhiteThenPink", "[Settings]\nlevel=-1\n", {"White noise", "Pink noise"}, -1, -1},
                    TLevelsCase{"Sweep", "[Settings]\nlinked=0\nlevel0=-3\nlevel1=-9\n", {"Sweep"}, -3, -9},
                    TLevelsCase{"TwoTones", "[Settings]\nlevel=0\n", {"Two tones"}, 0, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- the specified controls a signal leaves unused ----

const char* const FrequencyControls[] = {"TrackFrequency", "EditFrequency", "TonesBox", "ButtonTone", "ButtonRandom"};
// Each array is one group of controls a feature uses, frequency above and then phase difference
// and phase offset; ExpectLive checks a group as a whole.
const char* const PhaseDifferenceControls[] = {"TrackPhaseDif"};
const char* const PhaseOffsetControls[] = {"SineImage"};

struct TUnusedCase {
    const char* Name;
    const char* Item;
    TSignalKind Kind;
    // Whether each group stays live for the signal; Kind picks the reason text from UnusedReason.
    bool Frequency, PhaseDifference, PhaseOffset;  // live
};

void PrintTo(const TUnusedCase& Case, std::ostream* Out) { *Out << Case.Name; }

class UnusedControlTest : public SignalPanelTest, public testing::WithParamInterface<TUnusedCase> {
protected:
    template <size_t N>
    void ExpectLive(const char* const (&Names)[N], bool Live)
    {
        // A dead group needs a non-empty reason, since its tooltip and accessible description must
        // carry it; live controls must have neither.
        const QString Reason = UnusedReason(GetParam().Kind);
        ASSERT_TRUE(Live || !Reason.isEmpty());
        for (const char* Name : Names) {
            EXPECT_EQ(Find<QWidget>(Name)->isEnabled(), Live) << Name;
            EXPECT_EQ(Find<QWidget>(Name)->toolTip(), Live ? QString() : Reason) << Name;
            EXPECT_EQ(Description(Name), Live ? QString() : Reason) << Name;
        }
    }
};

TEST_P(UnusedControlTest, AControlTheSignalDoesNotUseIsDisabledWithAReasonAScreenReaderReads)
{
    const TUnusedCase& Case = GetParam();
    OpenActive();
    // Output runs while the signal is switched, so the disabling is checked on a playing engine.
    Power();
    ASSERT_TRUE(Engine().Active());
    Pick(Combo("SignalBox"), Case.Item);
    ExpectLive(FrequencyControls, Case.Frequency);
    ExpectLive(PhaseDifferenceControls, Case.PhaseDifference);
    ExpectLive(PhaseOffsetControls, Case.PhaseOffset);

    // A disabled picture takes no key: the offset stays.
    QTest::keyClick(Find<QWidget>("SineImage"), Qt::Key_Right);
    // The Right key moves the phase offset away from 0 only on the tone, whose picture stays
    // enabled; the check takes the offset to start at 0.
    EXPECT_EQ(Engine().PhaseOffset() != 0, Case.PhaseOffset);

    // Returning to the tone enables the frequency track again and clears its description.
    Pick(Combo("SignalBox"), "Steady tone");
    EXPECT_TRUE(Track("TrackFrequency")->isEnabled());
    EXPECT_TRUE(Description("TrackFrequency").isEmpty());
    EXPECT_TRUE(Find<QWidget>("SineImage")->isEnabled());
}

// The tone uses all three groups; both noises and the two tones use none.
INSTANTIATE_TEST_SUITE_P(
    Signals, UnusedControlTest,
    testing::Values(TUnusedCase{"Tone", "Steady tone", TSignalKind::Tone, true, true, true},
                    TUnusedCase{"WhiteNoise", "White noise", TSignalKind::WhiteNoise, false, false, false},
                    TUnusedCase{"PinkNoise", "Pink noise", TSignalKind::PinkNoise, false, false, false},
                    TUnusedCase{"TwoTones", "Two tones", TSignalKind::TwoTone, false, false, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- the noise's seed ----

TEST_F(SignalPanelTest, TheSeedOfTheNoiseThatPlaysIsShownAndKept)
{
    OpenActive("[Settings]\nsignal=pink\nlevel=-20\n");
    Power();
    ASSERT_TRUE(Engine().Active());
    const uint64_t Seed = Engine().Signal().Seed;
    // The seed is shown as a decimal number in a box that cannot be edited.
    EXPECT_EQ(Edit("EditNoiseSeed")->Text(), QString::number(Seed));
    EXPECT_TRUE(Edit("EditNoiseSeed")->isReadOnly());
    // A second Power stops output before the window closes.
    Power();
    Form->close();
    Form.reset();
    // A new window reads the same seed back and shows it again.
    Open();
    EXPECT_EQ(Engine().Signal().Seed, Seed);
    EXPECT_EQ(Edit("EditNoiseSeed")->Text(), QString::number(Seed));
}

}  // namespace
