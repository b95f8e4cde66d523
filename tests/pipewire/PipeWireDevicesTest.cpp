// The graph's outputs as devices: the default output first, then each sink by the name the desktop shows, stored by
// its node name, its tool tip telling its format and the graph's rate; queries answer for the mode as it is.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "FmtPCM.h"
#include "PipeWireDaemon.h"
#include "PipeWireWaveOut.h"
#include "SimWaveOut.h"

namespace {

const TPipeWireSink Main{"varnel_test", "Varnel test output"};
const TPipeWireSink Slow{"varnel_slow", "Varnel output at 44.1 kHz", 44100};

class PipeWireDevicesTest : public testing::Test {
protected:
    std::vector<TWaveOutDevice> Devices()
    {
        std::vector<TWaveOutDevice> Found;
        TWaveOutDevice Device;
        for (uint32_t Id = 0; Driver.GetDevice(Id, Device) == MMSYSERR_NOERROR; ++Id)
            Found.push_back(Device);
        return Found;
    }

    TPipeWireDaemon Daemon{{.Sinks = {Main, Slow}}};
    TPipeWireWaveOut Driver{Daemon.Remote()};
};

TEST_F(PipeWireDevicesTest, DefaultOutputFirstThenEachSinkByItsDescription)
{
    const auto Listed = Devices();
    ASSERT_EQ(Listed.size(), 3u);
    EXPECT_EQ(Listed[0].Name, "default");
    EXPECT_EQ(Listed[0].Description,
              "PipeWire's default output, now Varnel test output (varnel_test: 32-bit float, 48 kHz, stereo; the graph "
              "runs at 48 kHz)");
    EXPECT_EQ(Listed[1].Name, Main.Name);
    EXPECT_EQ(Listed[1].Label, Main.Description);
    EXPECT_EQ(Listed[1].Description, "varnel_test: 32-bit float, 48 kHz, stereo; the graph runs at 48 kHz");
    EXPECT_EQ(Listed[2].Name, Slow.Name);
    EXPECT_EQ(Listed[2].Label, Slow.Description);
    EXPECT_EQ(Listed[2].Description, "varnel_slow: 32-bit float, 44.1 kHz, stereo; the graph runs at 48 kHz");
    WAVEOUTCAPSA Caps{};
    ASSERT_EQ(Driver.GetDevCaps(1, &Caps), MMSYSERR_NOERROR);
    EXPECT_EQ(std::string(Caps.szPname), Main.Name);
    EXPECT_TRUE(Caps.dwSupport & WAVECAPS_CONVERTS);
}

// Asked for a mode as it is, a device says yes only where the graph plays it unchanged: the sink's rate, its
// channels, a width its float samples carry. Without WAVE_FORMAT_DIRECT the graph converts what it must.
struct TQueryCase {
    const char* Name;
    uint32_t Device;
    TPCMFormat Mode;
    MMRESULT Direct;
    MMRESULT Converted;
};

class PipeWireQueryTest : public PipeWireDevicesTest, public testing::WithParamInterface<TQueryCase> {};

TEST_P(PipeWireQueryTest, AnswersForTheModeAsItIs)
{
    const auto Format = WaveFormatOf(GetParam().Mode);
    EXPECT_EQ(Driver.Open(nullptr, GetParam().Device, &Format.Format, nullptr, nullptr,
                          WAVE_FORMAT_QUERY | WAVE_FORMAT_DIRECT),
              GetParam().Direct);
    EXPECT_EQ(Driver.Open(nullptr, GetParam().Device, &Format.Format, nullptr, nullptr, WAVE_FORMAT_QUERY),
              GetParam().Converted);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PipeWireQueryTest,
    testing::Values(TQueryCase{"DefaultAt48k16", 0, {16, 48000, 2}, MMSYSERR_NOERROR, MMSYSERR_NOERROR},
                    TQueryCase{"SinkAt48k24", 1, {24, 48000, 2}, MMSYSERR_NOERROR, MMSYSERR_NOERROR},
                    TQueryCase{"SinkAt48k8", 1, {8, 48000, 2}, MMSYSERR_NOERROR, MMSYSERR_NOERROR},
                    TQueryCase{"WiderThanFloatCarries", 1, {32, 48000, 2}, WAVERR_BADFORMAT, MMSYSERR_NOERROR},
                    TQueryCase{"RateTheGraphDoesNotRun", 1, {24, 96000, 2}, WAVERR_BADFORMAT, MMSYSERR_NOERROR},
                    TQueryCase{"MonoOnAStereoSink", 1, {16, 48000, 1}, WAVERR_BADFORMAT, MMSYSERR_NOERROR},
                    TQueryCase{"SinkAt44k", 2, {16, 44100, 2}, WAVERR_BADFORMAT, MMSYSERR_NOERROR},
                    TQueryCase{"SixChannels", 1, {16, 48000, 6}, WAVERR_BADFORMAT, WAVERR_BADFORMAT}),
    [](const auto& Case) { return std::string(Case.param.Name); });

// The engine's choice of a mode from a list: the first the graph plays unchanged; where none does, the first it
// takes, told as converted.
struct TChoiceCase {
    const char* Name;
    uint32_t Device;
    TPCMFormats Wanted;
    TPCMFormat Chosen;
    bool Converted;
};

class PipeWireModeChoiceTest : public PipeWireDevicesTest, public testing::WithParamInterface<TChoiceCase> {};

TEST_P(PipeWireModeChoiceTest, FirstUnchangedElseFirstConverted)
{
    const TUseDriver Use(Driver);
    TPCMFormat Found{};
    bool Converted = !GetParam().Converted;
    ASSERT_TRUE(FindDeviceFormat(GetParam().Device, GetParam().Wanted, Found, &Converted));
    EXPECT_EQ(Found, GetParam().Chosen);
    EXPECT_EQ(Converted, GetParam().Converted);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PipeWireModeChoiceTest,
    testing::Values(
        TChoiceCase{
            "SkipsWhatTheGraphResamples", 0, {{24, 96000, 2}, {24, 48000, 2}, {16, 44100, 2}}, {24, 48000, 2}, false},
        TChoiceCase{"StandardModeByItsCapabilityBit", 1, {{16, 44100, 2}, {16, 48000, 2}}, {16, 48000, 2}, false},
        TChoiceCase{"NoneUnchangedTakesTheFirstConverted", 1, {{24, 96000, 2}, {16, 44100, 2}}, {24, 96000, 2}, true},
        TChoiceCase{"SinkAtAnotherRateConvertsEveryMode", 2, {{16, 44100, 2}, {16, 48000, 2}}, {16, 44100, 2}, true}),
    [](const auto& Case) { return std::string(Case.param.Name); });

}  // namespace
