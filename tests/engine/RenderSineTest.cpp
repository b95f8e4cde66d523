// Sine rendering: exact bytes, every layout, glide and seam, level and phase edges, invalid layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "VarnelWave.h"

namespace {

constexpr double PhaseTolerance = 1e-12;  // rad, a few ulps of accumulated phase
constexpr double Pi = std::numbers::pi;

// The engine's tone settings in one place; Apply sets them through the engine's own setters, so
// their clamps apply. Unset fields give 1000 Hz at 0 dB on both channels, with no phase difference
// or offset.
struct TTone {
    TPCMFormat Mode;
    double Frequency = 1000;
    double Level0 = 0;
    double Level1 = 0;
    double PhaseDif = 0;
    double PhaseOffset = 0;
};

void Apply(TVarnel& Engine, const TTone& Tone)
{
    Engine.SetMode(Tone.Mode);
    Engine.SetFrequency(Tone.Frequency);
    Engine.SetLevel0(Tone.Level0);
    Engine.SetLevel1(Tone.Level1);
    Engine.SetPhaseDif(Tone.PhaseDif);
    Engine.SetPhaseOffset(Tone.PhaseOffset);
}

// A start state already at the tone's targets, so that a block has no glide.
TRenderState SteadyState(const TTone& Tone)
{
    // Stereo splits the phase difference half each way about the offset: PhaseDif 1.0 with offset
    // 0.25 gives channel phases -0.25 and 0.75. Mono puts both channels at the offset, so the
    // difference has no effect.
    const double Half = Tone.Mode.Channels == 2 ? Tone.PhaseDif / 2 : 0;
    // Fields in order are Phase, PhaseInc, Amp0, Amp1, Phase0, Phase1. The start phase of 0.5 is
    // just a nonzero value; tests that need a known start set Phase to 0.
    return {0.5,
            PhaseIncrement(Tone.Mode.Rate, Tone.Frequency),
            Amplitude(Tone.Mode.Bits, Tone.Level0),
            Amplitude(Tone.Mode.Bits, Tone.Level1),
            Tone.PhaseOffset - Half,
            Tone.PhaseOffset + Half};
}

// The arithmetic is integer on the product: 16-bit stereo gives 4 bytes, 12-bit mono gives 1 and
// 12-bit stereo 3, matching the byte counts the invalid-layout cases expect.
size_t FrameBytes(const TPCMFormat& Mode) { return static_cast<size_t>(Mode.Channels * Mode.Bits / 8); }

std::vector<uint8_t> Render(const TVarnel& Engine, uint32_t Frames, TRenderState& State)
{
    // State is passed by reference and carries the phase and the glide from one call to the next,
    // so consecutive calls continue one waveform.
    std::vector<uint8_t> Bytes(Frames * FrameBytes(Engine.Mode()));
    RenderSine(Engine.Tone(), Bytes.data(), Frames, State);
    return Bytes;
}

// Samples in memory order (channel 0, channel 1, ...), decoded from the little-endian layout.
std::vector<int32_t> Samples(const std::vector<uint8_t>& Bytes, int32_t Bits)
{
    const size_t Width = static_cast<size_t>(Bits / 8);
    std::vector<int32_t> Result;
    for (size_t At = 0; At + Width <= Bytes.size(); At += Width) {
        if (Bits == 8) {
            // 8-bit samples are unsigned, with silence at 128.
            Result.push_back(Bytes[At] - 128);
            continue;
        }
        uint32_t Value = 0;
        for (size_t I = 0; I < Width; ++I)
            Value |= uint32_t{Bytes[At + I]} << (8 * I);
        const int Unused = 32 - Bits;
        // Sign extension: the sample's top bit is moved to bit 31 and shifted back arithmetically,
        // so 24-bit 0xFFFFFF becomes 0xFFFFFF00 and then -1.
        Result.push_back(static_cast<int32_t>(Value << Unused) >> Unused);
    }
    return Result;
}

std::string LayoutName(const TPCMFormat& Mode)
{
    return std::to_string(Mode.Bits) + (Mode.Channels == 1 ? "BitMono" : "BitStereo");
}

// Every sample width at both channel counts, all at the same rate.
const TPCMFormat Layouts[] = {{8, 48000, 1},  {8, 48000, 2},  {16, 48000, 1}, {16, 48000, 2},
                              {24, 48000, 1}, {24, 48000, 2}, {32, 48000, 1}, {32, 48000, 2}};

TEST(RenderSineWorkedExample, TwoBlocksOf16BitMono)
{
    TVarnel Engine;
    Apply(Engine, {{16, 8000, 1}, 1000});
    TRenderState State{};

    // 1000 Hz at 8000 Hz is an eighth of a turn, π/4, per frame. This first block glides from the
    // all-zero state, so it starts silent and its phase advances only 3π/8, not π; by its end the
    // increment and the 16-bit full-scale amplitude of a 0 dB level are reached.
    EXPECT_EQ(Render(Engine, 4, State), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x7C, 0x0C, 0x55, 0x35}));
    EXPECT_NEAR(State.Phase, 3 * Pi / 8, PhaseTolerance);
    EXPECT_NEAR(State.PhaseInc, Pi / 4, PhaseTolerance);
    EXPECT_EQ(State.Amp0, 32767);

    // The second block is steady: each sample is 32767·sin of the phase before it advances, at
    // 3π/8, 5π/8, 7π/8 and 9π/8. That gives 30273, 30273, 12539 and -12539, stored low byte first,
    // and the phase moves on by exactly π.
    EXPECT_EQ(Render(Engine, 4, State), (std::vector<uint8_t>{0x41, 0x76, 0x41, 0x76, 0xFB, 0x30, 0x05, 0xCF}));
    EXPECT_NEAR(State.Phase, 11 * Pi / 8, PhaseTolerance);
}

