// Sweeps rendered: within 1 LSB of a long-double reference, the same in one piece, buffer by buffer and from any
// start, ends without a click, and an instantaneous frequency that follows the law.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PcmSamples.h"
#include "SignalRender.h"
#include "SweepWave.h"

namespace {

constexpr long double PiL = 3.141592653589793238462643383279502884L;
constexpr double FrequencyTolerance = 0.001;  // relative, of the law's frequency

size_t FrameBytes(const TPCMFormat& Mode) { return static_cast<size_t>(Mode.Channels * Mode.Bits / 8); }

TSignalSetup SweepSetup(const TPCMFormat& Mode, const TSweep& Sweep, double Level = 0, double PhaseDif = 0)
{
    TSignalSetup Setup;
    Setup.Tone = {Mode, 1000, Level, Level, PhaseDif, 0};
    Setup.Signal = {TSignalKind::Sweep, Sweep};
    Setup.Serial = 1;
    return Setup;
}

// Blocks of the given sizes, in turn, from the ring's start, as the ring renders them one after the other.
std::vector<uint8_t> RenderBlocks(const TSignalSetup& Setup, uint64_t Frames, const std::vector<uint32_t>& Sizes)
{
    std::vector<uint8_t> Bytes(Frames * FrameBytes(Setup.Tone.Mode));
    TRenderState State{};
    TSignalPlace Place{};
    for (uint64_t Done = 0, Turn = 0; Done < Frames; ++Turn) {
        const auto Block = static_cast<uint32_t>(std::min<uint64_t>(Sizes[Turn % Sizes.size()], Frames - Done));
        RenderSignal(Setup, &Bytes[Done * FrameBytes(Setup.Tone.Mode)], Block, State, Place, false);
        Done += Block;
    }
    return Bytes;
}

// Frames frames from Frame, rendered alone.
std::vector<uint8_t> RenderFrom(const TSignalSetup& Setup, uint64_t Frame, uint32_t Frames)
{
    std::vector<uint8_t> Bytes(Frames * FrameBytes(Setup.Tone.Mode));
    TRenderState State;
    TSignalPlace Place;
    SeekSweep(Setup, Frame, State, Place);
    RenderSignal(Setup, Bytes.data(), Frames, State, Place, false);
    return Bytes;
}

// The sweep's formulas in long double, straight from the law: the phase from the time, never reduced before sinl.
class TReferenceSweep {
public:
    TReferenceSweep(const TSweep& Sweep, int32_t Rate, int32_t Bits) : Sweep(Sweep), Rate(Rate)
    {
        const long double F1 = Sweep.From;
        const long double Ratio = static_cast<long double>(Sweep.To) / F1;
        L = std::nearbyint(F1 * Sweep.Seconds / std::log(Ratio)) / F1;
        const long double Length = Sweep.Law == TSweepLaw::Log ? L * std::log(Ratio) : Sweep.Seconds;
        Frames = static_cast<uint64_t>(std::nearbyint(Length * Rate));
        FadeOut = std::clamp<uint64_t>(static_cast<uint64_t>(std::nearbyint(Rate / Sweep.To)), 2, Frames / 2);
        FullScale = std::exp2(static_cast<long double>(Bits - 1)) - 1;
    }

    long double Phase(uint64_t Frame) const
    {
        const long double T = static_cast<long double>(Frame) / Rate;
        if (Sweep.Law == TSweepLaw::Log)
            return 2 * PiL * Sweep.From * L * (std::exp(T / L) - 1);
        return 2 * PiL
               * (Sweep.From * T + (static_cast<long double>(Sweep.To) - Sweep.From) * T * T / (2 * Sweep.Seconds));
    }

    int32_t Sample(uint64_t Frame) const
    {
        long double Gain = 1;
        const uint64_t Left = Frames - 1 - Frame;
        if (Left < FadeOut) {
            const long double Sine = std::sin(PiL / 2 * Left / FadeOut);
            Gain = Sine * Sine;
        }
        return static_cast<int32_t>(std::nearbyint(FullScale * Gain * std::sin(Phase(Frame))));
    }

