// Values per frame stored in every PCM layout: each sample in its place, rounded from its value, for frame counts
// that fill the packed groups of eight samples and counts that leave samples over, and nothing written past them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SignalSamples.h"

namespace {

constexpr size_t GuardBytes = 16;
constexpr uint8_t Guard = 0xA5;

// A value of (-1, 1) and the ends for every frame and channel, unlike its neighbours in time and across channels.
double PatternValue(int Channel, uint64_t Frame)
{
    return static_cast<double>(static_cast<int64_t>((Frame * 7919 + Channel * 104729) % 2001) - 1000) / 1000;
}

TChannelValues Pattern()
{
    return [](int Channel, uint64_t First, uint32_t Frames, double* Out) {
        for (uint32_t I = 0; I < Frames; ++I)
            Out[I] = PatternValue(Channel, First + I);
    };
}

struct TLayoutCase {
    int32_t Bits;
    int32_t Channels;
    uint32_t Frames;
    bool SameChannels;
};

class ValueLayout : public testing::TestWithParam<TLayoutCase> {};

TEST_P(ValueLayout, EverySampleIsItsValueRoundedInItsPlace)
{
    const TLayoutCase& Case = GetParam();
    const TPCMFormat Mode{Case.Bits, 48000, Case.Channels};
    const double FullScale = std::exp2(Case.Bits - 1) - 1;
    const uint64_t First = 5;
    const size_t Bytes = Case.Frames * FrameBytesOf(Mode);
    std::vector<uint8_t> Memory(Bytes + GuardBytes, Guard);
    RenderValues(Pattern(), Case.SameChannels, Mode, First, Case.Frames, {FullScale, FullScale, FullScale, FullScale},
                 {}, Memory.data());
    const std::vector<int32_t> Samples =
        DecodeSamples(std::vector<uint8_t>(Memory.begin(), Memory.begin() + Bytes), Case.Bits);
    ASSERT_EQ(Samples.size(), size_t{Case.Frames} * Case.Channels);
    for (size_t I = 0; I < Samples.size(); ++I) {
        const int Channel = Case.SameChannels ? 0 : static_cast<int>(I % Case.Channels);
        const double Expected = std::nearbyint(PatternValue(Channel, First + I / Case.Channels) * FullScale);
        ASSERT_EQ(Samples[I], Expected) << "sample " << I;
    }
    for (size_t At = Bytes; At < Memory.size(); ++At)
        ASSERT_EQ(Memory[At], Guard) << "byte " << At - Bytes << " past the frames";
}

INSTANTIATE_TEST_SUITE_P(Layouts, ValueLayout,
                         testing::Values(TLayoutCase{24, 2, 1, false}, TLayoutCase{24, 2, 3, false},
                                         TLayoutCase{24, 2, 4, false}, TLayoutCase{24, 2, 2053, false},
                                         TLayoutCase{24, 2, 2053, true}, TLayoutCase{24, 1, 1, false},
                                         TLayoutCase{24, 1, 7, false}, TLayoutCase{24, 1, 8, false},
                                         TLayoutCase{24, 1, 2053, false}, TLayoutCase{16, 2, 2053, false},
                                         TLayoutCase{8, 1, 2053, false}, TLayoutCase{32, 2, 2053, false}),
                         [](const auto& Info) {
                             const TLayoutCase& Case = Info.param;
                             return std::to_string(Case.Bits) + "Bit" + std::to_string(Case.Channels) + "Channels"
                                    + std::to_string(Case.Frames) + "Frames" + (Case.SameChannels ? "Same" : "");
                         });

}  // namespace
