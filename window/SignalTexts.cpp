// What the window says of each signal, from the signal's descriptor and its own words for the title and the level.
#include "SignalTexts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <QCoreApplication>

#include "FreqScale.h"
#include "NumText.h"
#include "SignalKinds.h"
#include "VarnelForm.h"

namespace {

// The title's frequency switches to kHz at exactly KHzTitleFrom, so 9999 Hz stays in Hz while
// 10000 Hz is divided by HzPerKHz and shows as 10 in kHz.
constexpr double HzPerKHz = 1000;
constexpr double KHzTitleFrom = 10000;  // Hz, the title shows kHz from here on
constexpr int TitleDigits = 4;          // significant digits of the frequency in the title

// Looks the text up in the "TSignalKinds" context, where the descriptors' labels, titles and
// unused reasons must be registered; the std::string copy supplies the terminating null that a
// string_view need not have.
QString Translated(std::string_view Text)
{
    return QCoreApplication::translate("TSignalKinds", std::string(Text).c_str());
}

// Arguments in order: the frequency's value, its unit, the level with one decimal and the window's
// base caption.
QString StatusFormat() { return QCoreApplication::translate("TMainForm", "%1 %2, %3 dB - %4"); }
// For signals named by their own title rather than by a frequency: the name, the level with one
// decimal and the base caption.
QString NamedStatusFormat() { return QCoreApplication::translate("TMainForm", "%1, %2 dB - %3"); }
QString TwoTonesFormat() { return QCoreApplication::translate("TMainForm", "Two tones %1 %2 + %3 %4"); }
// %1 takes the dBFS peak of -12 dB that LevelHint works out, so the number in the text follows the
// law rather than being written into it.
QString LevelLawFormat()
{
    return QCoreApplication::translate("TMainForm",
                                       "Level in dB: the tone's peak is 2^(L/6) of full scale, so -12 dB is %1 dBFS "
                                       "peak on a meter that reads 20·log10. Noise has the RMS of the tone at the same "
                                       "level; two tones share the tone's peak.");
}
// %1 takes the white noise level limit from the descriptor, formatted by FormatGeneral.
QString WhiteLimitReason()
{
    return QCoreApplication::translate("TMainForm",
                                       "White noise goes up to %1 dB: it is uniform, its peak √3 times its RMS, and "
                                       "above that level its peaks could pass full scale.");
}
// %1 takes the pink noise level limit from the descriptor, in the same way as for white noise.
QString PinkLimitReason()
{
    return QCoreApplication::translate("TMainForm",
                                       "Pink noise goes up to %1 dB: it sums bounded layers whose peaks can reach 8.8 "
                                       "times its RMS, and above that level they could pass full scale.");
}
QString LevelLimitFormat() { return QCoreApplication::translate("TMainForm", "Up to %1 dB: louder could clip"); }

QString Fixed(double Value, int Decimals, char Separator)
{
    return QString::fromStdString(FormatFixed(Value, Decimals, Separator));
}

// The frequency in the title's form: four significant digits, kHz from 10 kHz on.
std::pair<QString, QString> TitleFrequency(double Frequency, char Separator)
{
    const bool Kilo = Frequency >= KHzTitleFrom;
    const double Value = Kilo ? Frequency / HzPerKHz : Frequency;
    // The number of decimals is the negation of FracDigits' answer for TitleDigits digits, held at
    // zero, so a value with many integer digits never asks FormatFixed for negative decimals.
    const int Decimals = std::max(0, -FracDigits(TitleDigits, Value));
    // The unit is the second of UnitWords for kHz and the first for Hz.
    return {Fixed(Value, Decimals, Separator), UnitWords[Kilo ? 1 : 0]};
}

QString TwoToneTitle(const TTwoTone& Tones, char Separator)
{
    // A pair equal to a standard one is titled by that standard's translated Title; any other pair
    // is titled by its two frequencies, each in the title's form.
    if (const TStandardTwoTone* Standard = StandardOf(Tones))
        return QCoreApplication::translate("TMainForm", Standard->Title);
    const auto [First, FirstUnit] = TitleFrequency(Tones.Frequency0, Separator);
    const auto [Second, SecondUnit] = TitleFrequency(Tones.Frequency1, Separator);
    return TwoTonesFormat().arg(First, FirstUnit, Second, SecondUnit);
}

}  // namespace

