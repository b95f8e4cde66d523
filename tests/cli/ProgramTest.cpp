// The program's command line run as a user runs it, with and without a display: rendered files read back by other
// readers, errors, what is refused before any window, play and the list.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "CaptureFiles.h"
#include "ChildProcess.h"
#include "Options.h"
#include "ProgramFixture.h"
#include "RingAudio.h"
#include "TempDir.h"
#include "VarnelWave.h"

namespace {

using namespace std::chrono_literals;

uint32_t Little(const std::vector<char>& Bytes, size_t At, size_t Size)
{
    uint32_t Value = 0;
    for (size_t I = 0; I < Size; ++I)
        Value |= uint32_t{static_cast<uint8_t>(Bytes[At + I])} << (8 * I);
    return Value;
}

// Chunk names in a RIFF file are four bytes wide, so this reads exactly four bytes from At for
// comparing with "RIFF", "WAVE", "fmt " and "data".
std::string Text(const std::vector<char>& Bytes, size_t At) { return {Bytes.begin() + At, Bytes.begin() + At + 4}; }

// The settings of one tone, as the command line gives them and as an engine takes them.
struct TTone {
    TPCMFormat Mode;
    // Level0 and Level1 are the two channels' levels, passed as --level0 and --level1; Configure
    // replaces both for a mono mode.
    double Frequency;
    double Level0;
    double Level1;
    int PhaseDifference;  // degrees
    int Latency;          // ms
    double Duration;      // s
};

std::string Number(double Value)
{
    char Buffer[64];
    // %.17g gives enough significant digits for any double to read back as the same value, so the
    // program parses exactly what the test's engine is given; 1234.5 prints as "1234.5".
    std::snprintf(Buffer, sizeof Buffer, "%.17g", Value);
    return Buffer;
}

std::vector<std::string> ToneArgs(const TTone& Tone)
{
    // The order matters: --duration and its value come last, so PlayGlidesOutOnSigterm can drop
    // them by cutting the final two entries.
    return {"--mode",
            ModeEntry(Tone.Mode),
            "--frequency",
            Number(Tone.Frequency),
            "--level0",
            Number(Tone.Level0),
            "--level1",
            Number(Tone.Level1),
            "--phase-difference",
            std::to_string(Tone.PhaseDifference),
            "--latency",
            std::to_string(Tone.Latency),
            "--duration",
            Number(Tone.Duration)};
}

// An engine set as the program sets it; a mono mode links the levels and drops the phase difference, as Power does.
void Configure(TVarnel& Engine, const TTone& Tone)
{
    Engine.SetMode(Tone.Mode);
    Engine.SetFrequency(Tone.Frequency);
    Engine.SetLevel0(Tone.Level0);
    Engine.SetLevel1(Tone.Level1);
    // Degrees to radians, worked in long double before the cast: 60 degrees gives pi/3, about
    // 1.0472.
    Engine.SetPhaseDif(static_cast<double>(Tone.PhaseDifference * std::numbers::pi_v<long double> / 180));
    // Milliseconds to seconds: a latency of 60 becomes 0.06.
    Engine.SetLatency(Tone.Latency * 0.001);
    // The phase difference is cleared after being set and both levels are replaced by the engine's
    // CombinedLevel, so a mono tone with pha_d=1 or two different levels still matches what the
    // program plays.
    if (Tone.Mode.Channels == 1) {
        Engine.SetPhaseDif(0);
        Engine.SetLevel(Engine.CombinedLevel());
    }
}

// Bytes in one ring buffer, as RingSize works them out from the engine's pre-buffer, its latency
// and the wave format of its mode; every expected file and every capture here is cut into buffers
// of this size.
uint32_t BufferBytes(const TVarnel& Engine)
{
    WAVEFORMATEXTENSIBLE Format;
    MakeWaveFormat(Format, Engine.Mode(), 0);
    return RingSize(Engine.PreBuffer(), Engine.Latency(), Format.Format).BufferBytes;
}

// What Power sends for the engine's settings when it stops after Buffers buffers: the last glides out.
std::vector<char> PowerBlocks(const TVarnel& Engine, size_t Buffers)
{
    const uint32_t Bytes = BufferBytes(Engine);
    // Frames per buffer is bytes over frame size; 16-bit stereo has 4 bytes a frame, 24-bit stereo
    // 6.
    const uint32_t Frames = Bytes / static_cast<uint32_t>(Engine.Mode().Channels * Engine.Mode().Bits / 8);
    std::vector<char> Audio(Buffers * Bytes);
    // One State runs through every block, so each buffer takes up the tone where the previous one
    // ended and the first starts from silence.
    TRenderState State{};
    for (size_t Block = 0; Block < Buffers; ++Block)
        (Block + 1 == Buffers ? RenderGlideOut : RenderSine)(Engine.Tone(), &Audio[Block * Bytes], Frames, State);
    return Audio;
}

// A WAV file of the mode holding exactly Audio: every header field, the pad byte of odd data.
testing::AssertionResult IsWav(const std::vector<char>& File, const TPCMFormat& Mode, const std::vector<char>& Audio)
{
    // 24 and 32 bits take the extensible format record with tag 0xFFFE, 8 and 16 bits the plain
    // PCM record with tag 1, as the libsndfile test also expects.
    const bool Extensible = Mode.Bits > 16;
    const uint32_t Record = Extensible ? 40 : 16;
    // RIFF header 12, fmt chunk header 8, the record, then the data chunk header 8: audio starts
    // at 44 in a plain file and at 68 in an extensible one.
    const size_t DataAt = 12 + 8 + Record + 8;
    // A data chunk of odd length is followed by one pad byte, which counts in the file size but
    // not in the data size.
    const size_t Pad = Audio.size() % 2;
    // Bytes per frame, the block align: 24-bit stereo gives 6, so the byte rate for 96 kHz is
    // 576000.
    const uint32_t Align = static_cast<uint32_t>(Mode.Channels * Mode.Bits / 8);
    // The size is checked first; every offset read below lies within a file of this size.
    if (File.size() != DataAt + Audio.size() + Pad)
        return testing::AssertionFailure() << "file of " << File.size() << " bytes for " << Audio.size();
    // Pairs of the value read and the value expected; the RIFF size is everything after its first
    // 8 bytes, pad included, while the data size excludes the pad.
    const std::vector<std::pair<uint32_t, uint32_t>> Fields{
        {Little(File, 4, 4), static_cast<uint32_t>(File.size() - 8)},
        {Little(File, 16, 4), Record},
        {Little(File, 20, 2), Extensible ? 0xFFFEu : 1u},
        {Little(File, 22, 2), static_cast<uint32_t>(Mode.Channels)},
        {Little(File, 24, 4), static_cast<uint32_t>(Mode.Rate)},
        {Little(File, 28, 4), Mode.Rate * Align},
        {Little(File, 32, 2), Align},
        {Little(File, 34, 2), static_cast<uint32_t>(Mode.Bits)},
        {Little(File, DataAt - 4, 4), static_cast<uint32_t>(Audio.size())},
    };
    for (size_t I = 0; I < Fields.size(); ++I)
        if (Fields[I].first != Fields[I].second)
            return testing::AssertionFailure() << "header field " << I << " is " << Fields[I].first;
    if (Text(File, 0) != "RIFF" || Text(File, 8) != "WAVE" || Text(File, 12) != "fmt "
        || Text(File, DataAt - 8) != "data")
        return testing::AssertionFailure() << "chunk names";
    // Beyond the common fields the extensible record holds an extra-size of 22 at 36, the valid
    // bits at 38, the speaker mask at 40 and the 16-byte sub-format at 44.
    if (Extensible) {
        static const char SubFormat[] = "\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
        const uint32_t Speakers = Mode.Channels == 1 ? 0x4 : 0x3;  // front centre; front left and right
        if (Little(File, 36, 2) != 22 || Little(File, 38, 2) != static_cast<uint32_t>(Mode.Bits)
            || std::memcmp(&File[44], SubFormat, 16) != 0)
            return testing::AssertionFailure() << "extensible record";
        if (Little(File, 40, 4) != Speakers)
            return testing::AssertionFailure() << "speaker mask " << Little(File, 40, 4) << ", not " << Speakers;
    }
    // The audio is compared from DataAt for Audio's length; the pad byte's value is not checked.
    if (!std::equal(Audio.begin(), Audio.end(), File.begin() + static_cast<ptrdiff_t>(DataAt)))
        return testing::AssertionFailure() << "audio differs from the engine's";
    return testing::AssertionSuccess();
}

std::string LayoutName(const TPCMFormat& Mode)
{
    // Test names need to be unique and the rate is left out, so each row of the suite differs in
    // bits or channels: {24, 96000, 2} is named 24BitStereo.
    return std::to_string(Mode.Bits) + (Mode.Channels == 1 ? "BitMono" : "BitStereo");
}

class RenderedFile : public ProgramTest, public testing::WithParamInterface<TPCMFormat> {};

// Power's buffers byte for byte: from silence, going on buffer after buffer, the last gliding out.
TEST_P(RenderedFile, HoldsPowersBuffersInAWavOfTheMode)
{
    // 1234.5 Hz, levels -3 and -10, 60 degrees apart, 60 ms buffers, half a second.
    const TTone Tone{GetParam(), 1234.5, -3, -10, 60, 60, 0.5};
    std::vector<std::string> Args{"--render", (Out.Path() / "tone.wav").string()};
    const auto More = ToneArgs(Tone);
    Args.insert(Args.end(), More.begin(), More.end());
    const TChildResult Result = Run(Args);
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out, "");
    EXPECT_EQ(Result.Err, "");

