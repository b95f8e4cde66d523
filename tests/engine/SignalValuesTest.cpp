// Noise and two tones in the signal renderer: the same samples as their formulas buffer by buffer, levels that
// glide, crossings to and from the tone and the sweep that fade one out while the other comes in, and the glide-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Noise.h"
#include "SignalRender.h"
#include "SignalSamples.h"

namespace {

const TPCMFormat Mode{24, 48000, 2};

TSignal Pink(uint64_t Seed) { return {TSignalKind::PinkNoise, {}, {}, Seed, true, false}; }
TSignal TwoTones() { return {TSignalKind::TwoTone, {}, SmpteTwoTone, 0, false, false}; }
TSignal ToneSignal() { return {}; }
TSignal SweepSignal() { return {TSignalKind::Sweep, {100, 1000, 2}, {}, 0, false, false}; }

// The ring's blocks, one after another.
class TBlocks {
public:
    explicit TBlocks(uint32_t Frames) : Frames(Frames) {}

    std::vector<int32_t> Next(const TSignal& Signal, double Level, bool ToSilence = false)
    {
        const TSignalSetup Setup{{Mode, 1000, Level, Level}, Signal, Signal == Last ? Serial : ++Serial};
        Last = Signal;
        std::vector<uint8_t> Bytes(Frames * FrameBytesOf(Mode));
        RenderSignal(Setup, Bytes.data(), Frames, State, Place, ToSilence);
        return DecodeSamples(Bytes, Mode.Bits);
    }

    uint64_t Clock() const { return Place.Clock; }

private:
    uint32_t Frames;
    TRenderState State{};
    TSignalPlace Place{};
    TSignal Last{};
    uint64_t Serial = 0;
};

// The signal's formula at a steady level, from frame First.
std::vector<int32_t> Formula(const TSignal& Signal, double Level, uint64_t First, uint32_t Frames)
{
    const TChannelValues Values = [&Signal](int Channel, uint64_t From, uint32_t Count, double* Out) {
        if (Signal.Kind == TSignalKind::TwoTone)
            TwoToneValues(Signal.TwoTone, Mode.Rate, From, Count, Out);
        else
            NoiseValues({Signal.Kind == TSignalKind::WhiteNoise ? TNoiseColour::White : TNoiseColour::Pink, Signal.Seed,
                         Signal.IndependentChannels},
                        Mode.Rate, Channel, From, Count, Out);
    };
    const bool Same = !(Signal.Kind != TSignalKind::TwoTone && Signal.IndependentChannels);
    return RenderSteady(Values, Same, {Mode, Level, First, Frames, Frames});
}

double Rms(const std::vector<int32_t>& Samples, size_t From, size_t To)
{
    double Sum = 0;
    for (size_t I = From; I < To; ++I)
        Sum += double(Samples[I]) * Samples[I];
    return std::sqrt(Sum / static_cast<double>(To - From));
}

struct TCase {
    const char* Name;
    TSignal Signal;
};

class SignalValues : public testing::TestWithParam<TCase> {};

// After the first buffer, which glides in from silence, every buffer is the formula at its frames, whatever the
// buffers' length.
TEST_P(SignalValues, BuffersAfterTheGlideInAreTheFormula)
{
    for (uint32_t Frames : {2400u, 4801u}) {
        TBlocks Ring(Frames);
        Ring.Next(GetParam().Signal, -20);
        for (int Block = 0; Block < 3; ++Block) {
            const uint64_t First = Ring.Clock();
            EXPECT_EQ(Ring.Next(GetParam().Signal, -20), Formula(GetParam().Signal, -20, First, Frames))
                << Frames << " frames, block " << Block;
        }
    }
}

TEST_P(SignalValues, LevelChangeGlidesOverOneBuffer)
{
    TBlocks Ring(2400);
    Ring.Next(GetParam().Signal, -20);
    Ring.Next(GetParam().Signal, -20);
    const std::vector<int32_t> Glide = Ring.Next(GetParam().Signal, -40);
    EXPECT_GT(Rms(Glide, 0, 200), 3 * Rms(Glide, Glide.size() - 200, Glide.size()));
    const uint64_t First = Ring.Clock();
    EXPECT_EQ(Ring.Next(GetParam().Signal, -40), Formula(GetParam().Signal, -40, First, 2400));
}

TEST_P(SignalValues, GlideOutEndsInSilence)
{
    TBlocks Ring(2400);
    Ring.Next(GetParam().Signal, -6);
    const std::vector<int32_t> Last = Ring.Next(GetParam().Signal, -6, true);
    EXPECT_GT(Rms(Last, 0, 200), 1000);
    EXPECT_LT(Rms(Last, Last.size() - 20, Last.size()), 0.02 * Rms(Last, 0, 200));
}

// To and from the tone, a sweep, or noise of another seed: one buffer in which the one glides out while the other
// glides in, then the new signal alone.
TEST_P(SignalValues, CrossesOverToAndFromOtherSignals)
{
    const TSignal Self = GetParam().Signal;
    for (const TSignal& Other : {ToneSignal(), SweepSignal(), Pink(99), TwoTones()}) {
        if (Other == Self)
            continue;
        for (const auto& [From, To] : {std::pair{Self, Other}, std::pair{Other, Self}}) {
            TBlocks Ring(2400), Leaving(2400);
            Ring.Next(From, -20);
            Leaving.Next(From, -20);
            const std::vector<int32_t> Before = Ring.Next(From, -20);
            Leaving.Next(From, -20);
            const std::vector<int32_t> Crossing = Ring.Next(To, -20);
            const std::vector<int32_t> After = Ring.Next(To, -20);
            const std::string Name = std::to_string(int(From.Kind)) + " to " + std::to_string(int(To.Kind));
            // Neither jumps nor drops out: the crossing's level stays near the steady levels at both of its ends.
            const double Steady = std::min(Rms(Before, 0, Before.size()), Rms(After, 0, After.size()));
            EXPECT_GT(Rms(Crossing, 0, 400), 0.5 * Steady) << Name;
            EXPECT_GT(Rms(Crossing, Crossing.size() - 400, Crossing.size()), 0.5 * Steady) << Name;
            // Its first frame is what played, gliding out: the new signal comes in from nothing (a sweep from its
            // first frame, phase 0).
            const std::vector<int32_t> Out = Leaving.Next(From, -20, true);
            EXPECT_EQ(Crossing[0], Out[0]) << Name;
            EXPECT_EQ(Crossing[1], Out[1]) << Name;
            if (To == Self) {
                const uint64_t First = Ring.Clock();
                EXPECT_EQ(Ring.Next(To, -20), Formula(To, -20, First, 2400)) << Name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalValues,
                         testing::Values(TCase{"PinkNoise", Pink(5)},
                                         TCase{"WhiteNoise", {TSignalKind::WhiteNoise, {}, {}, 6, false, false}},
                                         TCase{"TwoTones", TwoTones()}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A noise above its highest level plays at the highest level: it never reaches full scale.
TEST(SignalValuesLevel, NoiseAboveItsHighestLevelPlaysAtIt)
{
    TBlocks Ring(4800);
    Ring.Next(Pink(3), 0);
    const uint64_t First = Ring.Clock();
    EXPECT_EQ(Ring.Next(Pink(3), 0), Formula(Pink(3), PinkNoiseLevelMax, First, 4800));
}

}  // namespace
