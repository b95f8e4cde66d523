// Signals in the ring on the simulated device: a sweep plays as rendered in one piece, ends in silence once,
// crossings between the tone and a sweep without a click, and the frequency heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "PcmSamples.h"
#include "SimEngine.h"
#include "VarnelWave.h"

namespace {

using TBytes = std::vector<char>;

const TPCMFormat Mode{16, 44100, 2};
constexpr uint32_t BufferFrames = 2205;  // 50 ms
constexpr size_t FrameBytes = 4;
// After a change, the head of the device's queue and the buffer after it play as they were rendered; the next
// completion renders the rest again, the first of them crossing over.
constexpr size_t Queued = 2;

class SignalRing : public SimEngineTest {
protected:
    // What the device plays next: the head of its queue, then that buffer handed back.
    TBytes PlayOne()
    {
        const WAVEHDR* Head = Sim.Queued().front();
        TBytes Played(Head->lpData, Head->lpData + Head->dwBufferLength);
        EXPECT_EQ(Sim.Complete(1), 1u);
        return Played;
    }

    TBytes Play(size_t Buffers)
    {
        TBytes Played;
        for (size_t I = 0; I < Buffers; ++I) {
            const TBytes One = PlayOne();
            Played.insert(Played.end(), One.begin(), One.end());
        }
        return Played;
    }

    // Frames of the engine's sweep from Frame, as one block rendered alone.
    TBytes SweepFrom(uint64_t Frame, uint64_t Frames) const
    {
        TBytes Bytes(Frames * FrameBytes);
        TRenderState State;
        TSignalPlace Place;
        const TSignalSetup Setup = Engine->Setup();
        SeekSweep(Setup, Frame, State, Place);
        RenderSignal(Setup, Bytes.data(), static_cast<uint32_t>(Frames), State, Place, false);
        return Bytes;
    }

