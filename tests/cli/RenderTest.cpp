// Rendering for a file: whole buffers as Power sends them, the same bytes on any number of threads, and a stop;
// for the tone, noise, two tones, dither and a sweep.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "SweepRender.h"
#include "ToneRender.h"
#include "VarnelWave.h"

namespace {

// The tone as Power sends it, one buffer at a time on one thread: the first from silence, the last gliding out.
std::vector<char> ReferenceBlocks(const TVarnel& Engine, const TRenderPlan& Plan)
{
    std::vector<char> Bytes(Plan.DataBytes());
    TRenderState State{};
    for (uint64_t Block = 0; Block < Plan.Blocks; ++Block) {
        char* Memory = Bytes.data() + Block * Plan.BlockBytes;
        (Block + 1 == Plan.Blocks ? RenderGlideOut : RenderSine)(Engine.Tone(), Memory, Plan.BlockFrames, State);
    }
    return Bytes;
}

std::vector<char> Rendered(const TVarnel& Engine, const TRenderPlan& Plan, unsigned Threads)
{
    std::vector<char> Bytes;
    const std::atomic<bool> Stop{false};
    const bool Done = RenderBlocks(
        Engine.Setup(), Plan, Threads,
        [&](const char* Data, size_t Count) {
            Bytes.insert(Bytes.end(), Data, Data + Count);
            return true;
        },
        Stop);
    EXPECT_TRUE(Done);
    return Bytes;
}

class ToneRender : public testing::Test {
protected:
    ToneRender()
    {
        Engine.SetMode({24, 96000, 2});
        Engine.SetFrequency(997.5);
        Engine.SetLevel0(-3);
        Engine.SetLevel1(-9);
        Engine.SetPhaseDif(1);
        Engine.SetLatency(0.05);
    }

