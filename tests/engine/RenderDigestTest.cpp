// Renders of every signal against stored digests of their bytes: a change that moves any sample shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "SignalRender.h"

namespace {

// FNV-1a, 64 bits: enough to tell any changed byte from chance.
uint64_t Fnv1a(const std::vector<uint8_t>& Bytes)
{
    uint64_t Hash = 14695981039346656037ull;
    for (const uint8_t Byte : Bytes)
        Hash = (Hash ^ Byte) * 1099511628211ull;
    return Hash;
}

struct TDigestCase {
    std::string Name;
    TSignalSetup Setup;
    uint64_t Digest;  // of the bytes as rendered before the signals were described by descriptors

    friend void PrintTo(const TDigestCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

constexpr uint32_t BlockFrames = 4801;  // not a divisor of any rate: blocks end mid-period
constexpr int Blocks = 3;               // a glide in from silence, then steady blocks

// Blocks of the ring from its start, then one that glides out.
std::vector<uint8_t> RenderRing(const TSignalSetup& Setup)
{
    const TPCMFormat& Mode = Setup.Tone.Mode;
    const size_t BlockBytes = static_cast<size_t>(BlockFrames) * Mode.Channels * Mode.Bits / 8;
    std::vector<uint8_t> Bytes((Blocks + 1) * BlockBytes);
    TRenderState State;
    TSignalPlace Place;
    for (int Block = 0; Block <= Blocks; ++Block)
        RenderSignal(Setup, Bytes.data() + Block * BlockBytes, BlockFrames, State, Place, Block == Blocks);
    return Bytes;
}

TSignalSetup Tone(TPCMFormat Mode, double Frequency, double Level0, double Level1, double PhaseDif, double PhaseOffset)
{
    return {{Mode, Frequency, Level0, Level1, PhaseDif, PhaseOffset}, {}, 1};
}

TSignalSetup Dithered(TSignalSetup Setup)
{
    Setup.Signal.Dither = true;
    Setup.Signal.Seed = 12345;
    return Setup;
}

TSignalSetup WithSignal(TSignalSetup Setup, TSignal Signal)
{
    Setup.Signal = Signal;
    return Setup;
}

class RenderDigest : public testing::TestWithParam<TDigestCase> {};

TEST_P(RenderDigest, BytesAsStored) { EXPECT_EQ(Fnv1a(RenderRing(GetParam().Setup)), GetParam().Digest); }

const TDigestCase DigestCases[] = {
    {"Tone16Stereo", Tone({16, 48000, 2}, 1000, -12, -12, 0, 0), 241990575257990041u},
    {"Tone24StereoPhases", Tone({24, 44100, 2}, 997, -3, -20, 1.2, 0.4), 13140362017547199524u},
    {"Tone8Mono", Tone({8, 8000, 1}, 440, -6, -6, 0, 0), 11029170895799213087u},
    {"Tone32StereoHigh", Tone({32, 96000, 2}, 19999.5, 0, -114, -3.1, -2), 5211490795848308342u},
    {"Tone16Dithered", Dithered(Tone({16, 48000, 2}, 1000, -60, -60, 0, 0)), 16007737875561424911u},
    {"Sweep24", WithSignal(Tone({24, 48000, 2}, 1000, -6, -6, 0.5, 0), {TSignalKind::Sweep, {20, 20000, 0.2}}),
     1186124654535699491u},
    {"WhiteNoise16", WithSignal(Tone({16, 48000, 2}, 1000, -10, -10, 0, 0), {TSignalKind::WhiteNoise, {}, {}, 7}),
     7321373397571014753u},
    {"PinkNoise24", WithSignal(Tone({24, 44100, 2}, 1000, -20, -20, 0, 0), {TSignalKind::PinkNoise, {}, {}, 7, true}),
     13047768624370002441u},
    {"TwoTone16", WithSignal(Tone({16, 48000, 2}, 1000, -6, -6, 0, 0), {TSignalKind::TwoTone, {}, SmpteTwoTone}),
     15877172254202312573u},
};

INSTANTIATE_TEST_SUITE_P(Signals, RenderDigest, testing::ValuesIn(DigestCases),
                         [](const auto& Info) { return Info.param.Name; });

}  // namespace
