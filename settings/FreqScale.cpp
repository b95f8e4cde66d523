// Pure frequency arithmetic of the window: the logarithmic track scale, significant digits and notes.
#include "FreqScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr long double ScaleDecades = 3.30103L;  // decades spanned by the track, 15 Hz to 30 kHz
constexpr long double ScaleBottom = 15.0L;      // Hz at position 0
constexpr long double A4Frequency = 440.0L;     // Hz
constexpr int32_t NoIndex = -2147483647;        // far below any track or list, for zero and below

// Halves to even (the default rounding mode), kept inside the signed 32-bit range; NaN gives NoIndex.
int32_t RoundToInt32(long double Value)
{
    if (std::isnan(Value))
        return NoIndex;
    constexpr long double Lowest = -2147483647.0L;
    constexpr long double Highest = 2147483647.0L;
    return static_cast<int32_t>(std::clamp(std::nearbyint(Value), Lowest, Highest));
}

// 10^Power as the double nearest to it: exact powers and one division for negative ones, both rounded once.
double PowerOfTen(int32_t Power)
{
    constexpr int32_t ExactLimit = 22;  // 10^22 is the largest power of ten a double holds exactly
    if (Power >= 0 && Power <= ExactLimit)
        return static_cast<double>(std::pow(10.0L, Power));
    if (Power < 0 && Power >= -ExactLimit)
        return 1.0 / static_cast<double>(std::pow(10.0L, -Power));
    return std::pow(10.0, Power);
}

char LowerAscii(char Letter) { return Letter >= 'A' && Letter <= 'Z' ? static_cast<char>(Letter - 'A' + 'a') : Letter; }

// Semitones above C of a note letter, or none.
std::optional<int32_t> LetterStep(char Letter)
{
    constexpr std::string_view Letters = "cdefgab";
    constexpr int32_t Steps[] = {0, 2, 4, 5, 7, 9, 11};
    const size_t At = Letters.find(LowerAscii(Letter));
    return At == std::string_view::npos ? std::nullopt : std::optional(Steps[At]);
}

// -1 for a flat, +1 for a sharp, 0 for neither; moves Text past it.
int32_t TakeAccidental(std::string_view& Text)
{
    const int32_t Shift = Text.empty() ? 0 : Text.front() == '#' ? 1 : LowerAscii(Text.front()) == 'b' ? -1 : 0;
    if (Shift != 0)
        Text.remove_prefix(1);
    return Shift;
}

// Decimal digits without a sign or a leading zero ("0" itself is octave 0).
std::optional<int32_t> ParseOctave(std::string_view Text)
{
    constexpr size_t MaxDigits = 2;
    if (Text.empty() || Text.size() > MaxDigits || (Text.size() > 1 && Text.front() == '0'))
        return std::nullopt;
    int32_t Octave = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Octave);
    if (Error != std::errc() || End != Text.data() + Text.size())
        return std::nullopt;
    return Octave;
}

}  // namespace

double PosToFreq(int32_t Pos, int32_t Max)
{
    const long double Exponent = static_cast<long double>(Pos) * ScaleDecades / static_cast<long double>(Max);
    return static_cast<double>(ScaleBottom * std::pow(10.0L, Exponent));
}

int32_t FreqToPos(double Freq, int32_t Max)
{
    if (!(Freq > 0))
        return NoIndex;
    return RoundToInt32(std::log10(Freq / ScaleBottom) * static_cast<long double>(Max) / ScaleDecades);
}

int32_t FracDigits(int32_t Digits, double Value)
{
    if (Value == 0)
        return NoIndex;
    const long double Magnitude = std::trunc(std::log10(std::fabs(static_cast<long double>(Value))));
    return RoundToInt32(Magnitude - Digits + 1);
}

double RoundToPower(double Freq, int32_t Power)
{
    const double Unit = PowerOfTen(Power);
    return std::nearbyint(Freq / Unit) * Unit;
}

// In 64-bit floats throughout: the exponent's own rounding is part of the established note frequencies
// (B10 is 31608.531280392 in the general form, not the 31608.5312803919 of an exact power).
double NoteToFreq(int32_t Index)
{
    const double Octaves = (Index - NoteA4) / 12.0;
    return static_cast<double>(A4Frequency) * std::pow(2.0, Octaves);
}

int32_t FreqToNote(double Freq)
{
    if (!(Freq > 0))
        return NoIndex;
    return RoundToInt32(std::nearbyint(12 * std::log2(Freq / A4Frequency)) + NoteA4);
}

std::string NoteName(int32_t Index)
{
    const int32_t Step = ((Index % 12) + 12) % 12;  // semitone above C
    const int32_t Octave = (Index - Step) / 12;
    const int32_t K = Step <= 4 ? Step : Step + 1;  // E and F share no sharp
    const char Letter = static_cast<char>('A' + (K / 2 + 2) % 7);
    return std::string(1, Letter) + (K % 2 == 1 ? "#" : "") + std::to_string(Octave);
}

std::optional<int32_t> NoteIndex(std::string_view Spelling)
{
    if (Spelling.empty())
        return std::nullopt;
    const auto Step = LetterStep(Spelling.front());
    std::string_view Rest = Spelling.substr(1);
    const int32_t Accidental = TakeAccidental(Rest);
    const auto Octave = ParseOctave(Rest);
    if (!Step || !Octave)
        return std::nullopt;
    const int32_t Index = *Octave * 12 + *Step + Accidental;  // Cb4 is B3, B#3 is C4
    return Index >= 0 && Index < NoteCount ? std::optional(Index) : std::nullopt;
}

std::vector<int32_t> FrequencyTicks(int32_t Max)
{
    constexpr int32_t FirstTick = 20;     // Hz
    constexpr int32_t TickLimit = 30000;  // Hz, the first frequency without a tick
    std::vector<int32_t> Positions;
    int32_t Step = 10;
    for (int32_t Freq = FirstTick; Freq < TickLimit; Freq += Step) {
        if (Freq >= Step * 10)
            Step *= 10;
        Positions.push_back(FreqToPos(Freq, Max));
    }
    return Positions;
}
