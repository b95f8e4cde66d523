// Number texts of the window and of the settings file: formatting from 18 significant digits, and parsers.
#include "NumText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

constexpr int JudgedDigits = 18;   // a value is judged on this many significant decimal digits
constexpr int GeneralDigits = 15;  // at most this many are shown by the general form
constexpr int LowestPlainExponent = -3;

// Value = ±0.Digits × 10^Exponent; no leading or trailing zeros in Digits; zero has no digits.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

void DropTrailingZeros(TDecimal& Number)
{
    while (!Number.Digits.empty() && Number.Digits.back() == '0')
        Number.Digits.pop_back();
    if (Number.Digits.empty())
        Number.Exponent = 0;
}

// The finite value rounded correctly to 18 significant digits.
TDecimal ToDecimal(double Value)
{
    TDecimal Number;
    Number.Negative = std::signbit(Value);
    if (Value == 0)
        return Number;
    // "d.ddddddddddddddddde±x", independent of the C locale
    std::array<char, 64> Text{};
    const auto Result = std::to_chars(Text.data(), Text.data() + Text.size(), std::fabs(Value),
                                      std::chars_format::scientific, JudgedDigits - 1);
    const std::string_view Scientific(Text.data(), Result.ptr - Text.data());
    const size_t ExponentAt = Scientific.find('e');
    for (const char C : Scientific.substr(0, ExponentAt))
        if (C != '.')
            Number.Digits += C;
    int Exponent = 0;
    const std::string_view ExponentText = Scientific.substr(ExponentAt + 1);
    const size_t Skip = ExponentText.front() == '+' ? 1 : 0;
    std::from_chars(ExponentText.data() + Skip, ExponentText.data() + ExponentText.size(), Exponent);
    Number.Exponent = Exponent + 1;
    DropTrailingZeros(Number);
    return Number;
}

// Keeps Count significant digits, a dropped half or more rounding away from zero.
void RoundToDigits(TDecimal& Number, int Count)
{
    if (Count >= static_cast<int>(Number.Digits.size()))
        return;
    if (Count < 0) {
        Number.Digits.clear();
        DropTrailingZeros(Number);
        return;
    }
    const bool Up = Number.Digits[Count] >= '5';
    Number.Digits.resize(Count);
    if (Up) {
        int At = Count - 1;
        while (At >= 0 && Number.Digits[At] == '9')
            Number.Digits[At--] = '0';
        if (At >= 0) {
            ++Number.Digits[At];
        } else {
            Number.Digits.insert(Number.Digits.begin(), '1');
            ++Number.Exponent;
        }
    }
    DropTrailingZeros(Number);
}

// The digit standing for 10^(Exponent - 1 - Index); zeros outside the stored digits.
char DigitAt(const TDecimal& Number, int Index)
{
    if (Index < 0 || Index >= static_cast<int>(Number.Digits.size()))
        return '0';
    return Number.Digits[Index];
}

std::string NonFiniteText(double Value)
{
    if (std::isnan(Value))
        return "NAN";
    return Value < 0 ? "-INF" : "INF";
}

std::string PlainText(const TDecimal& Number, char Separator)
{
    std::string Text = Number.Negative ? "-" : "";
    const int Count = static_cast<int>(Number.Digits.size());
    if (Number.Exponent <= 0) {
        Text += '0';
    } else {
        for (int Index = 0; Index < Number.Exponent; ++Index)
            Text += DigitAt(Number, Index);
    }
    if (Count > Number.Exponent) {
        Text += Separator;
        Text.append(std::max(0, -Number.Exponent), '0');
        for (int Index = std::max(0, Number.Exponent); Index < Count; ++Index)
            Text += DigitAt(Number, Index);
    }
    return Text;
}

std::string ScientificText(const TDecimal& Number, char Separator, int ExponentDigits)
{
    std::string Text = Number.Negative ? "-" : "";
    Text += Number.Digits.front();
    if (Number.Digits.size() > 1) {
        Text += Separator;
        Text += Number.Digits.substr(1);
    }
    Text += 'E';
    const int Exponent = Number.Exponent - 1;
    if (Exponent < 0)
        Text += '-';
    const std::string Magnitude = std::to_string(std::abs(Exponent));
    Text += std::string(std::max<int>(0, ExponentDigits - static_cast<int>(Magnitude.size())), '0');
    Text += Magnitude;
    return Text;
}