TEST(RenderSineEightBit, ZeroAndFullScaleCodes)
{
    const TTone Tone{{8, 8000, 1}, 2000};  // a quarter turn per frame: 0, +full, 0, -full
    TVarnel Engine;
    Apply(Engine, Tone);
    TRenderState State = SteadyState(Tone);
    State.Phase = 0;
    // Full scale is 127 either side of 128, so the peaks are 255 and 1 and code 0 is not used.
    EXPECT_EQ(Render(Engine, 4, State), (std::vector<uint8_t>{128, 255, 128, 1}));
}

// Frame 0 is the start state itself: a peak of sin = ±1 times an amplitude ending in .5.
TEST(RenderSineRounding, HalvesGoToEven)
{
    TVarnel Engine;
    Engine.SetMode({16, 48000, 2});
    const struct {
        double Amp0, Amp1;
        std::vector<int32_t> Expected;
    } Cases[] = {{2.5, 3.5, {2, 4}}, {-2.5, -3.5, {-2, -4}}, {0.5, 1.5, {0, 2}}};
    for (const auto& Case : Cases) {
        // Phase π/2, with both channel phases at 0, puts each channel at sin = 1, so each sample
        // is its amplitude rounded.
        TRenderState State{Pi / 2, 0, Case.Amp0, Case.Amp1, 0, 0};
        EXPECT_EQ(Samples(Render(Engine, 1, State), 16), Case.Expected) << Case.Amp0;
    }
}

class RenderSineLowestLevel : public testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(RenderSineLowestLevel, PeaksAtFullScaleOver2To19)
{
    // The lowest level is 2^-19 of full scale. 32767 and 127 fall below a half and round to 0,
    // 8388607/524288 = 15.99998 rounds to 16, and 2147483647/524288 rounds to 4096.
    const auto [Bits, Peak] = GetParam();
    const TTone Tone{{Bits, 48000, 2}, 12000, -114, -114};  // a quarter turn per frame reaches the peaks
    TVarnel Engine;
    Apply(Engine, Tone);
    TRenderState State = SteadyState(Tone);
    State.Phase = 0;
    const std::vector<int32_t> Rendered = Samples(Render(Engine, 8, State), Bits);
    const auto Largest = std::max_element(Rendered.begin(), Rendered.end(),
                                          [](int32_t A, int32_t B) { return std::abs(A) < std::abs(B); });
    EXPECT_EQ(std::abs(*Largest), Peak);
}

