// The mode-list text: modes read and printed, the separator, the length limit.
#include <gtest/gtest.h>

#include <string>

#include "ModeList.h"

namespace {

// TPCMFormat is built as {bits, rate in Hz, channels}; these helpers fix the channel count at 2 or
// 1.
constexpr TPCMFormat Stereo(int32_t Bits, int32_t Rate) { return {Bits, Rate, 2}; }
constexpr TPCMFormat Mono(int32_t Bits, int32_t Rate) { return {Bits, Rate, 1}; }

struct TParseCase {
    const char* Name;
    std::string Text;
    // Decimal separator for the kHz part. The other mark is not accepted in its place, so
    // "16/44.1" reads nothing under ','.
    char Separator;
    // Only the entries that parse, in text order. A bad entry drops itself and the rest still
    // read, as BitsNotAWidth keeps 16/48 alone.
    TPCMFormats Expected;
};

// The cases accept 8, 16, 24 and 32 bits and reject 4, 12, 40 and -16. Bits may be hex after $, 0x
// or X; 4294967312 is 2^32 + 16 and is rejected, not read as 16. kHz is rounded to whole Hz, half
// to even, and must land strictly between 1000 and 1000000: 1.0004 gives 1000 and 999.9996 gives
// 1000000, both dropped, while 1.0006 gives 1001. Each number field holds at most 15 characters.
// After the rate, "m" or "mono" mean one channel, any other word two, and the word takes the rest
// of the entry.
const TParseCase ParseCases[] = {
    {"Default",
     "24/96; 16/48; 16/44.1; 16/48 m",
     '.',
     {Stereo(24, 96000), Stereo(16, 48000), Stereo(16, 44100), Mono(16, 48000)}},
    {"Empty", "", '.', {}},
    {"NoSlash", "16 48; 24;;", '.', {}},
    {"EightBitAt11k", "8/11.025", '.', {Stereo(8, 11025)}},
    {"ThirtyTwoBitAt192k", "32/192", '.', {Stereo(32, 192000)}},
    {"BitsNotAWidth", "12/48; 4/48; 40/48; -16/48; 16/48", '.', {Stereo(16, 48000)}},
    {"KHzOutOfRange", "16/1; 16/0.5; 16/1000; 16/1e3; 24/96", '.', {Stereo(24, 96000)}},
    {"RateJustAbove1kHz", "16/1.001", '.', {Stereo(16, 1001)}},
    {"RateRoundingOntoALimit", "16/1.0004; 16/999.9996; 16/1.0006", '.', {Stereo(16, 1001)}},
    {"RateHalfRoundsToEven", "16/1.0625", '.', {Stereo(16, 1062)}},
    {"RateWithExponent", "16/4.41e1", '.', {Stereo(16, 44100)}},
    {"MonoMarkGlued", "16/48m", '.', {}},
    {"MonoMark", "16/48 m", '.', {Mono(16, 48000)}},
    {"MonoWord", "16/48  mono", '.', {Mono(16, 48000)}},
    {"UpperCaseMarkIsStereo", "16/48 M", '.', {Stereo(16, 48000)}},
    {"OtherMarkIsStereo", "16/48 x", '.', {Stereo(16, 48000)}},
    {"MarkSwallowsNextBits", "16/48 m 24/96", '.', {Mono(16, 48000)}},
    {"SpaceEndsEntry", "16/48 24/96", '.', {Stereo(16, 48000), Stereo(24, 96000)}},
    {"SpaceBeforeKHz", "16/ 48", '.', {}},
    {"SpaceAfterBits", "16 /48", '.', {}},
    {"LeadingSpaces", "   16/48", '.', {Stereo(16, 48000)}},
    {"HexDollar", "$10/48", '.', {Stereo(16, 48000)}},
    {"HexPrefixes", "0x18/48; X20/48; -$10/48", '.', {Stereo(24, 48000), Stereo(32, 48000)}},
    {"BitsBeyond32BitsDoNotWrap", "4294967312/48; $100000010/48", '.', {}},
    {"BitsField15Chars", std::string(13, ' ') + "16/48", '.', {Stereo(16, 48000)}},
    {"BitsField16Chars", std::string(14, ' ') + "16/48", '.', {}},
    {"KHzField15Chars", "16/44.1" + std::string(11, '0'), '.', {Stereo(16, 44100)}},
    {"KHzField16Chars", "16/44.1" + std::string(12, '0'), '.', {}},
    {"TwoSeparators", "16/4.4.1", '.', {}},
    {"CommaSeparator", "16/44,1; 16/48 m", ',', {Stereo(16, 44100), Mono(16, 48000)}},
    {"PointUnderCommaSeparator", "16/44.1", ',', {}},
};

class ParseModeList : public testing::TestWithParam<TParseCase> {};

TEST_P(ParseModeList, GivesModesAndReadsItsOwnPrintBack)
{
    const TParseCase& Case = GetParam();
    const TPCMFormats Parsed = StrToPCMFormats(Case.Text, Case.Separator);
    EXPECT_EQ(Parsed, Case.Expected);
    // Reading the printed list back must give the same list, so the printer may only emit text the
    // parser takes under the same separator.
    EXPECT_EQ(StrToPCMFormats(PCMFormatsToStr(Parsed, Case.Separator), Case.Separator), Parsed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseModeList, testing::ValuesIn(ParseCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TPrintCase {
    const char* Name;
    TPCMFormats Formats;
    char Separator;
    std::string Expected;
};

// Rates are printed in kHz with no trailing zeros, 22050 as 22.05. Only a channel count of exactly
// 1 gets " m", so 3 and 0 print as plain entries.
const TPrintCase PrintCases[] = {
    {"Default",
     {Stereo(24, 96000), Stereo(16, 48000), Stereo(16, 44100), Mono(16, 48000)},
     '.',
     "24/96; 16/48; 16/44.1; 16/48 m"},
    {"Empty", {}, '.', ""},
    {"ThousandthsOfKHz", {Stereo(8, 11025), Stereo(16, 22050), Stereo(16, 1001)}, '.', "8/11.025; 16/22.05; 16/1.001"},
    {"CommaSeparator", {Mono(16, 44100)}, ',', "16/44,1 m"},
    {"OnlyOneChannelIsMarked", {{16, 48000, 3}, {16, 48000, 0}}, '.', "16/48; 16/48"},
};

class PrintModeList : public testing::TestWithParam<TPrintCase> {};

TEST_P(PrintModeList, WritesEntries)
{
    EXPECT_EQ(PCMFormatsToStr(GetParam().Formats, GetParam().Separator), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintModeList, testing::ValuesIn(PrintCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// 145 entries filling exactly 1015 characters: "16/48" 144 times and one "16/44.1", joined by "; ".
TPCMFormats ListOf1015Characters()
{
    // Writing "16/48" 144 times takes 720 characters, "16/44.1" adds 7, and the 144 "; " joints
    // add 288, giving 1015.
    TPCMFormats Formats(144, Stereo(16, 48000));
    Formats.push_back(Stereo(16, 44100));
    return Formats;
}

TEST(PrintModeListLimit, EntryEndingOnTheLimitIsKept)
{
    TPCMFormats Formats = ListOf1015Characters();
    Formats.push_back(Mono(16, 48000));  // "; 16/48 m" ends on character 1024
    const std::string Text = PCMFormatsToStr(Formats, '.');
    // The limit is inclusive: 1015 + 9 = 1024 still fits.
    EXPECT_EQ(Text.size(), 1024u);
    EXPECT_EQ(StrToPCMFormats(Text, '.'), Formats);
}

// Cut at 1024 characters, "; 16/44.1 m" would lose its mark and read back as a stereo mode.
TEST(PrintModeListLimit, EntryPassingTheLimitIsLeftOutWhole)
{
    TPCMFormats Formats = ListOf1015Characters();
    Formats.push_back(Mono(16, 44100));
    Formats.push_back(Stereo(8, 11025));
    // "; 16/44.1 m" is 11 characters and would end at 1026, and "; 8/11.025" is 10 and would end
    // at 1025, so neither fits.
    const std::string Text = PCMFormatsToStr(Formats, '.');
    EXPECT_EQ(Text.size(), 1015u);
    // The read-back list equals the first 145 entries, so no part of a left-out entry was written.
    EXPECT_EQ(StrToPCMFormats(Text, '.'), ListOf1015Characters());
}

}  // namespace
