// Wave format descriptors, capability bits and the device mode search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FmtPCM.h"
#include "SimWaveOut.h"

namespace {

constexpr TPCMFormat Stereo(int32_t Bits, int32_t Rate) { return {Bits, Rate, 2}; }
constexpr TPCMFormat Mono(int32_t Bits, int32_t Rate) { return {Bits, Rate, 1}; }

struct TWaveFormatCase {
    const char* Name;
    TPCMFormat Mode;
    uint32_t ChannelMask;
    uint16_t Tag;
    uint16_t BlockAlign;
    uint32_t BytesPerSecond;
    uint16_t ExtensionSize;
};

// Block align is bytes per sample times channels, and bytes per second is that times the rate:
// 24-bit stereo gives 3 × 2 = 6 and 6 × 96000 = 576000. In these cases, 24 and 32 bits or more
// than two channels take the extensible tag with its 22 extra bytes; 8 and 16 bits in mono or
// stereo stay plain PCM with none.
const TWaveFormatCase WaveFormatCases[] = {
    {"Stereo24At96k", Stereo(24, 96000), 0, WAVE_FORMAT_EXTENSIBLE, 6, 576000, 22},
    {"Mono16At44k", Mono(16, 44100), 0, WAVE_FORMAT_PCM, 2, 88200, 0},
    {"Stereo8At11k", Stereo(8, 11025), 0, WAVE_FORMAT_PCM, 2, 22050, 0},
    {"Stereo32At48k", Stereo(32, 48000), 0, WAVE_FORMAT_EXTENSIBLE, 8, 384000, 22},
    {"ThreeChannels16Bit", {16, 48000, 3}, 7, WAVE_FORMAT_EXTENSIBLE, 6, 288000, 22},
};

class WaveFormat : public testing::TestWithParam<TWaveFormatCase> {};

TEST_P(WaveFormat, FillsWholeDescriptor)
{
    const TWaveFormatCase& Case = GetParam();
    WAVEFORMATEXTENSIBLE Format;
    // Filling every byte with 0xA5 first makes any field that MakeWaveFormat leaves unset fail its
    // check, instead of passing by chance as zero.
    std::memset(&Format, 0xA5, sizeof(Format));
    MakeWaveFormat(Format, Case.Mode, Case.ChannelMask);
    EXPECT_EQ(Format.Format.wFormatTag, Case.Tag);
    EXPECT_EQ(Format.Format.nChannels, Case.Mode.Channels);
    EXPECT_EQ(Format.Format.nSamplesPerSec, static_cast<uint32_t>(Case.Mode.Rate));
    EXPECT_EQ(Format.Format.nAvgBytesPerSec, Case.BytesPerSecond);
    EXPECT_EQ(Format.Format.nBlockAlign, Case.BlockAlign);
    EXPECT_EQ(Format.Format.wBitsPerSample, Case.Mode.Bits);
    EXPECT_EQ(Format.Format.cbSize, Case.ExtensionSize);
    EXPECT_EQ(Format.Samples.wValidBitsPerSample, Case.Mode.Bits);
    EXPECT_EQ(Format.dwChannelMask, Case.ChannelMask);
    EXPECT_EQ(std::memcmp(&Format.SubFormat, &KSDATAFORMAT_SUBTYPE_PCM, sizeof(GUID)), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveFormat, testing::ValuesIn(WaveFormatCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(FormatCapsBit, MapsStandardModesOnly)
{
    // Within one rate the four standard modes take neighbouring bits, as 8-bit mono at 16 and
    // 16-bit stereo at 19 for 96 kHz show. 24-bit, a non-standard rate, three channels or zero
    // channels map to -1.
    const struct {
        TPCMFormat Mode;
        int Bit;
    } Cases[] = {
        {Mono(8, 11025), 0},  {Stereo(16, 11025), 3},  {Stereo(16, 44100), 11}, {Mono(16, 48000), 14},
        {Mono(8, 96000), 16}, {Stereo(16, 96000), 19}, {Stereo(24, 48000), -1}, {Stereo(16, 32000), -1},
        {{16, 44100, 3}, -1}, {{8, 22050, 0}, -1},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(FormatCapsBit(Case.Mode), Case.Bit)
            << Case.Mode.Bits << "/" << Case.Mode.Rate << "x" << Case.Mode.Channels;
}

// Device 0 lists 16/44.1 stereo in its capabilities and plays 24/96 stereo when asked.
class FindDeviceFormatTest : public testing::Test {
protected:
    // One device whose capability mask holds only the 16-bit 44.1 kHz stereo bit, and which
    // accepts 24-bit 96 kHz stereo when queried.
    TSimWaveOut Sim{{{"Sim", 1u << FormatCapsBit(Stereo(16, 44100)), {Stereo(24, 96000)}}}};
    TUseDriver Use{Sim};
    // A mode in no list, so a test can tell whether the search wrote Found.
    TPCMFormat Found = Mono(8, 1234);
};

TEST_F(FindDeviceFormatTest, ListedStandardModeIsTakenWithoutQuery)
{
    EXPECT_TRUE(FindDeviceFormat(0, {Stereo(16, 44100), Stereo(24, 96000)}, Found));
    EXPECT_EQ(Found, Stereo(16, 44100));
    EXPECT_EQ(Sim.Queries(), 0u);
}

TEST_F(FindDeviceFormatTest, UnlistedModesAreQueriedInOrder)
{
    // 16/48 is unlisted and refused, 24/96 is queried and accepted, making two queries. The listed
    // 16/44.1 is never reached, so list order decides over the capability mask.
    EXPECT_TRUE(FindDeviceFormat(0, {Stereo(16, 48000), Stereo(24, 96000), Stereo(16, 44100)}, Found));
    EXPECT_EQ(Found, Stereo(24, 96000));
    EXPECT_EQ(Sim.Queries(), 2u);
    EXPECT_EQ(Sim.LastOpenFlags(), WAVE_FORMAT_QUERY | WAVE_FORMAT_DIRECT);
    EXPECT_EQ(Sim.LastFormat().Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(Sim.Opens(), 0u);
    EXPECT_FALSE(Sim.IsOpen());
}

TEST_F(FindDeviceFormatTest, NoPlayableModeLeavesFoundAlone)
{
    EXPECT_FALSE(FindDeviceFormat(0, {Stereo(16, 48000), Mono(32, 192000)}, Found));
    EXPECT_EQ(Found, Mono(8, 1234));
}

TEST_F(FindDeviceFormatTest, EmptyListReadsCapsButAsksNothing)
{
    EXPECT_FALSE(FindDeviceFormat(0, {}, Found));
    EXPECT_EQ(Sim.CapsReads(), 1u);
    EXPECT_EQ(Sim.Queries(), 0u);
    EXPECT_EQ(Found, Mono(8, 1234));
}

TEST_F(FindDeviceFormatTest, UnreadableCapsMeanEveryModeIsQueried)
{
    // Device 7 does not exist, so the capabilities can't be read and even the mode the mask would
    // list is queried and refused.
    EXPECT_FALSE(FindDeviceFormat(7, {Stereo(16, 44100), Stereo(24, 96000)}, Found));
    EXPECT_EQ(Sim.Queries(), 2u);
}

}  // namespace
