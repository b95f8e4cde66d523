// The ALSA device list, capabilities and format queries, on the PCMs of the test configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AlsaDevices.h"
#include "AlsaWaveOut.h"
#include "DeviceTestSupport.h"
#include "TempDir.h"

namespace {

constexpr uint32_t AllStandardFormats = (1u << 20) - 1;
constexpr uint32_t QueryFlags = WAVE_FORMAT_QUERY | WAVE_FORMAT_DIRECT;

// The two hinted PCMs of the test configuration whose names share their first 31 bytes.
const std::string LongName0 = "varnel_two_pcms_share_these_31_bytes_0";
const std::string LongName1 = "varnel_two_pcms_share_these_31_bytes_1";

std::vector<TWaveOutDevice> Devices(TAlsaWaveOut& Driver)
{
    std::vector<TWaveOutDevice> Listed;
    for (uint32_t Id = 0; Id < Driver.GetNumDevs(); ++Id) {
        TWaveOutDevice Device;
        EXPECT_EQ(Driver.GetDevice(Id, Device), MMSYSERR_NOERROR);
        Listed.push_back(Device);
    }
    return Listed;
}

std::vector<std::string> DeviceNames(TAlsaWaveOut& Driver)
{
    std::vector<std::string> Names;
    for (const TWaveOutDevice& Device : Devices(Driver))
        Names.push_back(Device.Name);
    return Names;
}

// The names as the capabilities hold them.
std::vector<std::string> CapsNames(TAlsaWaveOut& Driver)
{
    std::vector<std::string> Names;
    for (uint32_t Id = 0; Id < Driver.GetNumDevs(); ++Id) {
        WAVEOUTCAPSA Caps{};
        EXPECT_EQ(Driver.GetDevCaps(Id, &Caps), MMSYSERR_NOERROR);
        Names.emplace_back(Caps.szPname, strnlen(Caps.szPname, sizeof(Caps.szPname)));
    }
    return Names;
}

// The configuration hints "null" first and "default" after others; the broken PCM does not open; the JACK PCM,
// never asked, comes after every asked one.
TEST(AlsaDeviceList, HintedPcmsDefaultFirstNullLastTheOthersInHintOrder)
{
    TAlsaWaveOut Driver;
    EXPECT_EQ(DeviceNames(Driver), (std::vector<std::string>{"default", "varnel_null", "varnel_capture", "varnel_fixed",
                                                             LongName0, LongName1, "null", "varnel_jack"}));
}

TEST(AlsaDeviceList, HintedPcmsCarryTheirDescriptions)
{
    TAlsaWaveOut Driver;
    const std::vector<TWaveOutDevice> Listed = Devices(Driver);
    ASSERT_EQ(Listed.size(), 8u);
    EXPECT_EQ(Listed.front().Description, "Default output of the test configuration");
    EXPECT_EQ(Listed[4].Description, "The first of two long names");
    EXPECT_EQ(Listed[6].Description, "Discard all samples (playback) or generate zero samples (capture)");
    EXPECT_EQ(Listed.back().Description, "JACK Audio Connection Kit");
}

// The record carries the whole names, which tell the two apart; the capabilities hold the same 31 bytes of both.
TEST(AlsaDeviceList, TwoNamesSharingTheirFirst31BytesAreListedWhole)
{
    TAlsaWaveOut Driver({LongName0, LongName1});
    EXPECT_EQ(DeviceNames(Driver), (std::vector<std::string>{LongName0, LongName1}));
    const std::string Cut = LongName0.substr(0, 31);
    EXPECT_EQ(CapsNames(Driver), (std::vector<std::string>{Cut, Cut}));
}

TEST(AlsaDeviceList, NamedPcmsKeepTheirOrderLeavingOutThoseThatDoNotOpen)
{
    TAlsaWaveOut Driver({"varnel_capture", "varnel_broken", "varnel_null", "varnel_nowhere", "varnel_unplugged"});
    EXPECT_EQ(DeviceNames(Driver), (std::vector<std::string>{"varnel_capture", "varnel_null", "varnel_unplugged"}));
}

// A hinted JACK PCM is listed but never opened by the list: opening it would have libjack try to reach or start
// jackd and say so on standard error. Chosen (a query of that device), it is opened as any PCM is, and with no JACK
// server to reach, libjack says so.
TEST(AlsaDeviceList, HintedPcmThatStartsAServerIsListedUnopenedAndOpenedWhenChosen)
{
    const TScopedEnv NoServer("JACK_DEFAULT_SERVER", "varnel_no_such_jack_server");
    const TScopedEnv NoStart("JACK_NO_START_SERVER", "1");
    testing::internal::CaptureStderr();
    TAlsaWaveOut Driver;
    const std::vector<std::string> Names = DeviceNames(Driver);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto Jack = std::find(Names.begin(), Names.end(), "varnel_jack");
    ASSERT_NE(Jack, Names.end());
    const auto Id = static_cast<uint32_t>(Jack - Names.begin());
    WAVEOUTCAPSA Caps{};
    ASSERT_EQ(Driver.GetDevCaps(Id, &Caps), MMSYSERR_NOERROR);
    EXPECT_EQ(Caps.dwSupport, WAVECAPS_UNASKED);
    EXPECT_EQ(Caps.dwFormats, 0u);
    EXPECT_TRUE(StartsServer("varnel_jack"));
    EXPECT_FALSE(StartsServer("varnel_null"));
    EXPECT_FALSE(StartsServer("default"));

    const WAVEFORMATEXTENSIBLE Format = WaveFormatOf({16, 48000, 2});
    testing::internal::CaptureStderr();
    EXPECT_EQ(Driver.Open(nullptr, Id, &Format.Format, nullptr, nullptr, QueryFlags), MMSYSERR_ERROR);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("jack"), std::string::npos);
}

