// Frequency track, edit box, note list, snap and random buttons, and the status title.
#include <QAccessible>

#include "FreqScale.h"
#include "MainFormFixture.h"
#include "Random.h"

namespace {

constexpr double FreqTolerance = 1e-9;  // relative, for frequencies that are not exact decimals

// Every test starts with the window open at 1000 Hz and note index 58 selected in code, so a test
// can check that its control cleared the note by finding the index at -1.
class FrequencyTest : public MainFormFixture {
protected:
    void SetUp() override
    {
        Open();
        // A note selected by code shows that the frequency controls clear it; the frequency stays 1000.
        Combo("TonesBox")->SetItemIndex(58);
    }

    double Frequency() const { return Engine().Frequency(); }
    int TonesIndex() const { return Combo("TonesBox")->ItemIndex(); }
};

// ---- track ----

struct TTrackCase {
    const char* Name;
    // The cases show 3000 positions per tenfold step: 2472 gives 100.02, 5472 gives 1000.2 and
    // 8472 gives 10003, while one step from the start gives 15 × 10^(1/3000) ≈ 15.0115, rounded to
    // 15.012.
    int Position;
    // The edit shows fixed notation with five significant digits, so 15 shows as "15.000" and
    // 10003 shows with no decimals.
    const char* Text;
    double Frequency;
};

class TrackFrequencyTest : public FrequencyTest, public testing::WithParamInterface<TTrackCase> {};

TEST_P(TrackFrequencyTest, SetsFiveSignificantDigitsAndShowsThemFixed)
{
    const TTrackCase& Case = GetParam();
    TTrackBar* Track = this->Track("TrackFrequency");
    Track->SetPosition(Case.Position == 0 ? 1 : 0);  // away first, so that the move is a change
    Track->SetPosition(Case.Position);
    EXPECT_EQ(Edit("EditFrequency")->Text().toStdString(), Case.Text);
    // The tolerance is relative, so at 30000 Hz the engine may differ by 3e-5 and at 15 Hz by
    // 1.5e-8.
    EXPECT_NEAR(Frequency(), Case.Frequency, Case.Frequency * FreqTolerance);
    // Moving the track clears the note that SetUp selected.
    EXPECT_EQ(TonesIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, TrackFrequencyTest,
    testing::Values(TTrackCase{"Start", 0, "15.000", 15}, TTrackCase{"OneStep", 1, "15.012", 15.012},
                    TTrackCase{"Near100", 2472, "100.02", 100.02}, TTrackCase{"Near1000", 5472, "1000.2", 1000.2},
                    TTrackCase{"Near10000", 8472, "10003", 10003}, TTrackCase{"End", 9903, "30000", 30000}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Under a German locale the edit shows "100,02"; the fixture's TearDown resets the default locale
// to C, so later tests see the point again.
TEST_F(FrequencyTest, TrackUsesTheLocaleSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Track("TrackFrequency")->SetPosition(2472);
    EXPECT_EQ(Edit("EditFrequency")->Text(), "100,02");
}

// ---- typing ----

struct TTypeCase {
    const char* Name;
    const char* Typed;
    double Frequency;
    // This is the track position for the applied frequency. 440 gives 5472 − 3000·log10(1000/440)
    // ≈ 4402. 10 lies below the track's 15 Hz start and gives 0, and 100000 lies past its end and
    // gives 9903.
    int Position;
    const char* Shown;  // after leaving the box
};

class EditFrequencyTest : public FrequencyTest, public testing::WithParamInterface<TTypeCase> {};

// Each text is applied as it is typed. 200000 comes down to 100000. Text that does not parse,
// letters or empty, leaves 1000 Hz in place but still clears the note.
TEST_P(EditFrequencyTest, AppliesEachTextAtOnceAndShowsTheEngineValueOnExit)
{
    const TTypeCase& Case = GetParam();
    TEditBox* Box = Edit("EditFrequency");
    Type(Box, Case.Typed);
    // Exact equality holds here because every expected value is an exact decimal.
    EXPECT_EQ(Frequency(), Case.Frequency);
    EXPECT_EQ(Track("TrackFrequency")->Position(), Case.Position);
    EXPECT_EQ(TonesIndex(), -1);
    EXPECT_EQ(Box->Text().toStdString(), Case.Typed);  // the typed text stays while typing
    // Leaving the box replaces the typed text with the engine's value, so "abc" and "" come back
    // as "1000", and "1e3" also shows as "1000".
    Leave(Box);
    EXPECT_EQ(Box->Text().toStdString(), Case.Shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, EditFrequencyTest,
                         testing::Values(TTypeCase{"Plain", "440", 440, 4402, "440"},
                                         TTypeCase{"Exponent", "1e3", 1000, 5472, "1000"},
                                         TTypeCase{"NotANumber", "abc", 1000, 5472, "1000"},
                                         TTypeCase{"Empty", "", 1000, 5472, "1000"},
                                         TTypeCase{"AboveRange", "200000", 100000, 9903, "100000"},
                                         TTypeCase{"BelowTrack", "10", 10, 0, "10"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(FrequencyTest, EveryKeystrokeIsApplied)
{
    TEditBox* Box = Edit("EditFrequency");
    std::vector<double> Seen;
    // Change fires after each key and records the frequency applied at that moment, so typing
    // "440" applies 4, then 44, then 440.
    QObject::connect(Box, &TEditBox::Change, [&] { Seen.push_back(Frequency()); });
    Type(Box, "440");
    EXPECT_EQ(Seen, (std::vector<double>{4, 44, 440}));
    EXPECT_EQ(TonesIndex(), -1);
}

TEST_F(FrequencyTest, TypingUsesTheLocaleSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TEditBox* Box = Edit("EditFrequency");
    Type(Box, "1,5");
    EXPECT_EQ(Frequency(), 1.5);
    // Under the German locale '.' is not the decimal separator, so "2.5" does not parse. The
    // engine keeps 1.5, and leaving the box shows it with a comma.
    Box->SetText("2.5");  // not a number here: the frequency stays
    EXPECT_EQ(Frequency(), 1.5);
    Leave(Box);
    EXPECT_EQ(Box->Text(), "1,5");
}

// ---- notes ----

struct TNoteCase {
    const char* Name;
    const char* Note;
    // The edit shows the note's frequency with more digits than the track's five, as in
    // 16.3515978312874.
    const char* Shown;
    // C0 ≈ 16.35 Hz lies just above the track's 15 Hz start, at 112. B10 ≈ 31608.5 Hz lies past
    // the 30000 Hz end, so the track stops at 9903.
    int Position;
};

class TonesBoxTest : public FrequencyTest, public testing::WithParamInterface<TNoteCase> {};

TEST_P(TonesBoxTest, PickSetsTheExactNoteFrequency)
{
    const TNoteCase& Case = GetParam();
    Pick(Combo("TonesBox"), Case.Note);
    // The expected frequency comes from NoteToFreq at the note's own index in the list, so the
    // check holds whatever index the list gives each note.
    EXPECT_EQ(Frequency(), NoteToFreq(Combo("TonesBox")->findText(Case.Note)));
    EXPECT_EQ(Edit("EditFrequency")->Text().toStdString(), Case.Shown);
    EXPECT_EQ(Track("TrackFrequency")->Position(), Case.Position);
}

INSTANTIATE_TEST_SUITE_P(Notes, TonesBoxTest,
                         testing::Values(TNoteCase{"A4", "A4", "440", 4402},
                                         TNoteCase{"C0", "C0", "16.3515978312874", 112},
                                         TNoteCase{"B10", "B10", "31608.531280392", 9903}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(FrequencyTest, PickingA4SetsExactly440)
{
    Pick(Combo("TonesBox"), "A4");
    // The equality is exact, not within tolerance: picking A4 must give exactly 440.
    EXPECT_EQ(Frequency(), 440);
}

struct TSnapCase {
    const char* Name;
    const char* Typed;
    const char* Note;  // empty: no selection
    double Frequency;
};

class ButtonToneTest : public FrequencyTest, public testing::WithParamInterface<TSnapCase> {};

// 452 and 454 lie on either side of the midpoint between A4 (440) and A#4 (466.16), which is about
// 453 on a linear or a ratio scale. So 452 snaps down and 454 snaps up. 10 and 40000 stay as typed
// with no note selected.
TEST_P(ButtonToneTest, SnapsToTheNearestNoteOrLeavesAFarFrequency)
{
    const TSnapCase& Case = GetParam();
    Type(Edit("EditFrequency"), Case.Typed);
    QTest::mouseClick(Button("ButtonTone"), Qt::LeftButton);
    EXPECT_EQ(Combo("TonesBox")->currentText().toStdString(), Case.Note);
    EXPECT_NEAR(Frequency(), Case.Frequency, Case.Frequency * FreqTolerance);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, ButtonToneTest,
                         testing::Values(TSnapCase{"Below", "452", "A4", 440},
                                         TSnapCase{"Above", "454", "A#4", 466.1637615180899},
                                         TSnapCase{"TooLow", "10", "", 10}, TSnapCase{"TooHigh", "40000", "", 40000}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(FrequencyTest, RandomDrawsFromTheWholeTrackThroughTheSharedGenerator)
{
    TTrackBar* Track = this->Track("TrackFrequency");
    // The seeds include 0 and the largest uint32, where the step's multiplication wraps.
    for (const uint32_t Seed : {0u, 12345u, 0xFFFFFFFFu}) {
        // Reseeding before the expected draw and again before the click makes the button draw from
        // the same generator state. RandomInt(9904) gives one value per track position, 0 to 9903.
        RandomSeed = Seed;
        const int Expected = static_cast<int>(RandomInt(9904));
        RandomSeed = Seed;
        QTest::mouseClick(Button("ButtonRandom"), Qt::LeftButton);
        EXPECT_EQ(Track->Position(), Expected) << Seed;
        // One click must advance the shared seed by exactly one step, Seed × 134775813 + 1 in
        // uint32 arithmetic, which wraps modulo 2^32.
        EXPECT_EQ(RandomSeed, Seed * 134775813u + 1u);
    }
}

// ---- title ----

struct TStatusCase {
    const char* Name;
    double Frequency;
    double Level;
    const char* Title;
};

// StatusTitle is called directly with no window, so this suite derives from plain gtest rather
// than the window fixture.
class StatusTitleTest : public testing::TestWithParam<TStatusCase> {};

// Frequencies show four significant digits, in Hz below 10000 and in kHz from 10000, and the level
// shows one decimal. For example, 12345.6 becomes 12.3456 kHz and shows "12.35". 9999.5 stays in
// Hz yet rounds to "10000". -0.04 shows as "0.0" with no minus sign.
TEST_P(StatusTitleTest, ShowsFourSignificantDigitsAndTheLevel)
{
    const TStatusCase& Case = GetParam();
    EXPECT_EQ(StatusTitle(Case.Frequency, Case.Level, "Varnel", '.').toStdString(), Case.Title);
}

INSTANTIATE_TEST_SUITE_P(Texts, StatusTitleTest,
                         testing::Values(TStatusCase{"Thousand", 1000, -12, "1000 Hz, -12.0 dB - Varnel"},
                                         TStatusCase{"A4", 440, -12, "440.0 Hz, -12.0 dB - Varnel"},
                                         TStatusCase{"Low", 15.012, -12, "15.01 Hz, -12.0 dB - Varnel"},
                                         TStatusCase{"BelowKilo", 9999.5, -12, "10000 Hz, -12.0 dB - Varnel"},
                                         TStatusCase{"Kilo", 10000, -12, "10.00 kHz, -12.0 dB - Varnel"},
                                         TStatusCase{"KiloRounded", 12345.6, -12, "12.35 kHz, -12.0 dB - Varnel"},
                                         TStatusCase{"Top", 100000, -12, "100.0 kHz, -12.0 dB - Varnel"},
                                         TStatusCase{"BelowOne", 0.5, -12, "0.500 Hz, -12.0 dB - Varnel"},
                                         TStatusCase{"Combined", 1000, -8.49022499567306, "1000 Hz, -8.5 dB - Varnel"},
                                         TStatusCase{"Silent", 1000, -0.04, "1000 Hz, 0.0 dB - Varnel"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(StatusTitleLocaleTest, KeepsPercentSignsOfTheCaption)
{
    // The ',' separator changes both numbers, and the "%1" in the caption passes through as
    // literal text.
    EXPECT_EQ(StatusTitle(440, -12, "%1 Tone", ',').toStdString(), "440,0 Hz, -12,0 dB - %1 Tone");
}

class TitleTest : public MainFormFixture {};

TEST_F(TitleTest, ShowsTheToneOnlyWhileOutputRuns)
{
    // One stereo device gives Power something to open, so output can start.
    UseDevices({StereoDevice()});
    Open();
    Power();
    ASSERT_TRUE(Engine().Active());
    EXPECT_EQ(Form->Caption(), "1000 Hz, -12.0 dB - Varnel");
    // The application's title follows the window caption.
    EXPECT_EQ(ApplicationTitle(), Form->Caption());
    Type(Edit("EditFrequency"), "12345.6");
    EXPECT_EQ(Form->Caption(), "12.35 kHz, -12.0 dB - Varnel");
    Type(Edit("EditLevel0"), "-6");
    // The other channel stays at -12 dB, so the title shows the combined level. The amplitudes
    // 2^(-6/6) = 0.5 and 2^(-12/6) = 0.25 average to 0.375, and 6·log2(0.375) ≈ −8.49, shown as
    // "-8.5".
    EXPECT_EQ(Form->Caption(), "12.35 kHz, -8.5 dB - Varnel");
    Power();
    // Once output stops, both titles drop back to the bare caption.
    EXPECT_EQ(Form->Caption(), "Varnel");
    EXPECT_EQ(ApplicationTitle(), "Varnel");
}

}  // namespace

namespace {

// At or above half the mode's rate the tone plays at its alias; the mode label says what is heard, in words that a
// screen reader reads as well, and stops saying it once the mode carries the frequency.
class AliasTest : public MainFormFixture {
protected:
    void SetUp() override
    {
        // There are two simulated devices with one mode each, and the window opens on the 44.1 kHz
        // one, as the first assertion requires.
        UseDevices({{"Sim 44k1", 0, {{16, 44100, 2}}}, {"Sim 96k", 0, {{24, 96000, 2}}}});
        WriteIni("[Setup]\nmodes=24/96; 16/44.1\n");
        Open();
    }

    QString ModeLabel() const { return Label("LabelPCMParams")->Caption(); }
    // ReadOut is the label's accessible name. The test expects it to equal the caption, so a
    // screen reader hears the alias line too.
    QString ReadOut() const
    {
        return QAccessible::queryAccessibleInterface(Label("LabelPCMParams"))->text(QAccessible::Name);
    }
};

TEST_F(AliasTest, IsToldBesideTheModeAndOnlyThere)
{
    ASSERT_EQ(ModeLabel(), "16-bit, 44.1 kHz, stereo");
    Track("TrackFrequency")->SetPosition(Track("TrackFrequency")->Max());  // 30 kHz
    // 30000 Hz at a 44100 Hz rate is heard at 44100 − 30000 = 14100 Hz.
    EXPECT_EQ(ModeLabel(), "16-bit, 44.1 kHz, stereo\nheard at 14100 Hz");
    EXPECT_EQ(ReadOut(), ModeLabel());
    EXPECT_EQ(Engine().Frequency(), 30000) << "told, not prevented";
    Power();
    ASSERT_TRUE(Engine().Active());
    EXPECT_EQ(ModeLabel(), "16-bit, 44.1 kHz, stereo\nheard at 14100 Hz");
    Type(Edit("EditFrequency"), "20000");
    // 20000 Hz lies below half of 44100, which is 22050, so the alias line goes away.
    EXPECT_EQ(ModeLabel(), "16-bit, 44.1 kHz, stereo");
    Power();

    Pick(Combo("DevicesBox"), "Sim 96k");
    EXPECT_EQ(ModeLabel(), "24-bit, 96 kHz, stereo");
    Type(Edit("EditFrequency"), "100000");
    // 100000 Hz at a 96000 Hz rate is heard at 100000 − 96000 = 4000 Hz.
    EXPECT_EQ(ModeLabel(), "24-bit, 96 kHz, stereo\nheard at 4000 Hz");
    Pick(Combo("TonesBox"), "B10");
    // B10 ≈ 31608.5 Hz lies below half of 96000, so the label loses its alias line.
    EXPECT_EQ(ModeLabel(), "24-bit, 96 kHz, stereo");
}

TEST_F(AliasTest, AReasonForNoModeStaysThroughAFrequencyChange)
{
    // Every open fails until this is turned off, so Power leaves no mode and the label shows the
    // reason instead.
    Driver->FailOpen(true);
    Power();
    ASSERT_EQ(ModeLabel(), "Device did not open.");
    Type(Edit("EditFrequency"), "30000");
    // The reason stays, although 30000 Hz would alias at the 44.1 kHz mode.
    EXPECT_EQ(ModeLabel(), "Device did not open.");
    Driver->FailOpen(false);
    Power();
    // Once the device opens, the label shows the mode with the alias of the frequency typed while
    // it was closed.
    EXPECT_EQ(ModeLabel(), "16-bit, 44.1 kHz, stereo\nheard at 14100 Hz");
}

}  // namespace