    TVarnel Engine;
    Configure(Engine, Tone);
    // The duration is rounded up to whole buffers, never cut short.
    const auto Blocks = static_cast<size_t>(std::ceil(Tone.Duration * 1000 / Tone.Latency));  // 9: 540 ms
    EXPECT_TRUE(IsWav(ReadBytes(Out.File("tone.wav")), GetParam(), PowerBlocks(Engine, Blocks)));

    // Runs soxi with one field flag on the rendered file and returns what it prints; a missing
    // soxi fails the expectation inside.
    const auto Soxi = [&](const char* Field) {
        const TChildResult Result = RunChild(SOXI_PROGRAM, {Field, (Out.Path() / "tone.wav").string()});
        EXPECT_EQ(Result.Status, 0) << "soxi (Debian package sox) is needed: " << SOXI_PROGRAM << "\n" << Result.Err;
        return Result.Out;
    };
    EXPECT_EQ(Soxi("-r"), std::to_string(GetParam().Rate) + "\n");
    EXPECT_EQ(Soxi("-b"), std::to_string(GetParam().Bits) + "\n");
    EXPECT_EQ(Soxi("-c"), std::to_string(GetParam().Channels) + "\n");
    // soxi -s counts frames: whole buffers' bytes over bytes per frame.
    EXPECT_EQ(Soxi("-s"),
              std::to_string(Blocks * BufferBytes(Engine) / (GetParam().Bits / 8 * GetParam().Channels)) + "\n");
}

