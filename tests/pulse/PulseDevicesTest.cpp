// The sound server's outputs as wave-out devices: order, names kept and shown, formats, and a server that comes and
// goes.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "PulseDaemon.h"
#include "PulseFormat.h"
#include "PulseWaveOut.h"

namespace {

const TNullSink Speakers{"varnel_speakers", "Built-in Speakers"};
const TNullSink Headset{"varnel_headset", "USB Headset", "s24le", 96000, 2};

class PulseDevicesTest : public testing::Test {
protected:
    std::vector<std::string> Names()
    {
        std::vector<std::string> Listed;
        for (uint32_t Id = 0; Id < Driver.GetNumDevs(); ++Id) {
            TWaveOutDevice Device;
            EXPECT_EQ(Driver.GetDevice(Id, Device), MMSYSERR_NOERROR);
            Listed.push_back(Device.Name);
        }
        return Listed;
    }

    TWaveOutDevice Device(uint32_t Id)
    {
        TWaveOutDevice Listed;
        EXPECT_EQ(Driver.GetDevice(Id, Listed), MMSYSERR_NOERROR);
        return Listed;
    }
    std::string Detail(uint32_t Id) { return Device(Id).Description; }

    TPulseDaemon Daemon{{Speakers, Headset}};
    TPulseWaveOut Driver{Daemon.Server()};
};

// The default output first, stored as "default" as ALSA's is, then each sink, stored by its stable name and shown
// by its description, with its own name and the format it runs at behind it.
TEST_F(PulseDevicesTest, ListsTheDefaultOutputFirstThenEverySink)
{
    EXPECT_EQ(Names(), (std::vector<std::string>{"default", "varnel_speakers", "varnel_headset"}));
    EXPECT_EQ(Device(0).Label, "") << "shown as stored";
    EXPECT_EQ(Device(1).Label, "Built-in Speakers");
    EXPECT_EQ(Device(2).Label, "USB Headset");
    EXPECT_EQ(Detail(0),
              "The sound server's default output, now Built-in Speakers (varnel_speakers: 16-bit, 48 kHz, stereo)");
    EXPECT_EQ(Detail(1), "varnel_speakers: 16-bit, 48 kHz, stereo");
    EXPECT_EQ(Detail(2), "varnel_headset: 24-bit, 96 kHz, stereo");

    WAVEOUTCAPSA Caps{};
    ASSERT_EQ(Driver.GetDevCaps(2, &Caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(Caps.szPname, "varnel_headset");
    EXPECT_EQ(Caps.dwFormats, 1u << StandardFormatBit(96000, 8, 2) | 1u << StandardFormatBit(96000, 16, 2))
        << "the standard formats the sink plays unchanged";
    EXPECT_EQ(Caps.dwSupport & WAVECAPS_CONVERTS, WAVECAPS_CONVERTS) << "the server converts every other";
    EXPECT_EQ(Driver.GetDevCaps(3, &Caps), MMSYSERR_BADDEVICEID);
}

TEST_F(PulseDevicesTest, RescanFollowsTheServersSinksAndDefault)
{
    const int Module = Daemon.LoadNullSink({"varnel_hdmi", "HDMI Output"});
    ASSERT_GE(Module, 0);
    ASSERT_EQ(Daemon.Pactl({"set-default-sink", "varnel_headset"}).Status, 0);
    Driver.Rescan();
    EXPECT_EQ(Names(), (std::vector<std::string>{"default", "varnel_speakers", "varnel_headset", "varnel_hdmi"}));
    EXPECT_NE(Detail(0).find("now USB Headset"), std::string::npos) << Detail(0);

    ASSERT_EQ(Daemon.Pactl({"unload-module", std::to_string(Module)}).Status, 0);
    Driver.Rescan();
    EXPECT_EQ(Names(), (std::vector<std::string>{"default", "varnel_speakers", "varnel_headset"}));
}

// Without a server the back end lists nothing (the ALSA list stands alone); once one answers, a rescan finds it.
TEST_F(PulseDevicesTest, NoServerNoDevicesUntilARescanFindsOne)
{
    Daemon.Stop();
    Driver.Rescan();
    EXPECT_EQ(Driver.GetNumDevs(), 0u);
    HWAVEOUT Handle = nullptr;
    const auto Format = WaveFormatOf({16, 48000, 2});
    EXPECT_EQ(Driver.Open(&Handle, 0, &Format.Format, nullptr, nullptr, CALLBACK_FUNCTION), MMSYSERR_BADDEVICEID);

    ASSERT_TRUE(Daemon.Start());
    Driver.Rescan();
    EXPECT_EQ(Driver.GetNumDevs(), 3u);
}

TEST(PulseNoServer, ListsNothing)
{
    TPulseWaveOut Driver("unix:/nonexistent/varnel/native");
    EXPECT_EQ(Driver.GetNumDevs(), 0u);
}

struct TQueryCase {
    const char* Name;
    TPCMFormat Mode;
    std::vector<MMRESULT> Direct;  // by device: the default output (the speakers), the speakers, the headset
    MMRESULT Taken;                // on every device, converted where it must
};

// Asked for a mode as it is (WAVE_FORMAT_DIRECT), a server device says yes only where the server plays it unchanged:
// the sink's rate and channels, a width its format carries exactly. Without it, every mode the server takes.
class PulseQueryTest : public PulseDevicesTest, public testing::WithParamInterface<TQueryCase> {};

TEST_P(PulseQueryTest, AnswersForTheModeAsItIs)
{
    const auto Format = WaveFormatOf(GetParam().Mode);
    ASSERT_EQ(Driver.GetNumDevs(), GetParam().Direct.size());
    for (uint32_t Id = 0; Id < Driver.GetNumDevs(); ++Id) {
        EXPECT_EQ(Driver.Open(nullptr, Id, &Format.Format, nullptr, nullptr, WAVE_FORMAT_QUERY | WAVE_FORMAT_DIRECT),
                  GetParam().Direct[Id])
            << "device " << Id;
        EXPECT_EQ(Driver.Open(nullptr, Id, &Format.Format, nullptr, nullptr, WAVE_FORMAT_QUERY), GetParam().Taken)
            << "device " << Id;
    }
}

constexpr MMRESULT Yes = MMSYSERR_NOERROR;
constexpr MMRESULT No = WAVERR_BADFORMAT;

INSTANTIATE_TEST_SUITE_P(Modes, PulseQueryTest,
                         testing::Values(TQueryCase{"U8Mono11k", {8, 11025, 1}, {No, No, No}, Yes},
                                         TQueryCase{"S16Stereo48k", {16, 48000, 2}, {Yes, Yes, No}, Yes},
                                         TQueryCase{"S24OnA16BitSink", {24, 48000, 2}, {No, No, No}, Yes},
                                         TQueryCase{"S24Stereo96k", {24, 96000, 2}, {No, No, Yes}, Yes},
                                         TQueryCase{"S16OnA24BitSink", {16, 96000, 2}, {No, No, Yes}, Yes},
                                         TQueryCase{"S32Mono192k", {32, 192000, 1}, {No, No, No}, Yes},
                                         TQueryCase{"TwelveBits", {12, 48000, 2}, {No, No, No}, No},
                                         TQueryCase{"ThreeChannels", {16, 48000, 3}, {No, No, No}, No},
                                         TQueryCase{"RateAboveTheServers", {16, 400000, 2}, {No, No, No}, No}),
                         [](const auto& Case) { return std::string(Case.param.Name); });

TEST(PulseFormat, SpecTextSaysWhatASinkRunsAt)
{
    const struct {
        pa_sample_spec Spec;
        const char* Text;
    } Cases[] = {
        {{PA_SAMPLE_S16LE, 48000, 2}, "16-bit, 48 kHz, stereo"},
        {{PA_SAMPLE_FLOAT32LE, 44100, 6}, "32-bit float, 44.1 kHz, 6 channels"},
        {{PA_SAMPLE_S24_32LE, 96000, 1}, "24-bit in 32, 96 kHz, mono"},
        {{PA_SAMPLE_U8, 11025, 2}, "8-bit, 11.025 kHz, stereo"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(PulseSpecText(Case.Spec), Case.Text);
}

}  // namespace