    const TSweep Sweep{200, 5000, 1, TSweepLaw::Log};
};

// The largest step between neighbouring samples of either channel.
int32_t LargestStep(const TBytes& Bytes)
{
    const std::vector<int32_t> Samples = PcmSamples(Bytes, 16);
    int32_t Largest = 0;
    for (int32_t Channel = 0; Channel < 2; ++Channel) {
        const std::vector<int32_t> S = ChannelOf(Samples, 2, Channel);
        for (size_t K = 1; K < S.size(); ++K)
            Largest = std::max(Largest, std::abs(S[K] - S[K - 1]));
    }
    return Largest;
}

TBytes Slice(const TBytes& Bytes, size_t FromFrame, size_t Frames)
{
    const auto From = Bytes.begin() + static_cast<ptrdiff_t>(FromFrame * FrameBytes);
    return {From, From + static_cast<ptrdiff_t>(Frames * FrameBytes)};
}

// From the start to past its end: the sweep in one piece, then silence; the end is heard, and the display
// follows the frequency of the buffer the device took.
TEST_F(SignalRing, SweepPlayedOnceIsTheSweepInOnePieceThenSilence)
{
    Engine->SetSignal({TSignalKind::Sweep, Sweep});
    Start(Mode);
    const uint64_t Pass = SweepFrames(Sweep, Mode.Rate);
    const size_t Buffers = Pass / BufferFrames + 3;
    TBytes Played;
    std::vector<double> Heard;
    bool EndedEarly = false;
    for (size_t I = 0; I < Buffers; ++I) {
        const TBytes One = PlayOne();
        Played.insert(Played.end(), One.begin(), One.end());
        Heard.push_back(Engine->PlayingFrequency());
        EndedEarly = EndedEarly || (Engine->SignalEnded() && (I + 1) * BufferFrames < Pass);
    }
    EXPECT_TRUE(Played == SweepFrom(0, Buffers * BufferFrames));
    EXPECT_TRUE(std::all_of(Played.begin() + static_cast<ptrdiff_t>(Pass * FrameBytes), Played.end(),
                            [](char B) { return B == 0; }));
    EXPECT_FALSE(EndedEarly);
    EXPECT_TRUE(Engine->SignalEnded());
    EXPECT_NEAR(Heard[0], SweepFrequencyAt(Sweep, double(BufferFrames) / Mode.Rate), 1e-9);
    EXPECT_TRUE(std::is_sorted(Heard.begin(), Heard.end()));
    EXPECT_EQ(Heard.back(), Sweep.To);
}

struct TRepeatCase {
    const char* Name;
    TSweepRepeat Repeat;
};

class SignalRingRepeat : public SignalRing, public testing::WithParamInterface<TRepeatCase> {};

TEST_P(SignalRingRepeat, GoesOnPastTheEndWithoutEnding)
{
    TSweep Repeating = Sweep;
    Repeating.Repeat = GetParam().Repeat;
    Engine->SetSignal({TSignalKind::Sweep, Repeating});
    Start(Mode);
    const size_t Buffers = 3 * SweepFrames(Repeating, Mode.Rate) / BufferFrames;
    const TBytes Played = Play(Buffers);
    EXPECT_TRUE(Played == SweepFrom(0, Buffers * BufferFrames));
    EXPECT_FALSE(Engine->SignalEnded());
    EXPECT_LE(LargestStep(Played), LargestStep(SweepFrom(0, SweepFrames(Repeating, Mode.Rate))));
}

INSTANTIATE_TEST_SUITE_P(Modes, SignalRingRepeat,
                         testing::Values(TRepeatCase{"Repeat", TSweepRepeat::Repeat},
                                         TRepeatCase{"UpDown", TSweepRepeat::UpDown}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The tone plays; a sweep chosen crosses over the buffer after the playing one; from the next buffer on, the ring
// plays the sweep's frames as if it had started at that crossing. Chosen again, it starts again.
TEST_F(SignalRing, SweepChosenWhilePlayingCrossesOverOneBufferAndStartsThere)
{
    Engine->SetFrequency(3000);
    Engine->SetLevel(-1);
    Start(Mode);
    const TBytes Tone = Play(12);
    for (int Again = 0; Again < 2; ++Again) {
        Engine->SetSignal({TSignalKind::Sweep, Sweep});
        const TBytes Played = Play(Engine->Buffers().size() + 4);
        const TBytes Crossing = Slice(Played, Queued * BufferFrames, BufferFrames);
        const TBytes After = Slice(Played, (Queued + 1) * BufferFrames, 4 * BufferFrames);
        EXPECT_TRUE(After == SweepFrom(BufferFrames, 4 * BufferFrames)) << "choice " << Again;
        const int32_t Steady = std::max(LargestStep(Slice(Tone, BufferFrames, BufferFrames)), LargestStep(After));
        EXPECT_LE(LargestStep(Crossing), Steady) << "choice " << Again;
    }
}

// The tone chosen while the sweep plays takes over from the sweep's phase and glides to its frequency over one
// buffer: no step larger than a sine's at the higher of the two frequencies.
TEST_F(SignalRing, ToneChosenWhileSweepingGoesOnFromTheSweepAndGlides)
{
    Engine->SetFrequency(440);
    Engine->SetSignal({TSignalKind::Sweep, Sweep});
    Start(Mode);
    Play(8);
    Engine->SetSignal({TSignalKind::Tone, Sweep});
    const TBytes Played = Play(Queued + 3);
    const TBytes Crossing = Slice(Played, Queued * BufferFrames, BufferFrames);
    const double Highest = SweepFrequencyAt(Sweep, double((8 + Queued) * BufferFrames) / Mode.Rate);
    const double Amplitude = std::exp2(-12.0 / 6) * 32767;
    const double SineStep = 2 * Amplitude * std::sin(std::numbers::pi * Highest / Mode.Rate);
    EXPECT_LE(LargestStep(Crossing), SineStep + 1);
    EXPECT_EQ(Engine->PlayingFrequency(), 440);
    EXPECT_FALSE(Engine->SignalEnded());
}

// After a sweep played once, the window turns Power off: the ring glides out of silence, and a new start plays
// the sweep from its beginning again.
TEST_F(SignalRing, EndedSweepStopsAndStartsAgainFromItsBeginning)
{
    Engine->SetSignal({TSignalKind::Sweep, Sweep});
    Start(Mode);
    Play(SweepFrames(Sweep, Mode.Rate) / BufferFrames + 2);
    ASSERT_TRUE(Engine->SignalEnded());
    Sim.SetPace(TSimPace::Free);
    Engine->SetActive(false);
    EXPECT_FALSE(Engine->Active());
    Sim.SetPace(TSimPace::Manual);
    Start(Mode);
    EXPECT_FALSE(Engine->SignalEnded());
    EXPECT_TRUE(Play(3) == SweepFrom(0, 3 * BufferFrames));
}

TEST(SignalSetting, ClampedAndReadBack)
{
    TVarnel Engine;
    EXPECT_EQ(Engine.Signal(), TSignal{});
    Engine.SetSignal({TSignalKind::Sweep, {-5, 1e9, 0, TSweepLaw::Linear, TSweepRepeat::UpDown}});
    const TSignal Kept = Engine.Signal();
    EXPECT_EQ(Kept.Kind, TSignalKind::Sweep);
    EXPECT_EQ(Kept.Sweep.From, static_cast<double>(FrequencyRange.Min));
    EXPECT_EQ(Kept.Sweep.To, static_cast<double>(FrequencyRange.Max));
    EXPECT_EQ(Kept.Sweep.Seconds, static_cast<double>(SweepSecondsRange.Min));
    EXPECT_EQ(Kept.Sweep.Law, TSweepLaw::Linear);
    EXPECT_EQ(Kept.Sweep.Repeat, TSweepRepeat::UpDown);
    Engine.SetSignal({});
    EXPECT_EQ(Engine.PlayingFrequency(), Engine.Frequency());
}

struct TTitleCase {
    const char* Name;
    TSignalKind Kind;
    const char* Title;
};

class StreamTitle : public SimEngineTest, public testing::WithParamInterface<TTitleCase> {};

// A sound server's mixer lists the stream by what plays, whatever the signal.
TEST_P(StreamTitle, NamesTheSignalPlayingWhenOutputStarts)
{
    TSignal Signal;
    Signal.Kind = GetParam().Kind;
    Engine->SetSignal(Signal);
    Start(Mode);
    EXPECT_EQ(Sim.LastStreamTitle(), GetParam().Title);
}

const TTitleCase TitleCases[] = {
    {"Tone", TSignalKind::Tone, "Sine test tone"},     {"Sweep", TSignalKind::Sweep, "Sine sweep"},
    {"White", TSignalKind::WhiteNoise, "White noise"}, {"Pink", TSignalKind::PinkNoise, "Pink noise"},
    {"TwoTones", TSignalKind::TwoTone, "Two tones"},
};

INSTANTIATE_TEST_SUITE_P(Signals, StreamTitle, testing::ValuesIn(TitleCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
