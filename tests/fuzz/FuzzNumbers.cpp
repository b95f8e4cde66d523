// Fuzzes the number texts of the settings file and the window: parsers never misread, printed numbers parse back.
#include "FuzzSupport.h"
#include "NumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// Fifteen significant digits, halves away from zero: half a unit of the fifteenth digit is at most 5e-15 of
// the value; one more double rounding on reading adds next to nothing.
constexpr double PrintedRelativeTolerance = 6e-15;

// The largest fifteen-digit value below the top of the double range: a value above it prints as text that
// lies beyond the range, which the readers reject by rule.
constexpr double LargestPrintable = 1.79769313486231e308;

bool IsNear(double Printed, double Original)
{
    return std::fabs(Printed - Original) <= PrintedRelativeTolerance * std::fabs(Original);
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view WithoutLeadingBlanks(std::string_view Text)
{
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    return Text;
}

// Plain decimal integers (blanks, sign, digits only) read as their exact value when it fits 32 bits.
void CheckDecimalInteger(std::string_view Text, std::optional<int32_t> Parsed)
{
    std::string_view Number = WithoutLeadingBlanks(Text);
    const bool Negative = !Number.empty() && Number.front() == '-';
    if (!Number.empty() && (Number.front() == '+' || Number.front() == '-'))
        Number.remove_prefix(1);
    const bool AllDigits =
        !Number.empty() && std::all_of(Number.begin(), Number.end(), [](char C) { return C >= '0' && C <= '9'; });
    if (!AllDigits)
        return;
    int64_t Magnitude = 0;
    const auto Result = std::from_chars(Number.data(), Number.data() + Number.size(), Magnitude);
    const bool Fits = Result.ec == std::errc()
                      && (Negative ? Magnitude <= int64_t{1} << 31 : Magnitude <= std::numeric_limits<int32_t>::max());
    FUZZ_CHECK(Parsed.has_value() == Fits);
    if (Fits)
        FUZZ_CHECK(*Parsed == (Negative ? -Magnitude : Magnitude));
}

void CheckFileInt(std::string_view Text)
{
    const std::optional<int32_t> Parsed = ParseFileInt(Text);
    CheckDecimalInteger(Text, Parsed);
    if (!Parsed)
        return;
    // what the file writes for a value reads back as that value
    FUZZ_CHECK(ParseFileInt(FormatInt(*Parsed)) == Parsed);
}

bool IsFileFloatText(const std::string& Text)
{
    return !Text.empty() && Text.find_first_not_of("-0123456789.E") == std::string::npos;
}

// A value the file read is written as file text that reads back as the same value to fifteen digits, and
// writing that value again gives the same text. Only values whose fifteen-digit text stays in range count.
void CheckFileFloat(std::string_view Text)
{
    const std::optional<double> Parsed = ParseFileFloat(Text);
    if (!Parsed)
        return;
    FUZZ_CHECK(std::isfinite(*Parsed));
    const std::string Printed = FormatFileFloat(*Parsed);
    FUZZ_CHECK(IsFileFloatText(Printed));
    const std::optional<double> Reread = ParseFileFloat(Printed);
    if (std::fabs(*Parsed) > LargestPrintable)
        return;
    FUZZ_CHECK(Reread.has_value());
    FUZZ_CHECK(FormatFileFloat(*Reread) == Printed);
    if (std::fabs(*Parsed) >= std::numeric_limits<double>::min())
        FUZZ_CHECK(IsNear(*Reread, *Parsed));
}

std::string WithSeparator(std::string_view Text, char From, char To)
{
    std::string Swapped(Text);
    std::replace(Swapped.begin(), Swapped.end(), From, To);
    return Swapped;
}

// The window rule with either separator: the same text under the other separator reads the same, and the
// window's general and fixed forms read back.
void CheckWindowFloat(std::string_view Text, char Separator, char Other)
{
    const std::optional<double> Parsed = ParseFloat(Text, Separator);
    if (Text.find(Other) == std::string_view::npos)
        FUZZ_CHECK(ParseFloat(WithSeparator(Text, Separator, Other), Other) == Parsed);
    if (!Parsed)
        return;
    const std::string General = FormatGeneral(*Parsed, Separator);
    const std::optional<double> GeneralBack = ParseFloat(General, Separator);
    if (std::fabs(*Parsed) <= LargestPrintable) {
        FUZZ_CHECK(GeneralBack.has_value());
        FUZZ_CHECK(FormatGeneral(*GeneralBack, Separator) == General);
        if (std::fabs(*Parsed) >= std::numeric_limits<double>::min())
            FUZZ_CHECK(IsNear(*GeneralBack, *Parsed));
    }
    constexpr int MostDecimals = 3;  // the window's fixed forms show 0 to 3 places
    for (int Decimals = 0; Decimals <= MostDecimals; ++Decimals) {
        const std::string Fixed = FormatFixed(*Parsed, Decimals, Separator);
        const std::optional<double> FixedBack = ParseFloat(Fixed, Separator);
        FUZZ_CHECK(FixedBack.has_value());
        FUZZ_CHECK(Fixed.front() != '-' || *FixedBack != 0);  // never "-0"
        const double HalfStep = 0.5 * std::pow(10.0, -Decimals);
        FUZZ_CHECK(std::fabs(*FixedBack - *Parsed) <= HalfStep * (1 + 1e-9) + 1e-15 * std::fabs(*Parsed));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text = AsText(Data, Size);
    CheckFileInt(Text);
    CheckFileFloat(Text);
    CheckWindowFloat(Text, '.', ',');
    CheckWindowFloat(Text, ',', '.');
    // the file's float rule is the window rule with "."
    FUZZ_CHECK(ParseFileFloat(Text) == ParseFloat(Text, '.'));
    return 0;
}