// The capabilities hold 31 bytes of the name; the record holds it whole, and the device opens by it: it plays into
// the named file.
TEST(AlsaDeviceList, LongNameIsWholeInTheRecordCutInTheCapsAndOpensWhole)
{
    TTempDir Dir;
    const auto File = Dir.File("a-file-name-well-beyond-the-caps.raw");
    const std::string Name = CaptureName(File);
    TAlsaWaveOut Driver({Name});
    ASSERT_EQ(Driver.GetNumDevs(), 1u);
    EXPECT_EQ(CapsNames(Driver), std::vector<std::string>{Name.substr(0, 31)});
    EXPECT_EQ(Devices(Driver).front().Name, Name);
    EXPECT_EQ(Devices(Driver).front().Description, "");

    const auto Format = WaveFormatOf({16, 48000, 2});
    HWAVEOUT Handle = nullptr;
    ASSERT_EQ(Driver.Open(&Handle, 0, &Format.Format, nullptr, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(Driver.Close(Handle), MMSYSERR_NOERROR);
    EXPECT_TRUE(std::filesystem::exists(File));
}

TEST(AlsaDeviceCaps, NullPlaysEveryStandardFormatInStereo)
{
    TAlsaWaveOut Driver({"varnel_null"});
    WAVEOUTCAPSA Caps{};
    ASSERT_EQ(Driver.GetDevCaps(0, &Caps), MMSYSERR_NOERROR);
    EXPECT_EQ(Caps.dwFormats, AllStandardFormats);
    EXPECT_EQ(Caps.wChannels, 2);
    EXPECT_EQ(Caps.szPname[sizeof(Caps.szPname) - 1], '\0');
}

TEST(AlsaDeviceCaps, BadIndexIsRefused)
{
    TAlsaWaveOut Driver({"varnel_null"});
    WAVEOUTCAPSA Caps{};
    EXPECT_EQ(Driver.GetDevCaps(1, &Caps), MMSYSERR_BADDEVICEID);
    TWaveOutDevice Device;
    EXPECT_EQ(Driver.GetDevice(1, Device), MMSYSERR_BADDEVICEID);
    HWAVEOUT Handle = nullptr;
    const auto Format = WaveFormatOf({16, 48000, 2});
    EXPECT_EQ(Driver.Open(nullptr, 1, &Format.Format, nullptr, nullptr, QueryFlags), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(Driver.Open(&Handle, 1, &Format.Format, nullptr, nullptr, 0), MMSYSERR_BADDEVICEID);
}

struct TQueryCase {
    const char* Name;
    WAVEFORMATEXTENSIBLE Format;
    bool Plays;
};

// Case names instead of raw bytes in test output.
void PrintTo(const TQueryCase& Case, std::ostream* Out) { *Out << Case.Name; }

WAVEFORMATEXTENSIBLE Changed(const TPCMFormat& Mode, void (*Change)(WAVEFORMATEXTENSIBLE&))
{
    WAVEFORMATEXTENSIBLE Format = WaveFormatOf(Mode);
    Change(Format);
    return Format;
}

const TQueryCase QueryCases[] = {
    {"Plain16Bit48kStereo", WaveFormatOf({16, 48000, 2}), true},
    {"Plain8Bit11kMono", WaveFormatOf({8, 11025, 1}), true},
    {"Extensible24Bit96kStereo", WaveFormatOf({24, 96000, 2}), true},
    {"Extensible32Bit192kMono", WaveFormatOf({32, 192000, 1}), true},
    {"TwelveBits",
     Changed({16, 48000, 2},
             [](auto& F) {
                 F.Format.wBitsPerSample = 12;
                 F.Format.nBlockAlign = 3;
                 F.Format.nAvgBytesPerSec = 144000;
             }),
     false},
    {"FloatTag",
     Changed({32, 48000, 2},
             [](auto& F) {
                 F.Format.wFormatTag = 3;
                 F.Format.cbSize = 0;
             }),
     false},
    {"ExtensibleFloat", Changed({32, 48000, 2}, [](auto& F) { F.SubFormat.Data1 = 3; }), false},
    {"ExtensibleWithoutExtension", Changed({24, 48000, 2}, [](auto& F) { F.Format.cbSize = 0; }), false},
    {"ExtensibleValidBitsDiffer", Changed({32, 48000, 2}, [](auto& F) { F.Samples.wValidBitsPerSample = 24; }), false},
    {"BlockAlignDisagrees", Changed({16, 48000, 2}, [](auto& F) { F.Format.nBlockAlign = 2; }), false},
    {"NoChannels",
     Changed({16, 48000, 2},
             [](auto& F) {
                 F.Format.nChannels = 0;
                 F.Format.nBlockAlign = 0;
                 F.Format.nAvgBytesPerSec = 0;
             }),
     false},
};

class AlsaQueryTest : public testing::TestWithParam<TQueryCase> {};

TEST_P(AlsaQueryTest, NullAnswersForItsFormats)
{
    const TQueryCase& Case = GetParam();
    TAlsaWaveOut Driver({"varnel_null"});
    const MMRESULT Result = Driver.Open(nullptr, 0, &Case.Format.Format, nullptr, nullptr, QueryFlags);
    if (Case.Plays)
        EXPECT_EQ(Result, MMSYSERR_NOERROR);
    else
        EXPECT_EQ(Result, WAVERR_BADFORMAT);
}

INSTANTIATE_TEST_SUITE_P(Formats, AlsaQueryTest, testing::ValuesIn(QueryCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A device that was there when listed and whose PCM no longer opens: queries and opens fail, the list stays.
TEST(AlsaUnpluggedDevice, QueryAndOpenFail)
{
    TAlsaWaveOut Driver({"varnel_unplugged"});
    ASSERT_EQ(Driver.GetNumDevs(), 1u);
    const TScopedEnv Unplugged("VARNEL_TEST_SLAVE", "varnel_missing");
    const auto Format = WaveFormatOf({16, 48000, 2});
    EXPECT_NE(Driver.Open(nullptr, 0, &Format.Format, nullptr, nullptr, QueryFlags), MMSYSERR_NOERROR);
    HWAVEOUT Handle = nullptr;
    EXPECT_NE(Driver.Open(&Handle, 0, &Format.Format, nullptr, nullptr, CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    EXPECT_EQ(Handle, nullptr);
    EXPECT_EQ(Driver.GetNumDevs(), 1u);
}

// A device plugged in after the start shows at the next rescan, one pulled out no longer does; the hints are read
// anew each time.
TEST(AlsaRescan, FindsThePcmsThatOpenNow)
{
    TAlsaWaveOut Driver({"varnel_null", "varnel_unplugged"});
    ASSERT_EQ(Driver.GetNumDevs(), 2u);
    {
        const TScopedEnv Unplugged("VARNEL_TEST_SLAVE", "varnel_missing");
        Driver.Rescan();
        EXPECT_EQ(DeviceNames(Driver), std::vector<std::string>{"varnel_null"});
    }
    Driver.Rescan();
    EXPECT_EQ(DeviceNames(Driver), (std::vector<std::string>{"varnel_null", "varnel_unplugged"}));

    TAlsaWaveOut Hinted;
    const std::vector<std::string> Before = DeviceNames(Hinted);
    Hinted.Rescan();
    EXPECT_EQ(DeviceNames(Hinted), Before);
}

TEST(AlsaRescan, OpenDevicePlaysOn)
{
    TAlsaWaveOut Driver({"varnel_null"});
    const auto Format = WaveFormatOf({16, 48000, 2});
    TDoneLog Log;
    HWAVEOUT Handle = nullptr;
    ASSERT_EQ(Driver.Open(&Handle, 0, &Format.Format, &TDoneLog::Callback, Log.Context(), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    Driver.Rescan();
    TBlock Block(4800, 1);
    ASSERT_EQ(Driver.PrepareHeader(Handle, &Block.Header), MMSYSERR_NOERROR);
    ASSERT_EQ(Driver.Write(Handle, &Block.Header), MMSYSERR_NOERROR);
    EXPECT_TRUE(Log.WaitFor(1));
    EXPECT_EQ(Driver.Close(Handle), MMSYSERR_NOERROR);
}

}  // namespace
