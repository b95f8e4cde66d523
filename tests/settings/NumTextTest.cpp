// Number texts: the general, fixed and file forms, and the window and file parsers.
#include "NumText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Returns each case's Name as its gtest name, so Names within one table must be unique and use
// only letters, digits and underscores.
template <typename TCase>
std::string CaseName(const testing::TestParamInfo<TCase>& Info)
{
    return Info.param.Name;
}

// ---- formatting -------------------------------------------------------------------------------------------

enum class TForm { General, Fixed, File };

struct TFormatCase {
    std::string Name;
    // Picks the formatter. Decimals is read only for Fixed, and the File form takes no separator
    // at all.
    TForm Form;
    double Value;
    std::string Expected;
    // Digits after the separator for Fixed; with 0 no separator is written, as FixedNoSeparator
    // shows.
    int Decimals = 0;
    char Separator = '.';
};

// Lets gtest name the failing case instead of printing every field.
void PrintTo(const TFormatCase& Case, std::ostream* Out) { *Out << Case.Name; }

// 1.942612729942925 is stored as 1.94261272994292499838...: below the half exactly, at the half when judged
// on 18 significant digits, so it must round up.
const double JudgedOn18Digits = 1.942612729942925;

const TFormatCase FormatCases[] = {
    {"General440", TForm::General, 440, "440"},
    {"GeneralDecimals", TForm::General, 1234.5, "1234.5"},
    {"GeneralCommaSeparator", TForm::General, 1234.5, "1234,5", 0, ','},
    {"GeneralZero", TForm::General, 0, "0"},
    {"GeneralNegativeZero", TForm::General, -0.0, "0"},
    {"GeneralLowestPlainExponent", TForm::General, 0.0001, "0.0001"},
    {"GeneralPlainSmall", TForm::General, 0.00012345, "0.00012345"},
    {"GeneralScientificSmall", TForm::General, 0.00001, "1E-005"},
    {"GeneralScientificDecimals", TForm::General, -1.5e-7, "-1,5E-007", 0, ','},
    {"GeneralLongestPlain", TForm::General, 999999999999999, "999999999999999"},
    {"GeneralScientificLarge", TForm::General, 1e15, "1E015"},
    {"GeneralCarryIntoScientific", TForm::General, 999999999999999.875, "1E015"},
    {"GeneralScientific20", TForm::General, 1e20, "1E020"},
    {"GeneralThreeDigitExponent", TForm::General, 1e-300, "1E-300"},
    {"GeneralLargestDouble", TForm::General, std::numeric_limits<double>::max(), "1.79769313486232E308"},
    {"GeneralFifteenDigitsRounded", TForm::General, 123456789012345678.0, "1.23456789012346E017"},
    {"GeneralCombinedLevel", TForm::General, -8.490224995673063, "-8.49022499567306"},
    {"GeneralBinaryNoiseDropped", TForm::General, 0.1 + 0.2, "0.3"},
    {"GeneralJudgedOn18Digits", TForm::General, JudgedOn18Digits, "1.94261272994293"},
    {"GeneralHundredKilohertz", TForm::General, 100000, "100000"},
    {"FixedZerosAdded", TForm::Fixed, 15.0, "15.000", 3},
    {"FixedFiveDigits", TForm::Fixed, 15.012, "15.012", 3},
    {"FixedOneDecimal", TForm::Fixed, 1000.2, "1000,2", 1, ','},
    {"FixedNoSeparator", TForm::Fixed, 10003, "10003", 0},
    {"FixedNoMinusZero", TForm::Fixed, -0.3, "0", 0},
    {"FixedNoMinusZeroDecimals", TForm::Fixed, -0.004, "0.00", 2},
    {"FixedNegativeZeroValue", TForm::Fixed, -0.0, "0.0", 1},
    {"FixedHalfUp", TForm::Fixed, 2.5, "3", 0},
    {"FixedHalfDownNegative", TForm::Fixed, -2.5, "-3", 0},
    {"FixedHalfBelowOne", TForm::Fixed, 0.5, "1", 0},
    {"FixedExactHalfHundredths", TForm::Fixed, 0.125, "0.13", 2},
    {"FixedExactHalfNegative", TForm::Fixed, -0.125, "-0.13", 2},
    {"FixedStoredBelowHalf", TForm::Fixed, 9.995, "9.99", 2},
    {"FixedCarryIntoWhole", TForm::Fixed, 99.95, "100.0", 1},
    {"FixedLevel", TForm::Fixed, -12, "-12.0", 1},
    {"FixedSmallRoundsUp", TForm::Fixed, 0.0005, "0.001", 3},
    {"FixedBeyond18DigitsIsZeros", TForm::Fixed, 0.1, "0.10000000000000000600", 20},
    {"FixedLargeWhole", TForm::Fixed, 1e20, "100000000000000000000", 0},
    {"FixedJudgedOn18Digits", TForm::Fixed, -JudgedOn18Digits, "-1.94261272994293", 14},
    {"FileWhole", TForm::File, 1000, "1000"},
    {"FileNegative", TForm::File, -12, "-12"},
    {"FileHalf", TForm::File, 0.5, "0.5"},
    {"FileLowestPlain", TForm::File, 0.0001, "0.0001"},
    {"FileScientificSmall", TForm::File, 0.00001, "1E-5"},
    {"FileScientificLarge", TForm::File, 1e20, "1E20"},
    {"FileScientificDecimals", TForm::File, -1.5e-10, "-1.5E-10"},
    {"FileThreeDigitExponent", TForm::File, 2.5e-300, "2.5E-300"},
    {"FileZero", TForm::File, 0, "0"},
    {"FileCombinedLevel", TForm::File, -8.490224995673063, "-8.49022499567306"},
};

