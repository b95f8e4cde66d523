// The alias a mode makes of a frequency at or above half its rate, and the words that tell it.
#include "HeardFrequency.h"
#include "FreqScale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Absolute slack for comparing aliases, which are worked out in floating point, as in the note
// case where the frequency itself is computed.
constexpr double Tolerance = 1e-6;  // Hz

struct TAliasCase {
    // Also serves as the gtest test name, so it must be unique within the table and use only
    // letters, digits and underscores.
    const char* Name;
    double Frequency;
    uint32_t Rate;
    // Expected alias, or std::nullopt where the frequency lies below half the rate and nothing
    // folds back.
    std::optional<double> Alias;
    const char* Heard;  // the window's words, for an alias
};

// Lets gtest show just the case name when a case fails, instead of the raw fields.
void PrintTo(const TAliasCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The expected aliases fit the frequency taken modulo the rate and then reflected about half the
// rate. For example, 30000 at 44100 gives 44100 - 30000 = 14100, and 100000 at 44100 gives 100000
// - 2 * 44100 = 11800. Half the rate already counts as aliased and stays where it is, while the
// rate itself folds to 0.
const TAliasCase AliasCases[] = {
    {"SliderTopAt44k1", 30000, 44100, 14100, "heard at 14100 Hz"},
    {"BoxTopAt96k", 100000, 96000, 4000, "heard at 4000 Hz"},
    {"NoteB10At48k", NoteToFreq(NoteCount - 1), 48000, 48000 - NoteToFreq(NoteCount - 1), "heard at 16391 Hz"},
    {"HalfTheRateItself", 22050, 44100, 22050, "heard at 22050 Hz"},
    {"TheRateIsHeardAsNothing", 48000, 48000, 0, "heard at 0 Hz"},
    {"PastTwiceTheRate", 100000, 44100, 11800, "heard at 11800 Hz"},
    {"JustBelowHalf", 22049.99, 44100, std::nullopt, ""},
    {"TwentyKAt96k", 20000, 96000, std::nullopt, ""},
    {"SliderTopAt96k", 30000, 96000, std::nullopt, ""},
};

class AliasTest : public testing::TestWithParam<TAliasCase> {};

TEST_P(AliasTest, FoldsBackFromHalfTheRate)
{
    const std::optional<double> Alias = AliasFrequency(GetParam().Frequency, GetParam().Rate);
    // ASSERT stops the test on a mismatch, so an empty alias is never dereferenced below.
    ASSERT_EQ(Alias.has_value(), GetParam().Alias.has_value());
    if (!Alias)
        return;
    EXPECT_NEAR(*Alias, *GetParam().Alias, Tolerance);
    EXPECT_EQ(HeardAtText(*Alias, '.'), GetParam().Heard);
}

INSTANTIATE_TEST_SUITE_P(Cases, AliasTest, testing::ValuesIn(AliasCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(AliasNote, NamesTheFrequencyTheModeAndWhatIsHeard)
{
    // The mode is written as bits/kHz, with " m" only for one channel, as the next note shows;
    // there 22050 - 12345.6 = 9704.4 Hz is what is heard.
    EXPECT_EQ(AliasNote(30000, {16, 44100, 2}), "30000 Hz is at or above half the rate of 16/44.1; heard at 14100 Hz");
    EXPECT_EQ(AliasNote(12345.6, {24, 22050, 1}), "12345.6 Hz is at or above half the rate of 24/22.05 m; heard at "
                                                  "9704.4 Hz");
    // Below half the rate there is no alias, so the note is empty.
    EXPECT_EQ(AliasNote(20000, {24, 96000, 2}), "");
    // The heard value is rounded to at most one decimal and uses the separator passed in.
    EXPECT_EQ(HeardAtText(1234.5678, ','), "heard at 1234,6 Hz");
}

}  // namespace