std::string GeneralText(double Value, char Separator, int ExponentDigits)
{
    if (!std::isfinite(Value))
        return NonFiniteText(Value);
    TDecimal Number = ToDecimal(Value);
    RoundToDigits(Number, GeneralDigits);
    if (Number.Digits.empty())
        return "0";
    if (Number.Exponent >= LowestPlainExponent && Number.Exponent <= GeneralDigits)
        return PlainText(Number, Separator);
    return ScientificText(Number, Separator, ExponentDigits);
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Reads a run of decimal digits at Text[At], moving At past them.
std::string_view TakeDigits(std::string_view Text, size_t& At)
{
    const size_t Start = At;
    while (At < Text.size() && IsDigit(Text[At]))
        ++At;
    return Text.substr(Start, At - Start);
}

void SkipBlanks(std::string_view Text, size_t& At)
{
    while (At < Text.size() && IsBlank(Text[At]))
        ++At;
}

// The parts of a text that follows the float rule.
struct TFloatParts {
    bool Negative = false;
    std::string_view Whole, Fraction, Exponent;
    bool NegativeExponent = false;
};

bool TakeSign(std::string_view Text, size_t& At, bool& Negative)
{
    if (At >= Text.size() || (Text[At] != '+' && Text[At] != '-'))
        return false;
    Negative = Text[At++] == '-';
    return true;
}

// Blanks, sign, digits with at most one separator, an exponent, blanks; at least a digit or the separator.
std::optional<TFloatParts> SplitFloat(std::string_view Text, char Separator)
{
    TFloatParts Parts;
    size_t At = 0;
    SkipBlanks(Text, At);
    TakeSign(Text, At, Parts.Negative);
    Parts.Whole = TakeDigits(Text, At);
    bool HasSeparator = false;
    if (At < Text.size() && Text[At] == Separator) {
        HasSeparator = true;
        ++At;
        Parts.Fraction = TakeDigits(Text, At);
    }
    if (Parts.Whole.empty() && !HasSeparator)
        return std::nullopt;
    if (At < Text.size() && (Text[At] == 'E' || Text[At] == 'e')) {
        ++At;
        TakeSign(Text, At, Parts.NegativeExponent);
        Parts.Exponent = TakeDigits(Text, At);
        if (Parts.Exponent.empty())
            return std::nullopt;
    }
    SkipBlanks(Text, At);
    if (At != Text.size())
        return std::nullopt;
    return Parts;
}

// Whether the magnitude is at least 1, told from the position of the first non-zero digit and the
// exponent; only asked about values beyond the range of a double, so a rough answer is exact enough.
bool AtLeastOne(const TFloatParts& Parts)
{
    constexpr int64_t ExponentCap = 1'000'000'000;
    int64_t Exponent = 0;
    for (const char C : Parts.Exponent)
        Exponent = std::min(Exponent * 10 + (C - '0'), ExponentCap);
    if (Parts.NegativeExponent)
        Exponent = -Exponent;
    const size_t WholeLead = Parts.Whole.find_first_not_of('0');
    if (WholeLead != std::string_view::npos)
        return static_cast<int64_t>(Parts.Whole.size() - WholeLead) - 1 + Exponent >= 0;
    const size_t FractionLead = Parts.Fraction.find_first_not_of('0');
    return -static_cast<int64_t>(FractionLead) - 1 + Exponent >= 0;
}

// The float rule with the given separator, converted by from_chars from a "." form so that the C locale
// never matters. Overflow is invalid; underflow reads as zero or a subnormal value.
std::optional<double> ParseFloatRule(std::string_view Text, char Separator)
{
    const std::optional<TFloatParts> Parts = SplitFloat(Text, Separator);
    if (!Parts)
        return std::nullopt;
    std::string Normal(Parts->Whole.empty() ? std::string_view("0") : Parts->Whole);
    if (!Parts->Fraction.empty())
        Normal.append(".").append(Parts->Fraction);
    if (!Parts->Exponent.empty())
        Normal.append(Parts->NegativeExponent ? "e-" : "e").append(Parts->Exponent);
    double Value = 0;
    const auto Result = std::from_chars(Normal.data(), Normal.data() + Normal.size(), Value);
    if (Result.ec == std::errc::result_out_of_range) {
        if (AtLeastOne(*Parts))
            return std::nullopt;
        Value = 0;
    } else if (Result.ec != std::errc() || !std::isfinite(Value)) {
        return std::nullopt;
    }
    return Parts->Negative ? -Value : Value;
}

// Length of a hexadecimal prefix ("$", "x", "X", "0x", "0X") at the start of Text, 0 when none.
size_t HexPrefixLength(std::string_view Text)
{
    if (!Text.empty() && (Text[0] == '$' || Text[0] == 'x' || Text[0] == 'X'))
        return 1;
    if (Text.size() >= 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X'))
        return 2;
    return 0;
}

// All of Text as hexadecimal digits worth at most 32 bits.
std::optional<uint32_t> ParseHex32(std::string_view Text)
{
    if (Text.empty())
        return std::nullopt;
    uint64_t Value = 0;
    for (const char C : Text) {
        const int Digit = HexDigitValue(C);
        if (Digit < 0)
            return std::nullopt;
        Value = Value * 16 + static_cast<uint64_t>(Digit);
        if (Value > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<uint32_t>(Value);
}

// All of Text as decimal digits; Negative decides which end of the 32-bit range applies.
std::optional<int32_t> ParseDecimal32(std::string_view Text, bool Negative)
{
    if (Text.empty())
        return std::nullopt;
    const int64_t Limit = Negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t Magnitude = 0;
    for (const char C : Text) {
        if (!IsDigit(C))
            return std::nullopt;
        Magnitude = Magnitude * 10 + (C - '0');
        if (Magnitude > Limit)
            return std::nullopt;
    }
    return static_cast<int32_t>(Negative ? -Magnitude : Magnitude);
}

}  // namespace

std::string FormatGeneral(double Value, char Separator)
{
    constexpr int WindowExponentDigits = 3;
    return GeneralText(Value, Separator, WindowExponentDigits);
}

std::string FormatFixed(double Value, int Decimals, char Separator)
{
    if (!std::isfinite(Value))
        return NonFiniteText(Value);
    Decimals = std::max(Decimals, 0);
    TDecimal Number = ToDecimal(Value);
    RoundToDigits(Number, Number.Exponent + Decimals);
    std::string Text = Number.Digits.empty() || !Number.Negative ? "" : "-";
    if (Number.Exponent <= 0) {
        Text += '0';
    } else {
        for (int Index = 0; Index < Number.Exponent; ++Index)
            Text += DigitAt(Number, Index);
    }
    if (Decimals > 0) {
        Text += Separator;
        for (int Place = 0; Place < Decimals; ++Place)
            Text += DigitAt(Number, Number.Exponent + Place);
    }
    return Text;
}

std::string FormatInt(int64_t Value) { return std::to_string(Value); }

std::string FormatFileFloat(double Value)
{
    constexpr int FileExponentDigits = 1;
    return GeneralText(Value, '.', FileExponentDigits);
}

std::optional<double> ParseFloat(std::string_view Text, char Separator) { return ParseFloatRule(Text, Separator); }

std::optional<double> ParseFileFloat(std::string_view Text) { return ParseFloatRule(Text, '.'); }

std::optional<int32_t> ParseFileInt(std::string_view Text)
{
    size_t At = 0;
    SkipBlanks(Text, At);
    bool Negative = false;
    if (At < Text.size() && (Text[At] == '+' || Text[At] == '-'))
        Negative = Text[At++] == '-';
    const std::string_view Number = Text.substr(At);
    const size_t Prefix = HexPrefixLength(Number);
    if (Prefix == 0)
        return ParseDecimal32(Number, Negative);
    const std::optional<uint32_t> Bits = ParseHex32(Number.substr(Prefix));
    if (!Bits)
        return std::nullopt;
    // the 32 bits are the two's complement pattern; a sign negates it the same way
    const uint32_t Signed = Negative ? 0u - *Bits : *Bits;
    return static_cast<int32_t>(Signed);
}

int HexDigitValue(char C)
{
    if (IsDigit(C))
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}
