// Frequency scale: track positions, five-digit snapping, significant digits, notes and tick marks.
#include "FreqScale.h"
#include "NumText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

// The track runs from 15 Hz at position 0 to 30000 Hz here, about 3000 positions per decade: the
// cases below put 100.02 Hz at 2472, 1000.2 at 5472 and 10003 at 8472.
constexpr int32_t TrackMax = 9903;
// FreqToPos and FracDigits return this for a zero, negative or NaN input.
constexpr int32_t NoPosition = -2147483647;

// Names each instance by its case's Name, so a failing case is reported by that name.
template <typename TCase>
std::string CaseName(const testing::TestParamInfo<TCase>& Info)
{
    return Info.param.Name;
}

// What the frequency box shows after a track move: five significant digits in the fixed form.
std::string SnappedTrackText(int32_t Pos)
{
    const double Freq = PosToFreq(Pos, TrackMax);
    // Position 1 gives about 15.0115 Hz; its fifth significant digit is at power -3, so it rounds
    // to 15.012 and prints with three decimals as "15.012".
    const int32_t Power = FracDigits(5, Freq);
    // At or above 10000 Hz the power is 0 or more, so no decimals are shown.
    return FormatFixed(RoundToPower(Freq, Power), std::max(0, -Power), '.');
}

struct TTrackCase {
    std::string Name;
    int32_t Pos;
    std::string Text;
};

