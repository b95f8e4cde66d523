// Fuzzes the mode-list text: any text parses to valid modes, and printing then parsing gives the list back.
#include "FuzzSupport.h"
#include "ModeList.h"

#include <algorithm>
#include <string>

namespace {

constexpr size_t MaxListText = 1024;  // characters the printed list holds at most
constexpr std::string_view EntrySeparator = "; ";

bool IsValidMode(const TPCMFormat& Mode)
{
    const bool Bits = Mode.Bits == 8 || Mode.Bits == 16 || Mode.Bits == 24 || Mode.Bits == 32;
    // kHz strictly between 1 and 1000, rounded to whole Hz
    const bool Rate = Mode.Rate >= 1000 && Mode.Rate <= 1000000;
    return Bits && Rate && (Mode.Channels == 1 || Mode.Channels == 2);
}

// The descriptor of a parsed mode is self-consistent.
void CheckWaveFormat(const TPCMFormat& Mode)
{
    WAVEFORMATEXTENSIBLE Format{};
    MakeWaveFormat(Format, Mode, 0);
    FUZZ_CHECK(Format.Format.nBlockAlign == Mode.Channels * Mode.Bits / 8);
    FUZZ_CHECK(Format.Format.nAvgBytesPerSec == static_cast<uint32_t>(Mode.Rate) * Format.Format.nBlockAlign);
    const int Bit = FormatCapsBit(Mode);
    FUZZ_CHECK(Bit >= -1 && Bit <= 19);
}

// Length of the whole list printed without a length limit.
size_t UnlimitedLength(const TPCMFormats& Formats, char Separator)
{
    size_t Length = 0;
    for (const TPCMFormat& Mode : Formats)
        Length += PCMFormatsToStr({Mode}, Separator).size();
    return Formats.empty() ? 0 : Length + EntrySeparator.size() * (Formats.size() - 1);
}

bool IsPrefixOf(const TPCMFormats& Prefix, const TPCMFormats& Whole)
{
    return Prefix.size() <= Whole.size() && std::equal(Prefix.begin(), Prefix.end(), Whole.begin());
}

void CheckRoundTrip(std::string_view Text, char Separator)
{
    const TPCMFormats Parsed = StrToPCMFormats(Text, Separator);
    for (const TPCMFormat& Mode : Parsed) {
        FUZZ_CHECK(IsValidMode(Mode));
        CheckWaveFormat(Mode);
    }
    const std::string Printed = PCMFormatsToStr(Parsed, Separator);
    FUZZ_CHECK(Printed.size() <= MaxListText);
    const TPCMFormats Reparsed = StrToPCMFormats(Printed, Separator);
    if (UnlimitedLength(Parsed, Separator) <= MaxListText)
        FUZZ_CHECK(Reparsed == Parsed);
    else  // a list too long for the text keeps its first entries
        FUZZ_CHECK(IsPrefixOf(Reparsed, Parsed));
    FUZZ_CHECK(PCMFormatsToStr(Reparsed, Separator) == Printed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text = AsText(Data, Size);
    CheckRoundTrip(Text, '.');
    CheckRoundTrip(Text, ',');
    return 0;
}