class FormatTest : public testing::TestWithParam<TFormatCase> {};

TEST_P(FormatTest, WritesTheExpectedText)
{
    const TFormatCase& Case = GetParam();
    switch (Case.Form) {
    case TForm::General: EXPECT_EQ(FormatGeneral(Case.Value, Case.Separator), Case.Expected); break;
    // Fixed rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3, while 9.995 is stored
    // just below the half and gives 9.99. A result that rounds to zero loses its minus, so -0.004
    // at two decimals is 0.00, although -0.0 at one decimal is also plain 0.0. Digits past the
    // 18th significant one are written as zeros: 0.1 at 20 decimals is 0.100000000000000006
    // followed by 00.
    case TForm::Fixed: EXPECT_EQ(FormatFixed(Case.Value, Case.Decimals, Case.Separator), Case.Expected); break;
    // The File form always uses a point and writes the exponent with no padding and no plus sign,
    // as 1E-5 and 1E20, where General writes 1E-005 and 1E020.
    case TForm::File: EXPECT_EQ(FormatFileFloat(Case.Value), Case.Expected); break;
    }
}

INSTANTIATE_TEST_SUITE_P(NumText, FormatTest, testing::ValuesIn(FormatCases), CaseName<TFormatCase>);

TEST(FormatInt, WritesDecimalWithMinus)
{
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(-5), "-5");
    // The most negative int64, whose magnitude does not fit in an int64, must still print in full.
    EXPECT_EQ(FormatInt(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

// The file form must read back as the same 15 significant digits, whatever the magnitude.
TEST(FileFloat, ReadsBackWhatItWrites)
{
    // The values cross both switches into scientific form and end with 3.5e-310, a subnormal that
    // holds fewer significant bits than a normal double.
    const double Values[] = {1000, -12, 0.05, 1e-5, 1e20, 12345.678901234, -8.490224995673063, 3.5e-310};
    for (const double Value : Values) {
        const std::string Text = FormatFileFloat(Value);
        const std::optional<double> Read = ParseFileFloat(Text);
        // ASSERT ends the whole test on the first text that does not parse, before *Read could be
        // taken from an empty optional.
        ASSERT_TRUE(Read.has_value()) << Text;
        // Texts are compared, not doubles. Writing the read value again must give the same text,
        // even where that value differs from the original past the 15th digit.
        EXPECT_EQ(FormatFileFloat(*Read), Text);
    }
}

// ---- parsing ----------------------------------------------------------------------------------------------

struct TFloatCase {
    std::string Name;
    std::string Text;
    // std::nullopt means ParseFloat must reject the text.
    std::optional<double> Expected;
    char Separator = '.';
};

void PrintTo(const TFloatCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Spaces and tabs are trimmed at both ends, but a line break is not. A lone separator reads as 0,
// and an exponent needs digits. Underflow reads as 0, while overflow, hexadecimal, inf and nan are
// rejected. Only the given separator counts, so "1,5" fails under '.' and "1.5" under ','.
const TFloatCase WindowFloatCases[] = {
    {"Whole", "440", 440.0},
    {"Blanks", " \t440 \t", 440.0},
    {"Negative", "-12.5", -12.5},
    {"PlusSign", "+3", 3.0},
    {"Exponent", "1e3", 1000.0},
    {"ExponentSignUpperCase", "2.5E+1", 25.0},
    {"NegativeExponent", "25e-2", 0.25},
    {"LeadingSeparator", ".5", 0.5},
    {"TrailingSeparator", "5.", 5.0},
    {"SeparatorAlone", ".", 0.0},
    {"SeparatorWithExponent", "-.5e1", -5.0},
    {"UnderflowIsZero", "1e-400", 0.0},
    {"HugeExponentOfZero", "0e999999999999", 0.0},
    {"Subnormal", "5e-324", 5e-324},
    {"CommaSeparator", "1,5", 1.5, ','},
    {"CommaLeading", ",25", 0.25, ','},
    {"Empty", "", std::nullopt},
    {"BlanksOnly", "  ", std::nullopt},
    {"Letters", "abc", std::nullopt},
    {"SignOnly", "-", std::nullopt},
    {"TwoSeparators", "1.2.3", std::nullopt},
    {"OtherSeparator", "1,5", std::nullopt},
    {"PointWhenCommaIsTheSeparator", "1.5", std::nullopt, ','},
    {"ExponentWithoutDigits", "1e", std::nullopt},
    {"ExponentSignWithoutDigits", "1e+", std::nullopt},
    {"ExponentWithoutMantissa", "e5", std::nullopt},
    {"InnerBlank", "1 2", std::nullopt},
    {"BlankAfterSign", "- 1", std::nullopt},
    {"TrailingLetters", "12abc", std::nullopt},
    {"TwoSigns", "--1", std::nullopt},
    {"Overflow", "1e400", std::nullopt},
    {"Hexadecimal", "0x10", std::nullopt},
    {"Infinity", "inf", std::nullopt},
    {"NotANumber", "nan", std::nullopt},
    {"LineBreak", "1\n", std::nullopt},
};

class WindowFloatTest : public testing::TestWithParam<TFloatCase> {};

TEST_P(WindowFloatTest, ReadsOrRejects)
{
    const TFloatCase& Case = GetParam();
    // Both sides are std::optional, so an empty result matches only an empty expectation, and held
    // values compare exactly.
    EXPECT_EQ(ParseFloat(Case.Text, Case.Separator), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(NumText, WindowFloatTest, testing::ValuesIn(WindowFloatCases), CaseName<TFloatCase>);

// The file always uses ".", so "1,5" is invalid there even where the window would read it.
TEST(FileFloat, AcceptsPointOnly)
{
    // The file parser trims blanks and takes E exponents like the window one, but it has no
    // separator choice.
    EXPECT_EQ(ParseFileFloat(" 1.5 "), 1.5);
    EXPECT_EQ(ParseFileFloat("1E-5"), 1e-5);
    EXPECT_EQ(ParseFileFloat("1,5"), std::nullopt);
    EXPECT_EQ(ParseFileFloat(""), std::nullopt);
    EXPECT_EQ(ParseFileFloat("abc"), std::nullopt);
    // Overflow is rejected whatever the sign.
    EXPECT_EQ(ParseFileFloat("-1e400"), std::nullopt);
}

struct TIntCase {
    std::string Name;
    std::string Text;
    // Expected int32, or std::nullopt where ParseFileInt must reject the text.
    std::optional<int32_t> Expected;
};

void PrintTo(const TIntCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Hex after 0x, 0X, x, X or $ is taken as a 32-bit pattern, so 0xFFFFFFFF is -1 and $80000000 is
// the smallest int32. Leading zeros may push past eight digits, but a value past 32 bits is
// rejected. A minus goes before the prefix and negates, so -$10 is -16. Leading blanks are
// skipped, but a trailing blank rejects the text, unlike ParseFloat. Decimal text must fit int32,
// so 2147483648 fails.
const TIntCase FileIntCases[] = {
    {"Decimal", "32", 32},
    {"LeadingBlanks", " \t-7", -7},
    {"PlusSign", "+7", 7},
    {"LeadingZeros", "007", 7},
    {"MinusZero", "-0", 0},
    {"Largest", "2147483647", 2147483647},
    {"Smallest", "-2147483648", std::numeric_limits<int32_t>::min()},
    {"HexZeroX", "0x20", 32},
    {"HexDollar", "$20", 32},
    {"HexLowerX", "x20", 32},
    {"HexUpperX", "X20", 32},
    {"HexZeroUpperX", "0X20", 32},
    {"HexLetters", "$fF", 255},
    {"HexAllBitsIsMinusOne", "0xFFFFFFFF", -1},
    {"HexTopBit", "$80000000", std::numeric_limits<int32_t>::min()},
    {"HexLeadingZeros", "$000000010", 16},
    {"HexNegated", "-$10", -16},
    {"Empty", "", std::nullopt},
    {"BlanksOnly", "  ", std::nullopt},
    {"TrailingLetters", "12abc", std::nullopt},
    {"TrailingBlank", "12 ", std::nullopt},
    {"TooLarge", "2147483648", std::nullopt},
    {"TooSmall", "-2147483649", std::nullopt},
    {"HexBeyond32Bits", "0x100000000", std::nullopt},
    {"HexPrefixOnly", "$", std::nullopt},
    {"HexZeroXOnly", "0x", std::nullopt},
    {"HexBadDigit", "$1G", std::nullopt},
    {"HexSignAfterPrefix", "0x-5", std::nullopt},
    {"Fraction", "1.5", std::nullopt},
    {"Exponent", "1e3", std::nullopt},
    {"BlankAfterSign", "- 5", std::nullopt},
};

class FileIntTest : public testing::TestWithParam<TIntCase> {};

TEST_P(FileIntTest, ReadsOrRejects)
{
    const TIntCase& Case = GetParam();
    EXPECT_EQ(ParseFileInt(Case.Text), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(NumText, FileIntTest, testing::ValuesIn(FileIntCases), CaseName<TIntCase>);

}  // namespace