// What libsndfile, a reader that knows the speaker mask, makes of the file: the speakers where the record carries
// them; a plain PCM record (8 and 16 bits) has none, and its one or two channels mean mono or left and right.
TEST_P(RenderedFile, NamesItsSpeakersToAReaderOfTheMask)
{
    const TPCMFormat Mode = GetParam();
    const auto Path = Out.File("tone.wav");
    // Only a mode is given, so tone, level and latency come from defaults; 0.2 s is enough for a
    // header and some audio.
    ASSERT_EQ(Run({"--render", Path.string(), "--duration", "0.2", "--mode", ModeEntry(Mode)}).Status, 0);
    SF_INFO Info{};
    SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Info);
    ASSERT_NE(File, nullptr) << sf_strerror(nullptr);
    // Indexed by bytes per sample less one: 8 bits picks PCM_U8, 32 bits PCM_32.
    const int Subtypes[] = {SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32};
    const bool Extensible = Mode.Bits > 16;
    EXPECT_EQ(Info.format, (Extensible ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | Subtypes[Mode.Bits / 8 - 1]);
    EXPECT_EQ(Info.channels, Mode.Channels);
    EXPECT_EQ(Info.samplerate, Mode.Rate);
    std::vector<int> Map(static_cast<size_t>(Info.channels));
    // sf_command returns nonzero only when the file carries a channel map, which a plain PCM
    // record cannot, so Mapped must equal Extensible.
    const bool Mapped =
        sf_command(File, SFC_GET_CHANNEL_MAP_INFO, Map.data(), static_cast<int>(sizeof(int) * Map.size()));
    EXPECT_EQ(Mapped, Extensible);
    const std::vector<int> Speakers = Mode.Channels == 1 ? std::vector<int>{SF_CHANNEL_MAP_CENTER}
                                                         : std::vector<int>{SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT};
    if (Extensible) {
        EXPECT_EQ(Map, Speakers);
    }
    sf_close(File);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RenderedFile,
                         testing::Values(TPCMFormat{8, 22050, 1}, TPCMFormat{8, 44100, 2}, TPCMFormat{16, 44100, 1},
                                         TPCMFormat{16, 48000, 2}, TPCMFormat{24, 96000, 1}, TPCMFormat{24, 96000, 2},
                                         TPCMFormat{32, 48000, 1}, TPCMFormat{32, 192000, 2}),
                         [](const auto& Info) { return LayoutName(Info.param); });