    uint64_t Frames;

private:
    TSweep Sweep;
    int32_t Rate;
    long double L;
    uint64_t FadeOut;
    long double FullScale;
};

struct TExactCase {
    const char* Name;
    TSweep Sweep;
    int32_t Bits;
};

class SweepExact : public testing::TestWithParam<TExactCase> {};

// 600 s at 96 kHz takes the phase past ten million radians. One buffer of 50 ms in 29 is compared frame by frame,
// spread over the whole sweep, and the last two, with the fade.
TEST_P(SweepExact, WithinOneLsbOfTheLongDoubleFormulaOverTenMinutes)
{
    const TPCMFormat Mode{GetParam().Bits, 96000, 1};
    const TSignalSetup Setup = SweepSetup(Mode, GetParam().Sweep);
    const TReferenceSweep Reference(GetParam().Sweep, Mode.Rate, Mode.Bits);
    ASSERT_EQ(Reference.Frames, SweepFrames(GetParam().Sweep, Mode.Rate));
    constexpr uint32_t Block = 4800;
    const uint64_t Blocks = Reference.Frames / Block;
    int64_t Largest = 0;
    for (uint64_t B = 0; B * Block < Reference.Frames; ++B) {
        if (B % 29 != 0 && B + 2 < Blocks)
            continue;
        const uint64_t First = B * Block;
        const auto Count = static_cast<uint32_t>(std::min<uint64_t>(Block, Reference.Frames - First));
        const std::vector<int32_t> Samples = PcmSamples(RenderFrom(Setup, First, Count), Mode.Bits);
        for (uint32_t K = 0; K < Count; ++K)
            Largest = std::max<int64_t>(Largest, std::abs(int64_t{Samples[K]} - Reference.Sample(First + K)));
        ASSERT_LE(Largest, 1) << "at frame " << First;
    }
    EXPECT_EQ(PcmSamples(RenderFrom(Setup, Reference.Frames - 1, 1), Mode.Bits).front(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, SweepExact,
                         testing::Values(TExactCase{"LogUp24", {20, 20000, 600, TSweepLaw::Log}, 24},
                                         TExactCase{"LogUp32", {20, 20000, 600, TSweepLaw::Log}, 32},
                                         TExactCase{"LogDown32", {20000, 20, 600, TSweepLaw::Log}, 32},
                                         TExactCase{"LinearUp32", {20, 20000, 600, TSweepLaw::Linear}, 32}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TSameCase {
    const char* Name;
    TPCMFormat Mode;
    TSweep Sweep;
    double PhaseDif;  // rad
};

class SweepSame : public testing::TestWithParam<TSameCase> {};

// Two and a half passes: the ends of passes, their turns and the frames past a sweep played once.
TEST_P(SweepSame, InOnePieceBufferByBufferAndFromAnyStart)
{
    const TSameCase& Case = GetParam();
    const TSignalSetup Setup = SweepSetup(Case.Mode, Case.Sweep, -3, Case.PhaseDif);
    const uint64_t Pass = SweepFrames(Case.Sweep, Case.Mode.Rate);
    const uint64_t Frames = Pass * 5 / 2;
    const size_t Width = FrameBytes(Case.Mode);
    const std::vector<uint8_t> Whole = RenderBlocks(Setup, Frames, {static_cast<uint32_t>(Frames)});
    EXPECT_TRUE(RenderBlocks(Setup, Frames, {4410, 1, 127, 128, 129, 9999, 2205}) == Whole);

    std::vector<uint64_t> Starts;
    for (const uint64_t Edge : {uint64_t{0}, Pass, 2 * Pass})
        for (uint64_t Frame = Edge > 300 ? Edge - 300 : 0; Frame < Edge + 300; ++Frame)
            Starts.push_back(Frame);
    for (uint64_t Frame = 0; Frame < Frames; Frame += 97)
        Starts.push_back(Frame);
    constexpr uint32_t Span = 300;
    for (const uint64_t Start : Starts) {
        const std::vector<uint8_t> Alone = RenderFrom(Setup, Start, Span);
        const auto From = Whole.begin() + static_cast<ptrdiff_t>(Start * Width);
        const size_t Bytes = std::min<size_t>(Alone.size(), Whole.size() - Start * Width);
        ASSERT_TRUE(std::equal(Alone.begin(), Alone.begin() + static_cast<ptrdiff_t>(Bytes), From))
            << "from frame " << Start;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, SweepSame,
    testing::Values(
        TSameCase{"LogOnce16Stereo", {16, 44100, 2}, {20, 20000, 3, TSweepLaw::Log}, 0},
        TSameCase{
            "LinearRepeat24Stereo", {24, 48000, 2}, {15000, 100, 2, TSweepLaw::Linear, TSweepRepeat::Repeat}, 1.0},
        TSameCase{"LogUpDown8Mono", {8, 22050, 1}, {50, 5000, 2, TSweepLaw::Log, TSweepRepeat::UpDown}, 0},
        TSameCase{"LogUpDown32Stereo", {32, 96000, 2}, {1000, 40, 1, TSweepLaw::Log, TSweepRepeat::UpDown}, -2.0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TEndsCase {
    const char* Name;
    TPCMFormat Mode;
    TSweep Sweep;
    double PhaseDif;
};

class SweepEnds : public testing::TestWithParam<TEndsCase> {};

// Silence, one pass, silence: the steps into the first sample and out of the last are no larger than the largest
// step inside the pass, and each end sample lies within one step of zero (the step next to it, or 1 LSB).
TEST_P(SweepEnds, StartAndEndWithoutAClick)
{
    const TEndsCase& Case = GetParam();
    const TSignalSetup Setup = SweepSetup(Case.Mode, Case.Sweep, -1, Case.PhaseDif);
    const uint64_t Pass = SweepFrames(Case.Sweep, Case.Mode.Rate);
    const std::vector<int32_t> Samples = PcmSamples(RenderBlocks(Setup, Pass, {4096}), Case.Mode.Bits);
    for (int32_t Channel = 0; Channel < Case.Mode.Channels; ++Channel) {
        const std::vector<int32_t> S = ChannelOf(Samples, Case.Mode.Channels, Channel);
        int32_t Inside = 0;
        for (size_t K = 1; K < S.size(); ++K)
            Inside = std::max(Inside, std::abs(S[K] - S[K - 1]));
        const int32_t FirstStep = std::max(1, std::abs(S[1] - S[0]));
        const int32_t LastStep = std::max(1, std::abs(S.back() - S[S.size() - 2]));
        EXPECT_LE(std::abs(S.front()), std::min(Inside, FirstStep)) << "channel " << Channel;
        EXPECT_LE(std::abs(S.back()), std::min(Inside, LastStep)) << "channel " << Channel;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, SweepEnds,
    testing::Values(TEndsCase{"LogUp", {24, 96000, 1}, {20, 20000, 5, TSweepLaw::Log}, 0},
                    TEndsCase{"LogDown", {24, 96000, 1}, {20000, 20, 5, TSweepLaw::Log}, 0},
                    TEndsCase{"LinearUp", {16, 44100, 1}, {20, 20000, 3, TSweepLaw::Linear}, 0},
                    TEndsCase{"LinearDownToLow", {16, 48000, 1}, {1000, 31.7, 2, TSweepLaw::Linear}, 0},
                    TEndsCase{"ShiftedStereo", {24, 48000, 2}, {100, 10000, 2, TSweepLaw::Log}, 2.5},
                    TEndsCase{"EightBit", {8, 8000, 1}, {300, 3000, 1, TSweepLaw::Log}, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Upward zero crossings of Samples, in frames, placed between samples by the straight line through them.
std::vector<double> RisingCrossings(const std::vector<int32_t>& Samples)
{
    std::vector<double> Crossings;
    for (size_t K = 1; K < Samples.size(); ++K)
        if (Samples[K - 1] < 0 && Samples[K] >= 0)
            Crossings.push_back(static_cast<double>(K - 1) + double(-Samples[K - 1]) / (Samples[K] - Samples[K - 1]));
    return Crossings;
}

class SweepFrequency : public testing::TestWithParam<TSweep> {};

// Cycles counted between crossings over windows of about 20 ms (at least one cycle), set against the law at the
// window's middle; the fades at the ends are left out.
TEST_P(SweepFrequency, FollowsTheLawWithinATenthOfAPercent)
{
    const TPCMFormat Mode{24, 96000, 1};
    const TSweep& Sweep = GetParam();
    const TSignalSetup Setup = SweepSetup(Mode, Sweep, -1);
    const uint64_t Pass = SweepFrames(Sweep, Mode.Rate);
    const std::vector<double> Crossings = RisingCrossings(PcmSamples(RenderBlocks(Setup, Pass, {4800}), Mode.Bits));
    const double Window = 0.02 * Mode.Rate;
    const double Edge = Mode.Rate / std::min(Sweep.From, Sweep.To);
    double Worst = 0;
    size_t Windows = 0;
    for (size_t I = 0; I + 1 < Crossings.size();) {
        size_t J = I + 1;
        while (J + 1 < Crossings.size() && Crossings[J] - Crossings[I] < Window)
            ++J;
        const double Middle = (Crossings[I] + Crossings[J]) / 2;
        if (Crossings[I] > Edge && Crossings[J] < double(Pass) - Edge) {
            const double Measured = double(J - I) * Mode.Rate / (Crossings[J] - Crossings[I]);
            const double Law = SweepFrequencyAt(Sweep, Middle / Mode.Rate);
            Worst = std::max(Worst, std::abs(Measured / Law - 1));
            ++Windows;
        }
        I = J;
    }
    EXPECT_GT(Windows, 100u);
    EXPECT_LT(Worst, FrequencyTolerance);
}

INSTANTIATE_TEST_SUITE_P(Laws, SweepFrequency,
                         testing::Values(TSweep{20, 20000, 10, TSweepLaw::Log}, TSweep{20000, 20, 10, TSweepLaw::Log},
                                         TSweep{20, 20000, 10, TSweepLaw::Linear},
                                         TSweep{18000, 500, 4, TSweepLaw::Linear}),
                         [](const auto& Info) {
                             const TSweep& S = Info.param;
                             return std::string(S.Law == TSweepLaw::Log ? "Log" : "Linear")
                                    + (S.From < S.To ? "Up" : "Down");
                         });

// The synchronized log sweep: f1·L whole, the length L·ln(f2/f1) near the asked one, the law's end frequency.
TEST(SweepLaw, SynchronizedLengthAndFrequencies)
{
    const struct {
        TSweep Sweep;
        double Rate;  // L, s
    } Cases[] = {{{20, 20000, 10}, 29.0 / 20}, {{20000, 20, 10}, -28953.0 / 20000}, {{1000, 2000, 0.0001}, 0.001}};
    for (const auto& Case : Cases) {
        const long double L = SyncLogRate(Case.Sweep);
        EXPECT_NEAR(static_cast<double>(L), Case.Rate, 1e-15) << Case.Sweep.From;
        const long double Cycles = Case.Sweep.From * L;
        EXPECT_NEAR(static_cast<double>(Cycles), static_cast<double>(std::nearbyint(Cycles)), 1e-9);
        EXPECT_NEAR(SweepLength(Case.Sweep), static_cast<double>(L * std::log(Case.Sweep.To / Case.Sweep.From)), 1e-12);
        EXPECT_NEAR(SweepFrequencyAt(Case.Sweep, 0), Case.Sweep.From, 1e-9);
        EXPECT_NEAR(SweepFrequencyAt(Case.Sweep, SweepLength(Case.Sweep)), Case.Sweep.To, Case.Sweep.To * 1e-12);
    }
    const TSweep Linear{100, 300, 2, TSweepLaw::Linear};
    EXPECT_EQ(SweepLength(Linear), 2);
    EXPECT_DOUBLE_EQ(SweepFrequencyAt(Linear, 0.5), 150);
    EXPECT_EQ(SweepFrames(Linear, 48000), 96000u);
    const TSweep Steady{440, 440, 1.5};  // no log law between equal ends: a steady tone of the asked length
    EXPECT_EQ(SweepLength(Steady), 1.5);
    EXPECT_EQ(SweepFrequencyAt(Steady, 1), 440);
}

}  // namespace
