// Modes played as they are: a plug PCM over a card fixed at 16-bit 48 kHz stereo takes only that, as aplay finds
// with ALSA's conversions switched off; with them on, aplay would play every mode through the plug.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "AlsaWaveOut.h"
#include "DeviceTestSupport.h"
#include "TempDir.h"

extern char** environ;

namespace {

const std::string FixedCard = "varnel_fixed";
constexpr uint32_t QueryFlags = WAVE_FORMAT_QUERY | WAVE_FORMAT_DIRECT;
constexpr uint32_t SilenceFrames = 480;  // 10 ms at 48 kHz; aplay needs something to play

struct THonestCase {
    const char* Name;
    TPCMFormat Mode;
    bool Plays;
};

// Case names instead of raw bytes in test output.
void PrintTo(const THonestCase& Case, std::ostream* Out) { *Out << Case.Name; }

const THonestCase HonestCases[] = {
    {"Card16Bit48kStereo", {16, 48000, 2}, true},
    {"Wider24Bit", {24, 48000, 2}, false},
    {"Wider32BitMono", {32, 48000, 1}, false},
    {"Narrower8BitMono", {8, 48000, 1}, false},
    {"Mono", {16, 48000, 1}, false},
    {"OtherRate", {16, 44100, 2}, false},
};

void PutLittleEndian(std::ofstream& Out, uint32_t Value, int Bytes)
{
    for (int I = 0; I < Bytes; ++I)
        Out.put(static_cast<char>(Value >> (8 * I)));
}

// A plain PCM wave file of silence in Mode, as aplay reads it.
void WriteSilentWave(const std::filesystem::path& File, const TPCMFormat& Mode)
{
    const auto Format = WaveFormatOf(Mode).Format;
    const uint32_t DataBytes = SilenceFrames * Format.nBlockAlign;
    std::ofstream Out(File, std::ios::binary);
    Out << "RIFF";
    PutLittleEndian(Out, 36 + DataBytes, 4);
    Out << "WAVEfmt ";
    PutLittleEndian(Out, 16, 4);
    PutLittleEndian(Out, WAVE_FORMAT_PCM, 2);
    PutLittleEndian(Out, Format.nChannels, 2);
    PutLittleEndian(Out, Format.nSamplesPerSec, 4);
    PutLittleEndian(Out, Format.nAvgBytesPerSec, 4);
    PutLittleEndian(Out, Format.nBlockAlign, 2);
    PutLittleEndian(Out, Format.wBitsPerSample, 2);
    Out << "data";
    PutLittleEndian(Out, DataBytes, 4);
    const char Zero = Mode.Bits == 8 ? '\x80' : '\0';  // 8-bit samples are unsigned
    Out << std::string(DataBytes, Zero);
}

// Whether aplay plays File on the PCM as it is: it succeeds, and it did not settle for another rate (it takes the
// nearest one and only warns). It reads the test configuration as we do.
bool AplayPlaysAsItIs(const std::string& Pcm, const std::filesystem::path& File, bool Conversions)
{
    const std::filesystem::path Errors = File.string() + ".errors";
    std::vector<std::string> Arguments{"aplay", "-D", Pcm};
    if (!Conversions)
        Arguments.insert(Arguments.end(), {"--disable-format", "--disable-channels", "--disable-resample"});
    Arguments.push_back(File.string());
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
        Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, Errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t Child = 0;
    const int Spawned = posix_spawnp(&Child, "aplay", &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    int Status = 0;
    if (Spawned != 0 || waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        return false;
    const std::vector<char> Said = ReadBytes(Errors);
    return std::string(Said.begin(), Said.end()).find("rate is not accurate") == std::string::npos;
}

class HonestModes : public testing::TestWithParam<THonestCase> {};

TEST_P(HonestModes, QueryAndOpenTakeWhatTheCardPlaysAsItIs)
{
    const THonestCase& Case = GetParam();
    TAlsaWaveOut Driver({FixedCard});
    ASSERT_EQ(Driver.GetNumDevs(), 1u);
    const auto Format = WaveFormatOf(Case.Mode);
    EXPECT_EQ(Driver.Open(nullptr, 0, &Format.Format, nullptr, nullptr, QueryFlags) == MMSYSERR_NOERROR, Case.Plays);
    HWAVEOUT Handle = nullptr;
    const MMRESULT Opened = Driver.Open(&Handle, 0, &Format.Format, nullptr, nullptr, WAVE_FORMAT_DIRECT);
    EXPECT_EQ(Opened == MMSYSERR_NOERROR, Case.Plays);
    if (Opened == MMSYSERR_NOERROR) {
        EXPECT_EQ(Driver.Close(Handle), MMSYSERR_NOERROR);
    }
}

TEST_P(HonestModes, AplayWithoutConversionsAgreesAndWithThemPlaysAll)
{
    const THonestCase& Case = GetParam();
    TTempDir Dir;
    const auto Wave = Dir.File("silence.wav");
    WriteSilentWave(Wave, Case.Mode);
    EXPECT_EQ(AplayPlaysAsItIs(FixedCard, Wave, false), Case.Plays);
    EXPECT_TRUE(AplayPlaysAsItIs(FixedCard, Wave, true));
}

INSTANTIATE_TEST_SUITE_P(Modes, HonestModes, testing::ValuesIn(HonestCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The capabilities name no standard format beyond the card's own.
TEST(HonestCaps, NameOnlyTheCardsOwnFormat)
{
    TAlsaWaveOut Driver({FixedCard});
    WAVEOUTCAPSA Caps{};
    ASSERT_EQ(Driver.GetDevCaps(0, &Caps), MMSYSERR_NOERROR);
    EXPECT_EQ(Caps.dwFormats, 1u << StandardFormatBit(48000, 16, 2));
    EXPECT_EQ(Caps.wChannels, 2);
}

}  // namespace