void PrintTo(const TTrackCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TTrackCase TrackCases[] = {
    {"Bottom", 0, "15.000"},      {"FirstStep", 1, "15.012"},     {"Hundred", 2472, "100.02"},
    {"Thousand", 5472, "1000.2"}, {"TenThousand", 8472, "10003"}, {"Top", 9903, "30000"},
};

class TrackSnapTest : public testing::TestWithParam<TTrackCase> {};

TEST_P(TrackSnapTest, ShowsFiveSignificantDigits) { EXPECT_EQ(SnappedTrackText(GetParam().Pos), GetParam().Text); }

INSTANTIATE_TEST_SUITE_P(FreqScale, TrackSnapTest, testing::ValuesIn(TrackCases), CaseName<TTrackCase>);

TEST(FreqScale, TrackEndsAreFifteenHertzAndThirtyKilohertz)
{
    constexpr double Tolerance = 1e-9;  // Hz
    EXPECT_EQ(PosToFreq(0, TrackMax), 15.0);
    // The top lands a hair above 30000 Hz; snapping rounds that back to "30000".
    EXPECT_NEAR(PosToFreq(TrackMax, TrackMax), 30000.0003, 1e-4);
    EXPECT_NEAR(PosToFreq(TrackMax / 3, TrackMax), 15 * std::pow(10.0, 3.30103 / 3), Tolerance);
}

TEST(FreqScale, EveryPositionMapsBackToItself)
{
    // All 9904 positions must survive the round trip, or a track move would shift the slider by
    // itself.
    for (int32_t Pos = 0; Pos <= TrackMax; ++Pos)
        ASSERT_EQ(FreqToPos(PosToFreq(Pos, TrackMax), TrackMax), Pos);
}

TEST(FreqScale, FrequencyToPosition)
{
    EXPECT_EQ(FreqToPos(440, TrackMax), 4402);
    EXPECT_EQ(FreqToPos(15, TrackMax), 0);
    EXPECT_EQ(FreqToPos(30000, TrackMax), TrackMax);
    // Each further decade adds about 3000 positions: 10003 Hz sits at 8472, so 100000 Hz gives
    // 11472.
    EXPECT_EQ(FreqToPos(100000, TrackMax), 11472);  // beyond the track; the track clamps it
    EXPECT_EQ(FreqToPos(1, TrackMax), -3528);
    EXPECT_EQ(FreqToPos(0, TrackMax), NoPosition);
    EXPECT_EQ(FreqToPos(-5, TrackMax), NoPosition);
    EXPECT_EQ(FreqToPos(std::nan(""), TrackMax), NoPosition);
    // Even the largest double gives a large positive position rather than NoPosition.
    EXPECT_GT(FreqToPos(std::numeric_limits<double>::max(), TrackMax), 900000);
}

TEST(FreqScale, FracDigitsGivesThePowerOfTheLastDigit)
{
    // The results are the leading digit's power minus the digits wanted less one: 15.0115 leads at
    // power 1, so with five digits 1 - 4 = -3.
    EXPECT_EQ(FracDigits(5, 15.0115), -3);
    EXPECT_EQ(FracDigits(5, 30000.0003), 0);
    EXPECT_EQ(FracDigits(4, 1000), 0);
    EXPECT_EQ(FracDigits(4, 10), -2);
    EXPECT_EQ(FracDigits(4, -123), -1);
    EXPECT_EQ(FracDigits(4, 0.5), -3);  // truncation toward zero keeps values below 1 at power 0
    EXPECT_EQ(FracDigits(4, 0.05), -4);
    EXPECT_EQ(FracDigits(4, 0), NoPosition);
}

TEST(FreqScale, RoundToPowerHalvesToEven)
{
    constexpr double Tolerance = 1e-12;  // Hz
    EXPECT_NEAR(RoundToPower(15.0115, -3), 15.012, Tolerance);
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4; at power 1, 12345 is 1234.5 tens
    // and goes to 12340, while 12355 goes to 12360.
    EXPECT_EQ(RoundToPower(2.5, 0), 2.0);
    EXPECT_EQ(RoundToPower(3.5, 0), 4.0);
    EXPECT_EQ(RoundToPower(12345, 1), 12340.0);
    EXPECT_EQ(RoundToPower(12355, 1), 12360.0);
    EXPECT_EQ(RoundToPower(30000.0003, 0), 30000.0);
}

// The title's frequency: four significant digits, fewer decimals below 1 because of the truncation.
struct TTitleCase {
    std::string Name;
    // From 9999.5 Hz, four digits leave no decimals and the text already reads "10000".
    double Shown;  // Hz, or kHz from 10000 Hz on
    std::string Text;
};

void PrintTo(const TTitleCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TTitleCase TitleCases[] = {
    {"FifteenHertz", 15.012, "15.01"},    {"BelowKilohertzSwitch", 9999.5, "10000"},
    {"TenKilohertz", 10.0, "10.00"},      {"TwelveKilohertz", 12.3456, "12.35"},
    {"HundredKilohertz", 100.0, "100.0"}, {"HalfHertz", 0.5, "0.500"},
    {"Thousand", 1000, "1000"},           {"A4", 440, "440.0"},
};

class TitleTextTest : public testing::TestWithParam<TTitleCase> {};

TEST_P(TitleTextTest, ShowsFourSignificantDigits)
{
    const double Shown = GetParam().Shown;
    // 12.3456 kHz leads at power 1, so four digits give power -2, two decimals and "12.35".
    EXPECT_EQ(FormatFixed(Shown, std::max(0, -FracDigits(4, Shown)), '.'), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(FreqScale, TitleTextTest, testing::ValuesIn(TitleCases), CaseName<TTitleCase>);

TEST(Notes, FrequenciesOfTheList)
{
    EXPECT_EQ(NoteToFreq(NoteA4), 440.0);
    EXPECT_EQ(NoteToFreq(NoteA4 + 12), 880.0);
    // Forty-eight notes are four octaves, each halving the frequency: 440 / 16 = 27.5.
    EXPECT_EQ(NoteToFreq(NoteA4 - 48), 27.5);
    EXPECT_EQ(FormatGeneral(NoteToFreq(0), '.'), "16.3515978312874");
    EXPECT_EQ(FormatGeneral(NoteToFreq(NoteCount - 1), '.'), "31608.531280392");
    EXPECT_EQ(FreqToPos(NoteToFreq(NoteA4), TrackMax), 4402);
    // The lowest note, near 16.35 Hz, lies just inside the track's 15 Hz bottom; the highest lies
    // beyond its top.
    EXPECT_EQ(FreqToPos(NoteToFreq(0), TrackMax), 112);
    EXPECT_GT(FreqToPos(NoteToFreq(NoteCount - 1), TrackMax), TrackMax);
}

TEST(Notes, EveryNoteIsItsOwnNearest)
{
    for (int32_t Index = 0; Index < NoteCount; ++Index)
        ASSERT_EQ(FreqToNote(NoteToFreq(Index)), Index);
}

TEST(Notes, NearestNote)
{
    EXPECT_EQ(FreqToNote(452), NoteA4);
    EXPECT_EQ(FreqToNote(454), NoteA4 + 1);
    // a quarter tone beyond C0 and B10 falls off the list
    EXPECT_EQ(FreqToNote(15.88), -1);
    EXPECT_EQ(FreqToNote(15.90), 0);
    // Past the ends the result is not clamped: -1 below the list and NoteCount above it, so
    // callers must check the range.
    EXPECT_EQ(FreqToNote(32534), NoteCount - 1);
    EXPECT_EQ(FreqToNote(32536), NoteCount);
    EXPECT_LT(FreqToNote(10), 0);
    EXPECT_GE(FreqToNote(40000), NoteCount);
    EXPECT_LT(FreqToNote(0), 0);
}

TEST(Notes, NamesOfTheList)
{
    const char* const Octave4[] = {"C4", "C#4", "D4", "D#4", "E4", "F4", "F#4", "G4", "G#4", "A4", "A#4", "B4"};
    // Twelve names to an octave starting at C0, so index 48 is C4 and index 120 is C10.
    for (int32_t Step = 0; Step < 12; ++Step)
        EXPECT_EQ(NoteName(48 + Step), Octave4[Step]);
    EXPECT_EQ(NoteName(0), "C0");
    EXPECT_EQ(NoteName(1), "C#0");
    EXPECT_EQ(NoteName(120), "C10");
    EXPECT_EQ(NoteName(NoteCount - 1), "B10");
    std::set<std::string> Names;
    for (int32_t Index = 0; Index < NoteCount; ++Index)
        Names.insert(NoteName(Index));
    // No two notes share a name.
    EXPECT_EQ(Names.size(), static_cast<size_t>(NoteCount));
}

TEST(FreqScale, TickMarksAt20To20000Hertz)
{
    // Ticks at 20 to 100 Hz, 200 to 1000 Hz and so on up to 20000 Hz: 20 Hz is 3000 ·
    // log10(20/15), about 374.8, so position 375.
    const std::vector<int32_t> Expected = {375,  903,  1278, 1569, 1806, 2007, 2181, 2334, 2472, 3375,
                                           3903, 4278, 4569, 4806, 5007, 5181, 5334, 5472, 6375, 6903,
                                           7278, 7569, 7806, 8007, 8181, 8334, 8472, 9375};
    EXPECT_EQ(FrequencyTicks(TrackMax), Expected);
}

}  // namespace
