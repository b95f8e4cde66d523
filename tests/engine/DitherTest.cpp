// TPDF dither: a -90 dB tone in 16 bits, as the ring renders it, loses its quantization harmonics to a flat floor, the
// error is 0.5 LSB RMS, white and independent between the channels, and without dither (or at 32 bits) the samples
// are those of plain rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "SignalRender.h"
#include "SignalSamples.h"
#include "Spectrum.h"

namespace {

constexpr int32_t Rate = 48000;
constexpr double ToneHz = 1000;
constexpr double ToneLevel = -90;           // dB: about one LSB of peak in 16 bits
constexpr uint64_t Frames = 10 * 48000;     // 0.1 Hz bins; the harmonics fall on bins
constexpr double HarmonicAboveFloor = 10;   // dB, a harmonic stands out of the floor by at least this
constexpr double ErrorRmsTolerance = 0.1;   // of 0.5 LSB
constexpr double CorrelationLimit = 0.01;   // of the two channels' errors, about seven standard deviations
constexpr size_t WhitenessSegment = 4096;   // frames, 11.7 Hz bins
constexpr int WhitenessBands = 12;          // 2 kHz wide at 48 kHz
constexpr double WhitenessTolerance = 0.1;  // dB, about five times a band's random spread here

void Sine(int, uint64_t First, uint32_t Count, double* Out)
{
    for (uint32_t I = 0; I < Count; ++I) {
        const long double Turns = static_cast<long double>(First + I) * ToneHz / Rate;
        Out[I] = static_cast<double>(std::sin(2 * std::numbers::pi_v<long double> * (Turns - std::floor(Turns))));
    }
}

// The tone at its level from its first frame, through the signal renderer, a buffer of 50 ms at a time.
std::vector<int32_t> RenderTone(int32_t Bits, double Level, bool Dither, uint64_t Count)
{
    const TSignalSetup Setup{{{Bits, Rate, 1}, ToneHz, Level, Level}, {TSignalKind::Tone, {}, {}, 3, false, Dither}};
    TRenderState State = ToneTargets(Setup.Tone);
    TSignalPlace Place;
    Place.Started = true;
    constexpr uint32_t Block = 2400;
    std::vector<uint8_t> Bytes(Count * static_cast<size_t>(Bits / 8));
    for (uint64_t Done = 0; Done < Count; Done += Block)
        RenderSignal(Setup, Bytes.data() + Done * static_cast<size_t>(Bits / 8), Block, State, Place, false);
    return DecodeSamples(Bytes, Bits);
}

std::vector<double> Tone16(bool Dither)
{
    const std::vector<int32_t> Samples = RenderTone(16, ToneLevel, Dither, Frames);
    return {Samples.begin(), Samples.end()};
}

// How far bin K's power stands above the mean power of the 1000 bins around it, in dB.
double AboveFloor(const std::vector<TComplex>& Bins, size_t K)
{
    double Sum = 0;
    int Count = 0;
    for (size_t J = K - 500; J <= K + 500; ++J)
        if (J != K) {
            Sum += std::norm(Bins[J]);
            ++Count;
        }
    return 10 * std::log10(std::norm(Bins[K]) / (Sum / Count));
}

size_t HarmonicBin(int Harmonic) { return static_cast<size_t>(Harmonic * ToneHz * Frames / Rate); }

// Rounding is odd-symmetric (halves go to even), so the error of a sine has half-wave symmetry and holds only odd
// harmonics; the even ones are absent even without dither.
TEST(Dither, QuantizationHarmonicsShowWithoutDither)
{
    const std::vector<TComplex> Bins = Dft(Tone16(false));
    for (int Harmonic : {3, 5})
        EXPECT_GT(AboveFloor(Bins, HarmonicBin(Harmonic)), HarmonicAboveFloor) << "harmonic " << Harmonic;
}

TEST(Dither, NoHarmonicAboveTheFloorWithDither)
{
    const std::vector<TComplex> Bins = Dft(Tone16(true));
    EXPECT_GT(AboveFloor(Bins, HarmonicBin(1)), HarmonicAboveFloor) << "the tone itself stays";
    for (int Harmonic = 2; Harmonic <= 5; ++Harmonic)
        EXPECT_LT(AboveFloor(Bins, HarmonicBin(Harmonic)), HarmonicAboveFloor) << "harmonic " << Harmonic;
}

TEST(Dither, ErrorRmsIsHalfAnLsb)
{
    const std::vector<double> Samples = Tone16(true);
    std::vector<double> Exact(Frames);
    Sine(0, 0, static_cast<uint32_t>(Frames), Exact.data());
    const double Amp = Amplitude(16, ToneLevel);
    double Sum = 0;
    for (size_t I = 0; I < Frames; ++I)
        Sum += std::pow(Samples[I] - Amp * Exact[I], 2);
    EXPECT_NEAR(std::sqrt(Sum / Frames), 0.5, 0.5 * ErrorRmsTolerance);
}

// The error of each channel of a stereo tone at -90 dB in 16 bits, dithered: the sample less the exact value, in LSB.
struct TChannelErrors {
    std::vector<double> Left;
    std::vector<double> Right;
};

TChannelErrors StereoErrors()
{
    const std::vector<int32_t> Samples =
        RenderSteady(Sine, true, {{16, Rate, 2}, ToneLevel, 0, Frames, 2400, {true, 0xD1CE}});
    std::vector<double> Exact(Frames);
    Sine(0, 0, static_cast<uint32_t>(Frames), Exact.data());
    const double Amp = Amplitude(16, ToneLevel);
    TChannelErrors Errors;
    for (size_t I = 0; I < Frames; ++I) {
        Errors.Left.push_back(Samples[2 * I] - Amp * Exact[I]);
        Errors.Right.push_back(Samples[2 * I + 1] - Amp * Exact[I]);
    }
    return Errors;
}

double Correlation(const std::vector<double>& A, const std::vector<double>& B)
{
    double Cross = 0, SquaresA = 0, SquaresB = 0;
    for (size_t I = 0; I < A.size(); ++I) {
        Cross += A[I] * B[I];
        SquaresA += A[I] * A[I];
        SquaresB += B[I] * B[I];
    }
    return Cross / std::sqrt(SquaresA * SquaresB);
}

// Each channel draws its own dither: the two channels' errors are uncorrelated, as they are for two converters,
// so that dither adds as noise when the channels are summed rather than as a 6 dB louder copy. Over 480000 frames
// a correlation coefficient has a standard deviation of 0.0014.
TEST(Dither, ChannelsCarryIndependentDither)
{
    const TChannelErrors Errors = StereoErrors();
    EXPECT_LT(std::abs(Correlation(Errors.Left, Errors.Right)), CorrelationLimit);
}

// TPDF dither leaves a white error: the power of each of the twelve equal bands from 0 to the Nyquist frequency
// within a small spread of their mean. A dither shaped towards high frequencies, of the same distribution and RMS
// (the difference of consecutive uniform values is one), would tilt the bands by tens of decibels.
TEST(Dither, ErrorSpectrumIsWhite)
{
    const TChannelErrors Errors = StereoErrors();
    for (const std::vector<double>* Channel : {&Errors.Left, &Errors.Right}) {
        const std::vector<double> Power = AveragedPower(*Channel, WhitenessSegment);
        const double BinHz = static_cast<double>(Rate) / WhitenessSegment;
        const double BandHz = Rate / 2.0 / WhitenessBands;
        std::vector<double> Bands;
        for (int Band = 0; Band < WhitenessBands; ++Band)
            Bands.push_back(BandPower(Power, BinHz, Band * BandHz, (Band + 1) * BandHz));
        const double Mean = std::accumulate(Bands.begin(), Bands.end(), 0.0) / WhitenessBands;
        for (int Band = 0; Band < WhitenessBands; ++Band)
            EXPECT_NEAR(10 * std::log10(Bands[static_cast<size_t>(Band)] / Mean), 0, WhitenessTolerance)
                << "band " << Band * BandHz << " to " << (Band + 1) * BandHz << " Hz, channel "
                << (Channel == &Errors.Left ? "left" : "right");
    }
}

// At full scale the dither would step past the highest code; the sample stays at it instead of wrapping around.
TEST(Dither, FullScaleStaysWithinTheCodes)
{
    for (int32_t Bits : {8, 16, 24}) {
        const std::vector<int32_t> Samples = RenderSteady(Sine, true, {{Bits, Rate, 2}, 0, 0, 48000, 4800, {true, 5}});
        const std::vector<double> Exact = [] {
            std::vector<double> Values(48000);
            Sine(0, 0, 48000, Values.data());
            return Values;
        }();
        const double Amp = Amplitude(Bits, 0);
        for (size_t I = 0; I < Samples.size(); ++I)
            ASSERT_LE(std::abs(Samples[I] - Amp * Exact[I / 2]), 1.5) << Bits << " bits, sample " << I;
    }
}

TEST(Dither, ToneAt32BitsIsNotDithered)
{
    EXPECT_EQ(RenderTone(32, -20, true, 48000), RenderTone(32, -20, false, 48000));
    EXPECT_NE(RenderTone(24, -20, true, 48000), RenderTone(24, -20, false, 48000));
}

TEST(Dither, OffOrAt32BitsLeavesPlainRounding)
{
    for (int32_t Bits : {16, 32}) {
        const TSteadyRender Plain{{Bits, Rate, 2}, -20, 0, 4800};
        TSteadyRender Dithered = Plain;
        Dithered.Dither = {true, 1};
        const std::vector<uint8_t> Without = RenderSteadyBytes(Sine, true, Plain);
        if (Bits == 32)
            EXPECT_EQ(RenderSteadyBytes(Sine, true, Dithered), Without);
        else
            EXPECT_NE(RenderSteadyBytes(Sine, true, Dithered), Without);
        const double Amp = Amplitude(Bits, -20);
        std::vector<double> Exact(4800);
        Sine(0, 0, 4800, Exact.data());
        const std::vector<int32_t> Samples = DecodeSamples(Without, Bits);
        for (size_t I = 0; I < Samples.size(); ++I)
            ASSERT_EQ(Samples[I], std::lround(Amp * Exact[I / 2])) << Bits << " bits, sample " << I;
    }
}

}  // namespace
