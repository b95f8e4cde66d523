// The mode-list text: parsing and printing the list of modes.
#include "ModeList.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "NumText.h"

namespace {

// Fields are read through a scratch space of this many characters; longer fields read as empty text.
constexpr size_t FieldScratch = 16;

// The printed list never grows beyond this many characters.
constexpr size_t TextLimit = 1024;

std::string_view ScratchField(std::string_view Field)
{
    return Field.size() >= FieldScratch ? std::string_view{} : Field;
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Reads the digits of one base up to the end; nullopt when there is none, a stray character, or more than 32 bits.
std::optional<uint64_t> ReadMagnitude(std::string_view Digits, int Base)
{
    if (Digits.empty())
        return std::nullopt;
    uint64_t Value = 0;
    for (char C : Digits) {
        const int Digit = Base == 16 ? HexDigitValue(C) : (IsDigit(C) ? C - '0' : -1);
        if (Digit < 0)
            return std::nullopt;
        Value = Value * Base + Digit;
        if (Value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return Value;
}

// Spaces, a sign, then decimal digits or "$", "x", "X", "0x", "0X" and hex digits, nothing after.
std::optional<int64_t> ReadBits(std::string_view Field)
{
    size_t Pos = Field.find_first_not_of(' ');
    if (Pos == std::string_view::npos)
        return std::nullopt;
    Field.remove_prefix(Pos);
    bool Negative = false;
    if (Field[0] == '+' || Field[0] == '-') {
        Negative = Field[0] == '-';
        Field.remove_prefix(1);
    }
    int Base = 10;
    if (Field.starts_with('$') || Field.starts_with('x') || Field.starts_with('X')) {
        Base = 16;
        Field.remove_prefix(1);
    } else if (Field.starts_with("0x") || Field.starts_with("0X")) {
        Base = 16;
        Field.remove_prefix(2);
    }
    const auto Magnitude = ReadMagnitude(Field, Base);
    if (!Magnitude)
        return std::nullopt;
    return Negative ? -static_cast<int64_t>(*Magnitude) : static_cast<int64_t>(*Magnitude);
}

bool IsSampleWidth(int64_t Bits) { return Bits >= 4 && Bits <= 36 && Bits % 8 == 0; }

// Mantissa × 10^Exponent. Powers of ten up to 10^27 are exact in extended precision, so every value a mode can
// use is rounded once; larger powers only need to stay out of range (they overflow to infinity or zero).
long double ScaleByPowerOfTen(long double Mantissa, int Exponent)
{
    long double Power = 1;
    for (int I = std::min(std::abs(Exponent), 5000); I > 0; --I)
        Power *= 10;
    return Exponent < 0 ? Mantissa / Power : Mantissa * Power;
}

// A sign, digits with at most one separator, an optional exponent; nothing else.
std::optional<long double> ReadDecimal(std::string_view Field, char Separator)
{
    size_t Pos = 0;
    const auto At = [&](size_t I) { return I < Field.size() ? Field[I] : '\0'; };
    bool Negative = false;
    if (At(Pos) == '+' || At(Pos) == '-')
        Negative = At(Pos++) == '-';
    long double Mantissa = 0;
    int Scale = 0;  // decimal exponent of the last mantissa digit
    bool SeenSeparator = false, SeenMark = false;
    for (; Pos < Field.size(); ++Pos) {
        const char C = Field[Pos];
        if (IsDigit(C)) {
            Mantissa = Mantissa * 10 + (C - '0');  // exact: a field holds at most 15 digits
            Scale -= SeenSeparator ? 1 : 0;
        } else if (C == Separator && !SeenSeparator) {
            SeenSeparator = true;
        } else {
            break;
        }
        SeenMark = true;
    }
    if (!SeenMark)
        return std::nullopt;
    int Exponent = 0;
    if (At(Pos) == 'e' || At(Pos) == 'E') {
        ++Pos;
        bool NegativeExponent = false;
        if (At(Pos) == '+' || At(Pos) == '-')
            NegativeExponent = At(Pos++) == '-';
        if (!IsDigit(At(Pos)))
            return std::nullopt;
        for (; IsDigit(At(Pos)); ++Pos)
            Exponent = std::min(Exponent * 10 + (At(Pos) - '0'), 100000);
        Exponent = NegativeExponent ? -Exponent : Exponent;
    }
    if (Pos != Field.size())
        return std::nullopt;
    const long double Value = ScaleByPowerOfTen(Mantissa, Exponent + Scale);
    if (!std::isfinite(Value))
        return std::nullopt;
    return Negative ? -Value : Value;
}

bool IsStopChar(char C, std::string_view Stops) { return Stops.find(C) != std::string_view::npos; }

size_t SkipUntil(std::string_view Text, size_t Pos, std::string_view Stops)
{
    while (Pos < Text.size() && !IsStopChar(Text[Pos], Stops))
        ++Pos;
    return Pos;
}

void AppendMode(TPCMFormats& Formats, const TPCMFormat& Mode)
{
    if (Formats.size() == Formats.capacity())
        Formats.reserve(Formats.empty() ? 16 : 2 * Formats.capacity());
    Formats.push_back(Mode);
}

std::string ModeText(const TPCMFormat& Mode, char DecimalSeparator)
{
    std::array<char, 64> Text{};
    char* End = std::to_chars(Text.data(), Text.data() + Text.size(), static_cast<uint32_t>(Mode.Bits)).ptr;
    *End++ = '/';
    const long double KHz = Mode.Rate * 0.001L;
    char* const Number = End;
    End = std::to_chars(End, Text.data() + Text.size(), KHz, std::chars_format::general, 15).ptr;
    std::replace(Number, End, '.', DecimalSeparator);
    std::string Result(Text.data(), End);
    if (Mode.Channels == 1)
        Result += " m";
    return Result;
}

}  // namespace

TPCMFormats StrToPCMFormats(std::string_view Text, char DecimalSeparator)
{
    TPCMFormats Formats;
    size_t Pos = 0;
    while (Pos < Text.size()) {
        const size_t FieldStart = Pos;
        Pos = SkipUntil(Text, Pos, "/;");
        if (Pos == Text.size())
            break;
        if (Text[Pos++] == ';')
            continue;
        const auto Bits = ReadBits(ScratchField(Text.substr(FieldStart, Pos - 1 - FieldStart)));
        if (!Bits || !IsSampleWidth(*Bits))
            continue;
        const size_t RateStart = Pos;
        Pos = SkipUntil(Text, Pos, " ;");
        const auto KHz = ReadDecimal(ScratchField(Text.substr(RateStart, Pos - RateStart)), DecimalSeparator);
        if (!KHz || !(*KHz > 1 && *KHz < 1000))
            continue;
        const auto Rate = static_cast<int32_t>(std::nearbyint(*KHz * 1000));
        // A rate that rounds onto a limit would print as "1" or "1000" and be lost at the next reading.
        if (Rate <= 1000 || Rate >= 1000000)
            continue;
        while (Pos < Text.size() && Text[Pos] == ' ')
            ++Pos;
        const bool Mono = Pos < Text.size() && Text[Pos] == 'm';
        AppendMode(Formats, {static_cast<int32_t>(*Bits), Rate, Mono ? 1 : 2});
    }
    Formats.shrink_to_fit();
    return Formats;
}

std::string PCMFormatsToStr(const TPCMFormats& Formats, char DecimalSeparator)
{
    std::string Text;
    Text.reserve(TextLimit);
    for (const TPCMFormat& Mode : Formats) {
        const std::string Entry = (Text.empty() ? "" : "; ") + ModeText(Mode, DecimalSeparator);
        if (Text.size() + Entry.size() > TextLimit)
            break;  // a cut entry would read back as another mode
        Text += Entry;
    }
    return Text;
}