INSTANTIATE_TEST_SUITE_P(Widths, RenderSineLowestLevel,
                         testing::Values(std::pair{8, 0}, std::pair{16, 0}, std::pair{24, 16}, std::pair{32, 4096}),
                         [](const auto& Info) { return std::to_string(Info.param.first) + "Bit"; });

class RenderSineLayout : public testing::TestWithParam<TPCMFormat> {};

TEST_P(RenderSineLayout, SteadyToneHasNoSeamBetweenBlocks)
{
    const TTone Tone{GetParam(), 1234.5, -3, -9, 1.0, 0.25};
    TVarnel Engine;
    Apply(Engine, Tone);
    TRenderState Whole = SteadyState(Tone);
    // Split starts as a copy of Whole, so the only difference is where the block boundary falls.
    TRenderState Split = Whole;

    const std::vector<uint8_t> Once = Render(Engine, 8, Whole);
    std::vector<uint8_t> Twice = Render(Engine, 4, Split);
    const std::vector<uint8_t> Second = Render(Engine, 4, Split);
    Twice.insert(Twice.end(), Second.begin(), Second.end());

    EXPECT_EQ(Once, Twice);
    // The phases must match to the bit, not just within a tolerance.
    EXPECT_EQ(Whole.Phase, Split.Phase);
}

TEST_P(RenderSineLayout, GlideReachesTargetsAndWritesOnlyItsFrames)
{
    const TTone Tone{GetParam(), 440, -6, -12, 0.5, 1.5};
    TVarnel Engine;
    Apply(Engine, Tone);
    TRenderState State{};
    const size_t Bytes = 100 * FrameBytes(Tone.Mode);
    // The 16 guard bytes of 0xA5 past the 100 frames must come back untouched.
    std::vector<uint8_t> Memory(Bytes + 16, 0xA5);
    RenderSine(Engine.Tone(), Memory.data(), 100, State);

    // After 100 frames the glide has reached the state that SteadyState builds, with the
    // amplitudes matching to a relative 1e-12.
    const TRenderState Target = SteadyState(Tone);
    EXPECT_NEAR(State.PhaseInc, Target.PhaseInc, PhaseTolerance);
    EXPECT_NEAR(State.Amp0, Target.Amp0, Target.Amp0 * 1e-12);
    EXPECT_NEAR(State.Amp1, Target.Amp1, Target.Amp1 * 1e-12);
    EXPECT_NEAR(State.Phase0, Target.Phase0, PhaseTolerance);
    EXPECT_NEAR(State.Phase1, Target.Phase1, PhaseTolerance);
    EXPECT_TRUE(std::all_of(Memory.begin() + Bytes, Memory.end(), [](uint8_t B) { return B == 0xA5; }));
}

INSTANTIATE_TEST_SUITE_P(Layouts, RenderSineLayout, testing::ValuesIn(Layouts),
                         [](const auto& Info) { return LayoutName(Info.param); });

TEST(RenderSineStereo, PhaseDifPiNegatesChannel1)
{
    TVarnel Engine;
    Apply(Engine, {{16, 48000, 2}, 997, -6, -6, 4.0});  // clamped to π
    TRenderState State{};
    Render(Engine, 480, State);  // the glide from silence
    const std::vector<int32_t> Rendered = Samples(Render(Engine, 480, State), 16);
    for (size_t I = 0; I < Rendered.size(); I += 2)
        ASSERT_LE(std::abs(Rendered[I] + Rendered[I + 1]), 1) << I;
}

