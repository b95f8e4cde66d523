// Two tones: the lines at their frequencies and ratio, no intermodulation above the floor, the peak within the
// level's amplitude, every sample the rounding of the long-double formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "SignalSamples.h"
#include "Spectrum.h"
#include "TwoTone.h"

namespace {

constexpr double LineTolerance = 0.01;  // dB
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

class TwoToneSpectrum : public testing::TestWithParam<TCase> {};

// One second: every frequency of the cases is a whole number of hertz, so each line sits on a bin of its own.
TEST_P(TwoToneSpectrum, LinesAtTheirFrequenciesAndRatioWithNoIntermodulation)
{
    const TCase& Case = GetParam();
    const int32_t Rate = Case.Mode.Rate;
    const double Level = -6;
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

    // Products a·f0 + b·f1 of orders 2 to 5, and the floor: the highest bin that is neither a line nor a product.
    std::set<size_t> Products;
    for (int A = -5; A <= 5; ++A)
        for (int B = -5; B <= 5; ++B) {
            const double Hz = std::abs(A * Case.Tones.Frequency0 + B * Case.Tones.Frequency1);
            const int Order = std::abs(A) + std::abs(B);
            if (Order >= 2 && Order <= 5 && Hz > 0 && Hz < Rate / 2.0)
                Products.insert(Bin(Hz));
        }
    Products.erase(Bin(Case.Tones.Frequency0));
    Products.erase(Bin(Case.Tones.Frequency1));
    double Floor = 0;
    for (size_t K = 1; K < Bins.size() / 2; ++K)
        if (!Products.count(K) && K != Bin(Case.Tones.Frequency0) && K != Bin(Case.Tones.Frequency1))
            Floor = std::max(Floor, LineAmplitude(Bins, K));
    EXPECT_LT(Floor, 1.0) << "the 24-bit floor lies far below one step";
    for (size_t K : Products)
        EXPECT_LE(LineAmplitude(Bins, K), Floor) << K << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoToneSpectrum, testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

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

// CCIF's lines meet in phase every millisecond, so the sum reaches its peak; it never passes it.
TEST(TwoTonePeak, SumReachesButNeverPassesTheLevelsAmplitude)
{
    for (const TCase& Case : Cases) {
        const TPCMFormat Mode{16, Case.Mode.Rate, 1};
        const std::vector<int32_t> Samples =
            RenderSteady(ValuesOf(Case.Tones, Mode.Rate), true, {Mode, 0, 0, static_cast<uint64_t>(10 * Mode.Rate)});
        const int32_t Peak = *std::max_element(Samples.begin(), Samples.end(),
                                               [](int32_t A, int32_t B) { return std::abs(A) < std::abs(B); });
        EXPECT_LE(std::abs(Peak), 32767) << Case.Name;
        EXPECT_GE(std::abs(Peak), 0.95 * 32767) << Case.Name;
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
