// Two tones: the lines at their frequencies and ratio, no intermodulation above what rounding leaves, the peak within
// the level's amplitude, every sample the rounding of the long-double formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "SignalSamples.h"
#include "Spectrum.h"
#include "TwoTone.h"

namespace {

constexpr double LineTolerance = 0.01;  // dB
// Rounding leaves an error of 1/12 LSB² that, for a sum periodic in P frames, lies on the P/2 lines of that period,
// the products among them: sqrt(1/(3P)) LSB each on average (0.083 LSB for CCIF's 48 frames, 0.012 for SMPTE's
// 2400). A product may stand this many times above that, and no more.
constexpr double ProductOverRounding = 4;
constexpr double RoundingSlack =
    1e-5;  // LSB, how far past a half the formula's value may lie and still round either way

TChannelValues ValuesOf(const TTwoTone& Tones, int32_t Rate)
{
    return [Tones, Rate](int, uint64_t First, uint32_t Frames, double* Out) {
        TwoToneValues(Tones, Rate, First, Frames, Out);
    };
}

double Decibels(double AmplitudeRatio) { return 20 * std::log10(AmplitudeRatio); }

struct TCase {
    const char* Name;
    TTwoTone Tones;
    TPCMFormat Mode;
};

const TCase Cases[] = {
    {"Smpte", SmpteTwoTone, {24, 48000, 1}},
    {"Ccif", CcifTwoTone, {24, 48000, 1}},
    {"OwnPairAt44kHz", {1000, 1300, 2.5}, {24, 44100, 1}},
};

// Levels at which rounding leaves different patterns of error; the error of a periodic sum is periodic too and lies
// on the lines of its period, the products among them.
const double SpectrumLevels[] = {-6, -7, -20.5};

class TwoToneSpectrum : public testing::TestWithParam<std::tuple<TCase, double>> {};

// One second: every frequency of the cases is a whole number of hertz, so each line sits on a bin of its own.
TEST_P(TwoToneSpectrum, LinesAtTheirFrequenciesAndRatioWithNoIntermodulation)
{
    const auto& [Case, Level] = GetParam();
    const int32_t Rate = Case.Mode.Rate;
    const std::vector<int32_t> Samples =
        RenderSteady(ValuesOf(Case.Tones, Rate), true, {Case.Mode, Level, 0, static_cast<uint64_t>(Rate)});
    const std::vector<TComplex> Bins = Dft(std::vector<double>(Samples.begin(), Samples.end()));
    const auto Bin = [](double Hz) { return static_cast<size_t>(std::lround(Hz)); };
    const double Amp = Amplitude(Case.Mode.Bits, Level);
    const TTwoToneParts Parts = TwoToneParts(Case.Tones);
    const double Line0 = LineAmplitude(Bins, Bin(Case.Tones.Frequency0));
    const double Line1 = LineAmplitude(Bins, Bin(Case.Tones.Frequency1));
    EXPECT_NEAR(Decibels(Line0 / (Amp * Parts.Part0)), 0, LineTolerance);
    EXPECT_NEAR(Decibels(Line1 / (Amp * Parts.Part1)), 0, LineTolerance);
    EXPECT_NEAR(Decibels(Line0 / Line1), Decibels(Case.Tones.Ratio), LineTolerance);

    // Every other line, the products a·f0 + b·f1 among them, within what rounding alone puts on a line of the
    // sum's period.
    const auto Gcd = std::gcd(std::gcd(std::lround(Case.Tones.Frequency0), std::lround(Case.Tones.Frequency1)),
                              static_cast<long>(Rate));
    const double PeriodFrames = static_cast<double>(Rate / Gcd);
    const double Limit = ProductOverRounding * std::sqrt(1 / (3 * PeriodFrames));
    for (size_t K = 1; K < Bins.size() / 2; ++K) {
        if (K != Bin(Case.Tones.Frequency0) && K != Bin(Case.Tones.Frequency1)) {
            EXPECT_LT(LineAmplitude(Bins, K), Limit) << K << " Hz";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PairsAndLevels, TwoToneSpectrum,
                         testing::Combine(testing::ValuesIn(Cases), testing::ValuesIn(SpectrumLevels)),
                         [](const auto& Info) {
                             const double Level = std::get<1>(Info.param);
                             return std::string(std::get<0>(Info.param).Name) + "_Minus"
                                    + std::to_string(static_cast<int>(-Level * 10)) + "Tenths";
                         });

class TwoToneExact : public testing::TestWithParam<int32_t> {};

// Every sample is the rounding of A·(p0·sin 2π·frac(n·f0/fs) + p1·sin 2π·frac(n·f1/fs)) in long double, near the
// start and at the end of the longest WAV file of the width. Far on, the reference's own n·f/fs is rounded to 2^-63
// of itself, which the slack allows for.
TEST_P(TwoToneExact, EverySampleRoundsTheLongDoubleFormula)
{
    const int32_t Bits = GetParam();
    const TTwoTone Tones{997.3, 15013.7, 3};
    const TPCMFormat Mode{Bits, 96000, 1};
    const long double TwoPi = 2 * std::numbers::pi_v<long double>;
    const long double Amp = Amplitude(Bits, -1.5);
    const long double Part0 = Tones.Ratio / (Tones.Ratio + 1.0L), Part1 = 1 / (Tones.Ratio + 1.0L);
    const uint64_t LastFrame = (uint64_t{1} << 32) / static_cast<uint64_t>(Bits / 8) - 20000;
    for (uint64_t First : {uint64_t{0}, LastFrame}) {
        const std::vector<int32_t> Samples = RenderSteady(ValuesOf(Tones, Mode.Rate), true, {Mode, -1.5, First, 20000});
        for (size_t I = 0; I < Samples.size(); ++I) {
            const auto Frame = static_cast<long double>(First + I);
            const long double Turns0 = Frame * Tones.Frequency0 / Mode.Rate;
            const long double Turns1 = Frame * Tones.Frequency1 / Mode.Rate;
            const long double Exact = Amp
                                      * (Part0 * std::sin(TwoPi * (Turns0 - std::floor(Turns0)))
                                         + Part1 * std::sin(TwoPi * (Turns1 - std::floor(Turns1))));
            const long double Slack = RoundingSlack + Amp * TwoPi * (Turns0 + Turns1) * std::exp2(-62.0L);
            ASSERT_LE(std::abs(Samples[I] - Exact), 0.5L + Slack) << "frame " << First + I;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, TwoToneExact, testing::Values(16, 24, 32),
                         [](const auto& Info) { return std::to_string(Info.param) + "Bit"; });

// CCIF's lines meet in phase every millisecond, so the sum reaches its peak; it never passes it. At -1 dB the peak
// lies 1576 steps below the highest code, so a sum louder than the level would show rather than be clamped there.
TEST(TwoTonePeak, SumReachesButNeverPassesTheLevelsAmplitude)
{
    constexpr double Level = -1;
    for (const TCase& Case : Cases) {
        const TPCMFormat Mode{16, Case.Mode.Rate, 1};
        const std::vector<int32_t> Samples = RenderSteady(ValuesOf(Case.Tones, Mode.Rate), true,
                                                          {Mode, Level, 0, static_cast<uint64_t>(10 * Mode.Rate)});
        const int32_t Peak = *std::max_element(Samples.begin(), Samples.end(),
                                               [](int32_t A, int32_t B) { return std::abs(A) < std::abs(B); });
        const double Amp = Amplitude(16, Level);
        EXPECT_LE(std::abs(Peak), std::lround(Amp)) << Case.Name;
        EXPECT_GE(std::abs(Peak), 0.95 * Amp) << Case.Name;
    }
}

TEST(TwoTonePlays, OnlyBelowTheNyquistFrequency)
{
    EXPECT_TRUE(PlaysAt(CcifTwoTone, 44100));
    EXPECT_FALSE(PlaysAt(CcifTwoTone, 40000));
    EXPECT_FALSE(PlaysAt(CcifTwoTone, 32000));
    EXPECT_TRUE(PlaysAt(SmpteTwoTone, 16000));
    EXPECT_FALSE(PlaysAt(SmpteTwoTone, 14000));
    EXPECT_FALSE(PlaysAt({0, 1000, 1}, 48000));
}

}  // namespace
