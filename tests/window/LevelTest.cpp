// Level tracks and edits, the Linked box, the phase-difference track and the refresh from the engine.
#include <numbers>

#include "MainFormFixture.h"

namespace {

// This is an absolute tolerance, because the values come from a degree-to-radian conversion.
constexpr double PhaseTolerance = 1e-12;  // rad

class LevelTest : public MainFormFixture {
protected:
    void SetUp() override { Open(); }

    double Level0() const { return Engine().Level0(); }
    double Level1() const { return Engine().Level1(); }
};

// Linking sets both channels to the level of the mean amplitude. -6 dB and -12 dB give 2^(L/6) =
// 0.5 and 0.25, their mean is 0.375, and 6·log2(0.375) = −8.49022…, which both edits show at full
// precision.
TEST_F(LevelTest, LinkingSetsBothChannelsToTheCombinedLevel)
{
    Type(Edit("EditLevel0"), "-6");
    ASSERT_EQ(Level0(), -6);
    Linked()->SetChecked(true);
    EXPECT_EQ(Edit("EditLevel0")->Text(), "-8.49022499567306");
    EXPECT_EQ(Edit("EditLevel1")->Text(), "-8.49022499567306");
    // Tracks run two positions per dB from 0 dB, so −8.49 dB becomes 16.98, rounded to 17.
    EXPECT_EQ(Track("TrackLevel0")->Position(), 17);
    EXPECT_EQ(Track("TrackLevel1")->Position(), 17);
    EXPECT_EQ(Level0(), Level1());
}

TEST_F(LevelTest, UnlinkingChangesNoLevel)
{
    Type(Edit("EditLevel0"), "-6");
    Linked()->SetChecked(true);
    const double Combined = Level0();
    Linked()->SetChecked(false);
    EXPECT_EQ(Level0(), Combined);
    EXPECT_EQ(Level1(), Combined);
}

TEST_F(LevelTest, UnlinkedTrackMovesItsOwnChannelAndRewritesBothEdits)
{
    Type(Edit("EditLevel0"), "-12.00");  // same level, other text
    // Position 13 is -6.5 dB.
    Track("TrackLevel1")->SetPosition(13);
    EXPECT_EQ(Level1(), -6.5);
    EXPECT_EQ(Level0(), -12);
    EXPECT_EQ(Edit("EditLevel1")->Text(), "-6.5");
    // Moving a track rewrites both edits from the engine's levels, so the typed "-12.00" becomes
    // "-12.0".
    EXPECT_EQ(Edit("EditLevel0")->Text(), "-12.0");
    EXPECT_EQ(Track("TrackLevel0")->Position(), 24);
}

TEST_F(LevelTest, LinkedTrackMovesTheOtherTrackToo)
{
    Linked()->SetChecked(true);
    Track("TrackLevel0")->SetPosition(50);
    EXPECT_EQ(Level0(), -25);
    EXPECT_EQ(Level1(), -25);
    EXPECT_EQ(Track("TrackLevel1")->Position(), 50);
    EXPECT_EQ(Edit("EditLevel1")->Text(), "-25.0");
}

// Only the other edit is rewritten; the typed box keeps "-20" while both tracks move to 40.
TEST_F(LevelTest, LinkedTypingRewritesOnlyTheOtherEdit)
{
    Linked()->SetChecked(true);
    Type(Edit("EditLevel0"), "-20");
    EXPECT_EQ(Level0(), -20);
    EXPECT_EQ(Level1(), -20);
    EXPECT_EQ(Edit("EditLevel1")->Text(), "-20.0");
    EXPECT_EQ(Edit("EditLevel0")->Text(), "-20");
    EXPECT_EQ(Track("TrackLevel0")->Position(), 40);
    EXPECT_EQ(Track("TrackLevel1")->Position(), 40);
}

struct TLevelCase {
    const char* Name;
    const char* Typed;
    double Level;
    int Position;
    const char* Shown;  // after leaving the box
};

class EditLevelTest : public LevelTest, public testing::WithParamInterface<TLevelCase> {};

// Only zero or negative numbers are applied, and anything else leaves -12 dB. -150 is applied as
// -114 dB, while the track stops at its end, 200.
TEST_P(EditLevelTest, AppliesZeroAndNegativeLevelsAndIgnoresTheRest)
{
    const TLevelCase& Case = GetParam();
    TEditBox* Box = Edit("EditLevel1");
    Type(Box, Case.Typed);
    EXPECT_EQ(Level1(), Case.Level);
    EXPECT_EQ(Level0(), -12);
    EXPECT_EQ(Track("TrackLevel1")->Position(), Case.Position);
    EXPECT_EQ(Box->Text().toStdString(), Case.Typed);
    Leave(Box);
    // Leaving the box shows the engine's level with at least one decimal: "-6" becomes "-6.0",
    // while "-6.25" stays as typed.
    EXPECT_EQ(Box->Text().toStdString(), Case.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EditLevelTest,
    testing::Values(TLevelCase{"Quarter", "-6.25", -6.25, 12, "-6.25"},  // 12.5 to even
                    TLevelCase{"Half", "-6.5", -6.5, 13, "-6.5"}, TLevelCase{"Whole", "-6", -6, 12, "-6.0"},
                    TLevelCase{"Positive", "3", -12, 24, "-12.0"}, TLevelCase{"NotANumber", "x", -12, 24, "-12.0"},
                    TLevelCase{"Zero", "0", 0, 0, "0.0"}, TLevelCase{"BelowFloor", "-150", -114, 200, "-114.0"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(LevelTest, LevelTextsUseTheLocaleSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TEditBox* Box = Edit("EditLevel0");
    Type(Box, "-6,5");
    EXPECT_EQ(Level0(), -6.5);
    Box->SetText("-7.5");  // not a number here: ignored
    EXPECT_EQ(Level0(), -6.5);
    Leave(Box);
    EXPECT_EQ(Box->Text(), "-6,5");
}

TEST_F(LevelTest, PhaseTrackSetsRadiansAndShowsDegrees)
{
    // The track works in degrees and the engine in radians, so -90 becomes −π/2 and the label
    // shows "-90°".
    Track("TrackPhaseDif")->SetPosition(-90);
    EXPECT_NEAR(Engine().PhaseDif(), -std::numbers::pi / 2, PhaseTolerance);
    EXPECT_EQ(Label("LabelPhaseDif")->Caption(), "-90°");
    Track("TrackPhaseDif")->SetPosition(400);  // clamped by the track
    EXPECT_NEAR(Engine().PhaseDif(), std::numbers::pi, PhaseTolerance);
    EXPECT_EQ(Label("LabelPhaseDif")->Caption(), "180°");
}

// A4 is picked first, so the test can check that phase and level changes keep both the note and
// the caption.
TEST_F(LevelTest, PhaseChangesLeaveTheTitleAndTheNoteAlone)
{
    Pick(Combo("TonesBox"), "A4");
    const QString Title = Form->Caption();
    Track("TrackPhaseDif")->SetPosition(30);
    Type(Edit("EditLevel0"), "-3");
    EXPECT_EQ(Combo("TonesBox")->currentText(), "A4");
    EXPECT_EQ(Form->Caption(), Title);
}

class StoredPhaseTest : public MainFormFixture {};

TEST_F(StoredPhaseTest, StoredRadiansShowAsWholeDegrees)
{
    // The stored 1 rad is about 57.3°, which shows as the whole-degree position and caption 57.
    WriteIni("[Settings]\npha_d=1\n");
    Open();
    EXPECT_EQ(Track("TrackPhaseDif")->Position(), 57);
    EXPECT_EQ(Label("LabelPhaseDif")->Caption(), "57°");
    EXPECT_EQ(Engine().PhaseDif(), 1);  // showing it changes nothing
}

}  // namespace