TEST_F(ProgramTest, RenderToStandardOutputStreamsTheSameWav)
{
    // The frequency is given as the note A4; the mode 24/48 is stereo at 6 bytes a frame.
    const std::vector<std::string> Tone{"--mode", "24/48", "--frequency", "A4", "--duration", "2", "--level", "-6"};
    std::vector<std::string> ToFile{"--render", (Out.Path() / "tone.wav").string()};
    ToFile.insert(ToFile.end(), Tone.begin(), Tone.end());
    std::vector<std::string> ToOutput{"--render", "-"};
    ToOutput.insert(ToOutput.end(), Tone.begin(), Tone.end());
    ASSERT_EQ(Run(ToFile).Status, 0);
    const TChildResult Streamed = Run(ToOutput);
    ASSERT_EQ(Streamed.Status, 0) << Streamed.Err;
    const std::vector<char> File = ReadBytes(Out.File("tone.wav"));
    // 68 header bytes plus 2 s of 48000 frames of 6 bytes, 576000 bytes of audio.
    EXPECT_EQ(File.size(), 68u + 2 * 48000 * 6);  // the extensible header, two seconds
    // Byte equality means the streamed header holds the same sizes as the file's, though standard
    // output cannot be seeked back to.
    EXPECT_TRUE(std::vector<char>(Streamed.Out.begin(), Streamed.Out.end()) == File);
}

// The manual's use: a reader that tells a pipe's format from its first read finds the header and the audio there.
TEST_F(ProgramTest, RenderToStandardOutputPipesIntoSox)
{
    for (const char* Mode : {"16/44.1", "24/96 m"}) {
        // pipefail makes the line fail when the program fails, not only when sox does; the paths
        // and the mode are single-quoted because "24/96 m" holds a space.
        const std::string Line = "set -o pipefail; '" + Program.string() + "' --render - --duration 1 --mode '" + Mode
                                 + "' | '" SOX_PROGRAM "' - -n stat";
        const TChildResult Result = Run({"-c", Line}, {}, "/bin/bash");
        EXPECT_EQ(Result.Status, 0) << Mode << ": " << Result.Err;
        // sox stat reports on standard error; a length of 1.0 s shows it read the header's format
        // and the whole second of audio.
        EXPECT_TRUE(std::regex_search(Result.Err, std::regex("Length \\(seconds\\): +1\\.0"))) << Result.Err;
    }
}

// The settings the window saved are the defaults: the first mode of the list the saved device plays, tone, latency.
TEST_F(ProgramTest, RenderWithoutToneOptionsWritesWhatTheWindowWouldPlay)
{
    // The device varnel_cli_48k plays none of 16/44.1, so the first entry it plays is 16/48 m;
    // that mono mode drops pha_d=1, and a latency of 100 cuts 1 s into 10 buffers.
    WriteSettings("[Settings]\ndevice=varnel_cli_48k\nfreq=440\nlevel=-6\npha_d=1\n"
                  "[Setup]\nmodes=16/44.1; 16/48 m; 16/48\nlatency=100\n");
    const TChildResult Result = Run({"--render", (Out.Path() / "tone.wav").string(), "--duration", "1"});
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    const TTone Tone{{16, 48000, 1}, 440, -6, -6, 0, 100, 1};
    TVarnel Engine;
    Configure(Engine, Tone);
    EXPECT_TRUE(IsWav(ReadBytes(Out.File("tone.wav")), Tone.Mode, PowerBlocks(Engine, 10)));
}

struct TFailedWrite {
    const char* Name;
    const char* File;  // inside the output folder
    // Passed to the child's options; the 1 << 20 row stops the write partway, since 3 s of 24/96
    // stereo is 96000 * 6 * 3 = 1728000 bytes.
    long FileSizeLimit;
};

class FailedWrite : public ProgramTest, public testing::WithParamInterface<TFailedWrite> {};