    TVarnel Engine;
};

TEST_F(ToneRender, PlanCoversTheDurationInWholeBuffersAndNeverFewerThanTwo)
{
    EXPECT_EQ(PlanRender(Engine.Tone(), Engine.Latency(), 600).Blocks, 12000u);
    EXPECT_EQ(PlanRender(Engine.Tone(), Engine.Latency(), 600).BlockBytes, 28800u);
    EXPECT_EQ(PlanRender(Engine.Tone(), Engine.Latency(), 1.01).Blocks, 21u);
    EXPECT_EQ(PlanRender(Engine.Tone(), Engine.Latency(), 0.001).Blocks, 2u);
    Engine.SetMode({16, 44100, 2});
    Engine.SetLatency(0.055);  // 2425.5 frames: whole frames only
    EXPECT_EQ(PlanRender(Engine.Tone(), Engine.Latency(), 1).BlockFrames, 2425u);
    EXPECT_EQ(PlanRender(Engine.Tone(), Engine.Latency(), 1).Blocks, 19u);
}

// Several batches of shares, the last one part-filled, for each worker count; every count lands on the
// bytes of one thread rendering buffer after buffer.
TEST_F(ToneRender, EveryThreadCountGivesTheBytesOfOneThreadBufferAfterBuffer)
{
    const TRenderPlan Plan = PlanRender(Engine.Tone(), Engine.Latency(), 40.03);
    const std::vector<char> Reference = ReferenceBlocks(Engine, Plan);
    for (const unsigned Threads : {1u, 2u, 3u, 8u}) {
        const std::vector<char> Bytes = Rendered(Engine, Plan, Threads);
        ASSERT_EQ(Bytes.size(), Reference.size()) << Threads << " threads";
        EXPECT_TRUE(Bytes == Reference) << Threads << " threads";
    }
}

TEST_F(ToneRender, RefusingSinkOrStopFlagEndsIt)
{
    const TRenderPlan Plan = PlanRender(Engine.Tone(), Engine.Latency(), 60);
    size_t Calls = 0;
    const std::atomic<bool> Running{false};
    EXPECT_FALSE(RenderBlocks(
        Engine.Setup(), Plan, 2, [&](const char*, size_t) { return ++Calls < 2; }, Running));
    EXPECT_EQ(Calls, 2u);

    Calls = 0;
    const std::atomic<bool> Stopped{true};
    EXPECT_FALSE(RenderBlocks(
        Engine.Setup(), Plan, 2, [&](const char*, size_t) { return ++Calls > 0; }, Stopped));
    EXPECT_EQ(Calls, 0u);
}

// Noise, two tones and a dithered tone, rendered from a seed: every thread count, and the ring's buffers one after
// another, give the same bytes; another seed gives others.
struct TSignalFile {
    const char* Name;
    TSignal Signal;
};

class SignalFileRender : public testing::TestWithParam<TSignalFile> {};

TEST_P(SignalFileRender, SameSeedSameBytesOnEveryThreadCount)
{
    TVarnel Engine;
    Engine.SetMode({24, 96000, 2});
    Engine.SetLevel(-20);
    Engine.SetLatency(0.05);
    Engine.SetSignal(GetParam().Signal);
    const TRenderPlan Plan = PlanRender(Engine.Tone(), Engine.Latency(), 25.02);
    std::vector<char> Ring(Plan.DataBytes());
    TRenderState State{};
    TSignalPlace Place{};
    for (uint64_t Block = 0; Block < Plan.Blocks; ++Block)
        RenderSignal(Engine.Setup(), Ring.data() + Block * Plan.BlockBytes, Plan.BlockFrames, State, Place,
                     Block + 1 == Plan.Blocks);
    for (const unsigned Threads : {1u, 2u, 3u}) {
        const std::vector<char> Bytes = Rendered(Engine, Plan, Threads);
        EXPECT_TRUE(Bytes == Ring) << Threads << " threads";
    }
    TSignal Other = GetParam().Signal;
    ++Other.Seed;
    Engine.SetSignal(Other);
    EXPECT_EQ(Rendered(Engine, Plan, 2) == Ring, Other.Kind == TSignalKind::TwoTone && !Other.Dither);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalFileRender,
    testing::Values(TSignalFile{"PinkNoise", {TSignalKind::PinkNoise, {}, {}, 17, false, false}},
                    TSignalFile{"WhiteNoiseIndependent", {TSignalKind::WhiteNoise, {}, {}, 18, true, false}},
                    TSignalFile{"TwoTones", {TSignalKind::TwoTone, {}, CcifTwoTone, 19, false, false}},
                    TSignalFile{"DitheredTone", {TSignalKind::Tone, {}, {}, 20, false, true}},
                    TSignalFile{"DitheredPink", {TSignalKind::PinkNoise, {}, {}, 21, false, true}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A sweep of several batches, each block rendered alone from its index: every worker count gives the ring's
// buffers from a start, the last completed with silence.
TEST(SweepFileRender, EveryThreadCountGivesTheRingsBuffers)
{
    const TSignalSetup Setup{{{24, 96000, 2}, 1000, -3, -9, 1, 0},
                             {TSignalKind::Sweep, {20, 20000, 12.3, TSweepLaw::Log, TSweepRepeat::Once}},
                             1};
    const TRenderPlan Plan = PlanSweepRender(Setup, 0.05);
    ASSERT_EQ(Plan.BlockFrames, 4800u);
    ASSERT_EQ(Plan.Blocks, (SweepFrames(Setup.Signal.Sweep, 96000) + 4799) / 4800);
    std::vector<char> Ring(Plan.DataBytes());
    TRenderState State{};
    TSignalPlace Place{};
    for (uint64_t Block = 0; Block < Plan.Blocks; ++Block)
        RenderSignal(Setup, &Ring[Block * Plan.BlockBytes], Plan.BlockFrames, State, Place, false);
    const std::atomic<bool> Stop{false};
    for (const unsigned Threads : {1u, 2u, 3u, 8u}) {
        std::vector<char> Bytes;
        EXPECT_TRUE(RenderSweep(
            Setup, Plan, Threads,
            [&](const char* Data, size_t Count) {
                Bytes.insert(Bytes.end(), Data, Data + Count);
                return true;
            },
            Stop));
        EXPECT_TRUE(Bytes == Ring) << Threads << " threads";
    }
}

TEST(SweepFileRender, RefusingSinkOrStopFlagEndsIt)
{
    const TSignalSetup Setup{{{16, 48000, 2}, 1000, -3, -3, 0, 0}, {TSignalKind::Sweep, {20, 20000, 60}}, 1};
    const TRenderPlan Plan = PlanSweepRender(Setup, 0.05);
    size_t Calls = 0;
    const std::atomic<bool> Running{false};
    EXPECT_FALSE(RenderSweep(
        Setup, Plan, 2, [&](const char*, size_t) { return ++Calls < 2; }, Running));
    EXPECT_EQ(Calls, 2u);

    Calls = 0;
    const std::atomic<bool> Stopped{true};
    EXPECT_FALSE(RenderSweep(
        Setup, Plan, 2, [&](const char*, size_t) { return ++Calls > 0; }, Stopped));
    EXPECT_EQ(Calls, 0u);
}

}  // namespace