// QT_TRANSLATE_NOOP only marks the names for translation; TwoToneName and TwoToneTitle translate
// them when they are used. The pair box lists the pairs that play at the rate in this order.
const TStandardTwoTone StandardTwoTones[2] = {
    {SmpteTwoTone, QT_TRANSLATE_NOOP("TMainForm", "SMPTE"), QT_TRANSLATE_NOOP("TMainForm", "SMPTE two tones")},
    {CcifTwoTone, QT_TRANSLATE_NOOP("TMainForm", "CCIF"), QT_TRANSLATE_NOOP("TMainForm", "CCIF two tones")},
};

// A linear search with ==, which returns the first match; nullptr means the pair is not a standard
// one.
const TStandardTwoTone* StandardOf(const TTwoTone& Tones)
{
    for (const TStandardTwoTone& Standard : StandardTwoTones)
        if (Standard.Tones == Tones)
            return &Standard;
    return nullptr;
}

QString TwoToneName(const TStandardTwoTone& Standard)
{
    return QCoreApplication::translate("TMainForm", Standard.Name);
}

QString StatusTitle(double Frequency, double Level, const QString& BaseCaption, char Separator)
{
    const auto [Value, Unit] = TitleFrequency(Frequency, Separator);
    // The level is always shown with one decimal: -12 with '.' as separator becomes "-12.0".
    return StatusFormat().arg(Value, Unit, Fixed(Level, 1, Separator), BaseCaption);
}

// A signal whose descriptor has no title of its own is named by its frequency; two tones by their pair.
QString SignalTitle(const TSignal& Signal, double Frequency, double Level, const QString& BaseCaption, char Separator)
{
    const TSignalDescriptor& Descriptor = DescriptorOf(Signal.Kind);
    // A signal that has a title of its own ignores the Frequency argument.
    if (Descriptor.Title.empty())
        return StatusTitle(Frequency, Level, BaseCaption, Separator);
    const QString Name =
        Signal.Kind == TSignalKind::TwoTone ? TwoToneTitle(Signal.TwoTone, Separator) : Translated(Descriptor.Title);
    return NamedStatusFormat().arg(Name, Fixed(Level, 1, Separator), BaseCaption);
}

double SignalLevelMax(TSignalKind Kind) { return DescriptorOf(Kind).LevelMax; }

// -12 dB's peak in dBFS follows from the law itself: 20·log10(2^(-12/6)).
QString LevelHint(TSignalKind Kind, char Separator)
{
    constexpr double Example = -12;
    // -12/6 is -2, 2^-2 is 0.25, and 20·log10(0.25) is about -12.04, which the hint shows with two
    // decimals.
    const double Dbfs = 20 * std::log10(std::exp2(Example / 6));
    QString Hint = LevelLawFormat().arg(Fixed(Dbfs, 2, Separator));
    // Only noise kinds append a second line giving their level limit and the reason for it.
    if (IsNoise(Kind)) {
        const QString Max = QString::fromStdString(FormatGeneral(SignalLevelMax(Kind), Separator));
        Hint += QLatin1Char('\n') + (Kind == TSignalKind::WhiteNoise ? WhiteLimitReason() : PinkLimitReason()).arg(Max);
    }
    return Hint;
}

QString LevelLimitText(TSignalKind Kind, char Separator)
{
    // The noise panel's limit label shows this, using the same number as the hint's reason.
    return LevelLimitFormat().arg(QString::fromStdString(FormatGeneral(SignalLevelMax(Kind), Separator)));
}

QString SignalLabel(TSignalKind Kind) { return Translated(DescriptorOf(Kind).Label); }

QString UnusedReason(TSignalKind Kind) { return Translated(DescriptorOf(Kind).UnusedReason); }

QString SweepPlaysText(double Seconds, char Separator)
{
    constexpr int SweepPlaysDigits = 4;  // significant digits of the length a sweep plays
    // The decimals are worked out as in the title, with four significant digits of the length in
    // seconds.
    const int Decimals = std::max(0, -FracDigits(SweepPlaysDigits, Seconds));
    return QCoreApplication::translate("TMainForm", "Plays %1 s").arg(Fixed(Seconds, Decimals, Separator));
}