TEST_P(FailedWrite, LeavesNoFileAndSaysWhy)
{
    const std::filesystem::path Target = Out.Path() / GetParam().File;
    TChildOptions Options;
    Options.FileSizeLimit = GetParam().FileSizeLimit;
    const TChildResult Result =
        Run({"--render", Target.string(), "--duration", "3", "--mode", "24/96", "--level", "-1"}, Options);
    EXPECT_EQ(Result.Status, 1);
    EXPECT_TRUE(std::regex_match(Result.Err, std::regex("varnel: cannot write '" + Target.string() + "': [^\n]+\n")))
        << Result.Err;
    // Neither the target nor any file beside it may remain in the output folder.
    EXPECT_TRUE(FilesIn(Out.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedWrite,
                         testing::Values(TFailedWrite{"MissingFolder", "gone/tone.wav", -1},
                                         TFailedWrite{"FileSizeLimitHalfWay", "tone.wav", 1 << 20}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ProgramTest, FailedWriteKeepsTheFileThatWasThere)
{
    // A file already at the target; a write that fails must leave its six bytes and add nothing
    // beside it.
    std::ofstream(Out.File("tone.wav")) << "before";
    TChildOptions Options;
    Options.FileSizeLimit = 1 << 20;
    EXPECT_EQ(Run({"--render", Out.File("tone.wav").string(), "--duration", "3", "--mode", "24/96"}, Options).Status,
              1);
    EXPECT_EQ(FilesIn(Out.Path()), std::vector<std::filesystem::path>{"tone.wav"});
    EXPECT_EQ(ReadBytes(Out.File("tone.wav")), (std::vector<char>{'b', 'e', 'f', 'o', 'r', 'e'}));
}

struct TBadInput {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    const char* Err;  // the one line on standard error
};

class BadInput : public ProgramTest, public testing::WithParamInterface<TBadInput> {};

// Each case gives one line on standard error, nothing on standard output, and the status the row
// names: 2 for a command line refused, 1 for the device's refusal of a mode.
TEST_P(BadInput, OneLineNamingTheOptionAndTheStatus)
{
    const TChildResult Result = Run(GetParam().Args);
    EXPECT_EQ(Result.Status, GetParam().Status);
    EXPECT_EQ(Result.Err, std::string("varnel: ") + GetParam().Err + "\n");
    EXPECT_EQ(Result.Out, "");
}

// The device name is matched by case: Varnel_cli_null is refused though varnel_cli_null exists. In
// 16/32 half the rate is 16000 Hz, below both tones of ccif.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    testing::Values(
        TBadInput{"UnknownOption", {"--play", "--loud"}, 2, "unknown option '--loud'; see --help"},
        TBadInput{"NonNumeric",
                  {"--play", "--latency", "abc"},
                  2,
                  "--latency: 'abc' is not accepted; --latency takes MS, a number from 50 to 250, the length of one "
                  "buffer"},
        TBadInput{"ModeRefused",
                  {"--play", "--mode=16/1000"},
                  2,
                  "--mode: '16/1000' is not accepted; --mode takes ENTRY, one mode: bits (8, 16, 24 or 32), /, kHz, "
                  "and m for mono, such as 24/96 or 16/44.1 m"},
        TBadInput{"NoSuchDevice",
                  {"--play", "--device", "varnel_cli_nowhere"},
                  2,
                  "--device: no device is named 'varnel_cli_nowhere'; --list-devices shows them"},
        TBadInput{"NoSuchDeviceToRender",
                  {"--render", "-", "--duration", "1", "--device", "Varnel_cli_null"},
                  2,
                  "--device: no device is named 'Varnel_cli_null'; --list-devices shows them"},
        TBadInput{"ModeTheDeviceDoesNotPlay",
                  {"--play", "--device", "varnel_cli_48k", "--mode", "24/96"},
                  1,
                  "Unknown mode. 'varnel_cli_48k' plays none of: 24/96"},
        TBadInput{"TooLongForAWav",
                  {"--render", "-", "--duration", "1e6", "--mode", "32/192"},
                  2,
                  "--duration: a WAV file of 32/192 holds at most 2768 seconds"},
        TBadInput{"CcifAboveNyquist",
                  {"--render", "-", "--duration", "1", "--mode", "16/32", "--two-tone", "ccif"},
                  2,
                  "--two-tone: 19000 Hz and 20000 Hz must both lie below 16000 Hz in 16/32"},
        TBadInput{"DitherAt32Bits",
                  {"--render", "-", "--duration", "1", "--mode", "32/48", "--dither", "--seed", "1"},
                  2,
                  "--dither: not in 32-bit modes, whose step lies below any converter's noise"},
        TBadInput{"NoiseWithSweep",
                  {"--render", "-", "--duration", "1", "--noise", "pink", "--sweep", "20:20000"},
                  2,
                  "only one of --sweep, --noise and --two-tone may be given"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// As a user's shell starts it, with a display (Qt's offscreen platform, on which a window would run until closed)
// and without one. It runs under `timeout`, so a window opened by mistake fails the test instead of hanging it.
struct TStartLine {
    const char* Name;
    std::vector<std::string> Args;
    // True adds QT_QPA_PLATFORM=offscreen, so the toolkit finds a display without one being
    // attached.
    bool Display;
    int Status;
    std::string Err;  // the one line on standard error; empty for none
};

class StartLine : public ProgramTest, public testing::WithParamInterface<TStartLine> {};

TEST_P(StartLine, ExitStatusAndOneLineBeforeAnyWindow)
{
    // timeout sends KILL after 60 s, so a window opened by mistake ends in timeout's own status
    // rather than the row's.
    std::vector<std::string> Args{"-s", "KILL", "60", Program.string()};
    Args.insert(Args.end(), GetParam().Args.begin(), GetParam().Args.end());
    // The same two variables Run adds, set here because the program is started by timeout rather
    // than directly.
    TChildOptions Options{{"ALSA_CONFIG_PATH=" CLI_ALSA_CONFIG, "VARNEL_AUDIO=alsa"}};
    if (GetParam().Display)
        Options.Environment.push_back("QT_QPA_PLATFORM=offscreen");
    const TChildResult Result = RunChild("/usr/bin/timeout", Args, Options);
    EXPECT_EQ(Result.Status, GetParam().Status);
    // An empty Err in the row requires standard error to be empty.
    EXPECT_EQ(Result.Err, GetParam().Err.empty() ? "" : "varnel: " + GetParam().Err + "\n");
}

const std::string NoDisplay =
    "no display for the window; set DISPLAY or WAYLAND_DISPLAY, or give a command (see --help)";
// bb3 is a note name, B flat in octave 3, taken as a frequency.
const std::vector<std::string> FlatNoteToOutput{"--render", "-",     "--duration",  "0.1",
                                                "--mode",   "16/48", "--frequency", "bb3"};

// Each row once with a display and once without, but a start that is the window's, which needs one.
std::vector<TStartLine> StartLines()
{
    const TStartLine Rows[] = {
        {"ShortHelp", {"-h"}, true, 0, ""},
        {"Version", {"--version"}, true, 0, ""},
        {"RenderAFlatNote", FlatNoteToOutput, true, 0, ""},
        {"UnknownOption", {"--bogus"}, true, 2, "unknown option '--bogus'; see --help"},
        {"UnknownShortOption", {"-x"}, true, 2, "unknown option '-x'; see --help"},
        {"FileName", {"tone.wav"}, true, 2, "unexpected argument 'tone.wav'; see --help"},
        {"ToolkitValueMissing", {"-style"}, true, 2, "-style: a value is missing; see --help"},
        {"ToolkitRepeated", {"-style", "a", "-style", "b"}, true, 2, "-style is given more than once; see --help"},
        {"ToolkitWithCommand", {"-style", "fusion", "--play"}, true, 2, "unexpected argument '-style'; see --help"},
        {"RepeatedCommand", {"--play", "--play"}, true, 2, "--play is given more than once; see --help"},
        {"RepeatedToneOption",
         {"--render", "-", "--duration", "1", "--level", "-6", "--level", "-3"},
         true,
         2,
         "--level is given more than once; see --help"},
    };
    // The rows as given, each with a display.
    std::vector<TStartLine> Lines(std::begin(Rows), std::end(Rows));
    // Row is a copy, so clearing Display leaves Rows as they are; 11 rows give 22 entries, plus
    // the three below.
    for (TStartLine Row : Rows) {
        Row.Display = false;
        Lines.push_back(Row);
    }
    // The window's starts appear only without a display: with one, a window would open and run
    // until timeout.
    Lines.push_back({"Window", {}, false, 1, NoDisplay});
    Lines.push_back({"WindowWithToolkitOptions", {"-reverse", "-style", "fusion"}, false, 1, NoDisplay});
    Lines.push_back({"WindowOnX11", {"-platform", "xcb"}, false, 1, NoDisplay});
    return Lines;
}

INSTANTIATE_TEST_SUITE_P(Table, StartLine, testing::ValuesIn(StartLines()), [](const auto& Info) {
    // The suffix tells apart the two copies of each row, which share a Name.
    return std::string(Info.param.Name) + (Info.param.Display ? "WithDisplay" : "WithoutDisplay");
});

// A mistyped back end is said before anything plays or opens, window or command alike; a render with a mode of
// its own needs no device and takes no notice.
TEST_F(ProgramTest, UnknownBackEndIsRefusedWithOneLine)
{
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    };
    // VARNEL_AUDIO below lists alsa and then oss; one unknown entry is enough for a refusal.
    const std::string Refusal = "varnel: VARNEL_AUDIO names no audio back end 'oss' (known: pipewire, pulse, alsa)\n";
    const TCase Cases[] = {
        {{"--list-devices"}, 2, Refusal},
        {{"--play", "--duration", "1"}, 2, Refusal},
        {{"--render", "-", "--duration", "1"}, 2, Refusal},
        {{}, 2, Refusal},  // the window, on a display
        {{"--render", "-", "--duration", "0.1", "--mode", "16/48"}, 0, ""},
    };
    for (const TCase& Case : Cases) {
        std::vector<std::string> Args{"-s", "KILL", "60", Program.string()};
        Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
        const TChildResult Result =
            RunChild("/usr/bin/timeout", Args,
                     {{"ALSA_CONFIG_PATH=" CLI_ALSA_CONFIG, "QT_QPA_PLATFORM=offscreen", "VARNEL_AUDIO=alsa,oss"}});
        EXPECT_EQ(Result.Status, Case.Status) << testing::PrintToString(Case.Args);
        EXPECT_EQ(Result.Err, Case.Err) << testing::PrintToString(Case.Args);
    }
}

// A frequency the mode cannot carry plays at its alias, as asked; a note on standard error names what is heard.
TEST_F(ProgramTest, AliasIsPlayedAndTold)
{
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    };
    const auto Note = [](const std::string& Text) { return "varnel: " + Text + "\n"; };
    // Each heard frequency folds the asked one about the rate: 44100 - 30000 = 14100, 100000 -
    // 96000 = 4000, 8000 - 5000 = 3000. 20000 Hz lies below half of 96000, so nothing is said.
    const TCase Cases[] = {
        {{"--render", "-", "--mode", "16/44.1", "--frequency", "30000"},
         Note("30000 Hz is at or above half the rate of 16/44.1; heard at 14100 Hz")},
        {{"--render", "-", "--mode", "24/96 m", "--frequency", "100000"},
         Note("100000 Hz is at or above half the rate of 24/96 m; heard at 4000 Hz")},
        {{"--render", "-", "--mode", "24/96", "--frequency", "20000"}, ""},
        {{"--play", "--device", "varnel_cli_capture", "--mode", "8/8", "--frequency", "5000"},
         Note("5000 Hz is at or above half the rate of 8/8; heard at 3000 Hz")},
    };
    for (const TCase& Case : Cases) {
        std::vector<std::string> Args = Case.Args;
        Args.insert(Args.end(), {"--duration", "0.1"});
        // The play case writes through the capture PCM into played.raw; the renders ignore this
        // variable.
        const TChildResult Result = Run(Args, {{"VARNEL_TEST_CAPTURE=" + Out.File("played.raw").string()}});
        EXPECT_EQ(Result.Status, 0) << testing::PrintToString(Args) << Result.Err;
        EXPECT_EQ(Result.Err, Case.Err) << testing::PrintToString(Args);
    }
}

// As `varnel --render - | head` sees it: the reader went away, which needs no message.
TEST_F(ProgramTest, RenderIntoAPipeClosedEarlyEndsQuietlyWithStatus1)
{
    // head stops reading after 100 bytes of a 10 s stream; pipefail passes the program's status
    // up, and bash would report 141 had SIGPIPE killed it.
    const std::string Line =
        "set -o pipefail; '" + Program.string() + "' --render - --duration 10 --mode 16/48 | head -c 100 > /dev/null";
    const TChildResult Result = Run({"-c", Line}, {}, "/bin/bash");
    EXPECT_EQ(Result.Status, 1);
    EXPECT_EQ(Result.Err, "");
}

TEST_F(ProgramTest, ClampedValueIsUsedAndReported)
{
    // Level 6 is above the range and clamped to 0; the rest are defaults, which the Tone below
    // spells out.
    const TChildResult Result = Run({"--render", "-", "--duration", "0.1", "--mode", "16/48", "--level", "6"});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Err, "varnel: --level 6 is outside -114 to 0; using 0\n");
    const TTone Tone{{16, 48000, 2}, 1000, 0, 0, 0, 50, 0.1};
    TVarnel Engine;
    Configure(Engine, Tone);
    // 0.1 s at 50 ms buffers is two buffers, the second gliding out.
    EXPECT_TRUE(IsWav({Result.Out.begin(), Result.Out.end()}, Tone.Mode, PowerBlocks(Engine, 2)));
}

TEST_F(ProgramTest, HelpAndVersion)
{
    const TChildResult Help = Run({"--help"});
    EXPECT_EQ(Help.Status, 0);
    // rfind at position 0 finds the text only at the start, so the help must begin with it.
    EXPECT_EQ(Help.Out.rfind("Usage: varnel", 0), 0u);
    const TChildResult Version = Run({"--version"});
    EXPECT_EQ(Version.Status, 0);
    EXPECT_TRUE(std::regex_match(Version.Out, std::regex("varnel [0-9]+\\.[0-9]+(\\.[0-9]+)*\n"))) << Version.Out;
}

// In hint order, each with the mode the window would show for it under the saved mode list; a PCM that would
// start a sound server is listed unasked, and nothing is said on standard error.
TEST_F(ProgramTest, ListDevicesShowsEachDeviceAndItsMode)
{
    // No settings file here, so each device gets the mode the window would pick by default;
    // varnel_cli_jack is listed without being opened.
    const TChildResult Default = Run({"--list-devices"});
    EXPECT_EQ(Default.Status, 0);
    EXPECT_EQ(Default.Out, "varnel_cli_null\t24-bit, 96 kHz, stereo\n"
                           "varnel_cli_capture\t24-bit, 96 kHz, stereo\n"
                           "varnel_cli_48k\t16-bit, 48 kHz, stereo\n"
                           "varnel_cli_jack\tNot asked: opening it may start a sound server.\n");
    EXPECT_EQ(Default.Err, "");
    // The saved list begins with 8/11.025 m, which the first two devices play and varnel_cli_48k
    // plays nowhere in the list.
    WriteSettings("[Setup]\nmodes=8/11.025 m; 32/44.1\n");
    const TChildResult Saved = Run({"--list-devices"});
    EXPECT_EQ(Saved.Out, "varnel_cli_null\t8-bit, 11.025 kHz, mono\n"
                         "varnel_cli_capture\t8-bit, 11.025 kHz, mono\n"
                         "varnel_cli_48k\tUnknown mode.\n"
                         "varnel_cli_jack\tNot asked: opening it may start a sound server.\n");
    EXPECT_EQ(Saved.Err, "");
}

// What reaches the device is the tone byte for byte, from silence, until the signal; then it glides out.
TEST_F(ProgramTest, PlayGlidesOutOnSigterm)
{
    const auto Capture = Out.File("played.raw");
    const TTone Tone{{16, 48000, 2}, 440, -6, -12, 90, 50, 0};
    std::vector<std::string> Args{"--play", "--device", "varnel_cli_capture"};
    const auto More = ToneArgs(Tone);
    // The final two entries, --duration and its value, are dropped, so the program plays until the
    // signal.
    Args.insert(Args.end(), More.begin(), More.end() - 2);  // no --duration
    TChildOptions Options;
    // The child is built directly rather than through Run, so the variables Run would add are
    // added here, with the capture file.
    Options.Environment.push_back("ALSA_CONFIG_PATH=" CLI_ALSA_CONFIG);
    Options.Environment.push_back("VARNEL_AUDIO=alsa");
    Options.Environment.push_back("VARNEL_TEST_CAPTURE=" + Capture.string());
    TChildProcess Player(Program.string(), Args, Options);
    TVarnel Engine;
    Configure(Engine, Tone);
    const uint32_t Bytes = BufferBytes(Engine);
    const auto Deadline = std::chrono::steady_clock::now() + 20s;
    // Zero while the capture file does not exist yet, so the loop keeps waiting rather than
    // failing.
    const auto Captured = [&] {
        std::error_code Error;
        const uintmax_t Size = std::filesystem::file_size(Capture, Error);
        return Error ? 0 : Size;
    };
    // The signal is sent once 15 buffers are captured, or after 20 s if they never are.
    while (Captured() < 15 * Bytes && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(10ms);
    Player.Signal(SIGTERM);
    const TChildResult Result = Player.Wait();
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out + Result.Err, "");
    const std::string Shape = ToneShape(Engine, ReadBytes(Capture), 0, Bytes, {});
    // At least fifteen tone buffers, then one or more gliding out, with nothing after them.
    EXPECT_TRUE(std::regex_match(Shape, std::regex("T{15,}G+"))) << Shape;
}

TEST_F(ProgramTest, PlayForADurationEndsByItself)
{
    const auto Capture = Out.File("played.raw");
    // 8/8 is 8-bit stereo at 8000 Hz; 0.3 s at the default 50 ms buffers is six buffers.
    const TChildResult Result = Run({"--play", "--device", "varnel_cli_capture", "--mode", "8/8", "--duration", "0.3"},
                                    {{"VARNEL_TEST_CAPTURE=" + Capture.string()}});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    // The tone the program plays with no tone options: 1000 Hz, both channels at -12, in phase.
    const TTone Tone{{8, 8000, 2}, 1000, -12, -12, 0, 50, 0.3};
    TVarnel Engine;
    Configure(Engine, Tone);
    const std::string Shape = ToneShape(Engine, ReadBytes(Capture), 0, BufferBytes(Engine), {});
    EXPECT_TRUE(std::regex_match(Shape, std::regex("T{6,}G+"))) << Shape;
}

}  // namespace