TEST(RenderSineMono, PhaseDifIsIgnored)
{
    TTone Tone{{16, 48000, 1}, 997, -6, -6, 2.0, 0.5};
    TVarnel Engine;
    Apply(Engine, Tone);
    TRenderState State{};
    const std::vector<uint8_t> WithDif = Render(Engine, 480, State);
    Tone.PhaseDif = 0;
    Apply(Engine, Tone);
    // Both renders start from the zero state, so even their glides must match byte for byte.
    State = {};
    EXPECT_EQ(Render(Engine, 480, State), WithDif);
}

TEST(RenderSinePhase, StaysWithinOneTurnUpToTheRate)
{
    TVarnel Engine;
    // 7999 Hz at 8000 Hz advances just under 2π per frame, so without reduction the phase would
    // pass 2π after one frame.
    Apply(Engine, {{16, 8000, 1}, 7999});
    TRenderState State = SteadyState({{16, 8000, 1}, 7999});
    for (int Frame = 0; Frame < 1000; ++Frame) {
        Render(Engine, 1, State);
        ASSERT_GE(State.Phase, 0);
        ASSERT_LE(State.Phase, 2 * Pi);
    }
}

// 10 kHz at 8 kHz: 2.5π per frame, reduced by 2π once, so the phase gains π/2 per frame and the samples stay
// those of the unreduced phase: 0, +full, 0, -full.
TEST(RenderSinePhase, AboveTheRateGrowsAndKeepsSamples)
{
    const TTone Tone{{16, 8000, 1}, 10000};
    TVarnel Engine;
    Apply(Engine, Tone);
    TRenderState State = SteadyState(Tone);
    State.Phase = 0;
    const std::vector<int32_t> Rendered = Samples(Render(Engine, 100, State), 16);
    EXPECT_NEAR(State.Phase, 100 * Pi / 2, 1e-9);
    const int32_t Expected[] = {0, 32767, 0, -32767};
    for (size_t K = 0; K < Rendered.size(); ++K)
        ASSERT_NEAR(Rendered[K], Expected[K % 4], 1) << K;
}

struct TInvalidLayoutCase {
    const char* Name;
    TPCMFormat Mode;
    size_t ZeroBytes;  // for 10 frames
};

class RenderSineInvalidLayout : public testing::TestWithParam<TInvalidLayoutCase> {};

TEST_P(RenderSineInvalidLayout, WritesZerosAndKeepsState)
{
    TVarnel Engine;
    Engine.SetMode(GetParam().Mode);
    std::vector<uint8_t> Memory(200, 0xA5);
    // Every field holds a distinct value and is compared bitwise afterwards, so a change to any
    // field the render touched shows.
    const TRenderState Start{1, 2, 3, 4, 5, 6};
    TRenderState State = Start;
    RenderSine(Engine.Tone(), Memory.data(), 10, State);

    const size_t Zeros = GetParam().ZeroBytes;
    // Zeros cover exactly 10 frames at the layout's block alignment, and nothing beyond them.
    EXPECT_TRUE(std::all_of(Memory.begin(), Memory.begin() + Zeros, [](uint8_t B) { return B == 0; }));
    EXPECT_TRUE(std::all_of(Memory.begin() + Zeros, Memory.end(), [](uint8_t B) { return B == 0xA5; }));
    EXPECT_EQ(std::memcmp(&State, &Start, sizeof(State)), 0);
}

// Block alignment is channels × bits / 8 in integers. Three 16-bit channels give 6 bytes a frame,
// so 60; 12-bit stereo gives 3, so 30; 12-bit mono gives 1, so 10. Zero or negative channel counts
// leave nothing written.
const TInvalidLayoutCase InvalidLayouts[] = {
    {"NoChannels", {16, 48000, 0}, 0},
    {"ThreeChannels", {16, 48000, 3}, 60},
    {"NegativeChannels", {16, 48000, -2}, 0},
    {"TwelveBits", {12, 48000, 2}, 30},
    {"TwelveBitsMonoStaysInItsFrames", {12, 48000, 1}, 10},  // a block alignment of 1 byte
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderSineInvalidLayout, testing::ValuesIn(InvalidLayouts),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
