// Sweeps from the command line: the table of sweep options and refusals, the rendered file as the ring's buffers,
// the capture while playing, and the measurement the log sweep and its inverse filter are for.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "ProgramFixture.h"
#include "SignalRender.h"
#include "SweepMeasure.h"

namespace {

using namespace std::chrono_literals;

constexpr double FlatnessDb = 0.53;          // each bin of the product of the two spectra, 2·f1 to f2/2, within ±
constexpr double PlacementFrames = 0.02;     // an impulse from where the law puts it
constexpr double HarmonicToleranceDb = 0.1;  // a harmonic's level from the polynomial's
constexpr double HarmonicA = 0.2;            // y = x + a·x² + b·x³
constexpr double HarmonicB = 0.1;
constexpr size_t ImpulseReach = 4096;  // frames each side of an impulse cut out to measure it
constexpr double MeasureLow = 200;     // Hz, the band an impulse is measured over
constexpr double MeasureHigh = 5000;

struct TSweepLine {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    std::string Err;  // standard error, whole
};

class SweepCommandLine : public ProgramTest, public testing::WithParamInterface<TSweepLine> {};

TEST_P(SweepCommandLine, StatusAndStandardError)
{
    const TChildResult Result = Run(GetParam().Args);
    EXPECT_EQ(Result.Status, GetParam().Status);
    EXPECT_EQ(Result.Err, GetParam().Err);
    if (Result.Status != 0) {
        EXPECT_EQ(Result.Out, "");
    }
}

const std::string SweepAccepts = "--sweep takes F1:F2, two frequencies above 0 as --frequency takes them, from and "
                                 "to, such as 20:20000 or A2:A6";

const TSweepLine SweepLines[] = {
    {"LogSaysItsLength",
     {"--render", "-", "--sweep", "20:20000", "--duration", "2", "--mode", "24/48"},
     0,
     "varnel: --sweep: the log sweep plays 2.07233 s, f1*L = 6 whole cycles of 20 Hz\n"},
    {"LinearBetweenNotes",
     {"--render", "-", "--sweep", "A2:a6", "--sweep-law", "linear", "--duration", "1", "--mode", "16/48"},
     0,
     ""},
    {"LogLawNamed",
     {"--render", "-", "--sweep=1000:100", "--sweep-law=log", "--duration", "1", "--mode", "16/44.1 m"},
     0,
     "varnel: --sweep: the log sweep plays 0.999322 s, |f1*L| = 434 whole cycles of 1000 Hz\n"},
    {"NeedsDuration",
     {"--play", "--sweep", "20:20000"},
     2,
     "varnel: --sweep needs --duration SECONDS, the sweep's length\n"},
    {"OneFrequency",
     {"--play", "--sweep", "20", "--duration", "1"},
     2,
     "varnel: --sweep: '20' is not accepted; " + SweepAccepts + "\n"},
    {"ZeroFrequency",
     {"--play", "--sweep", "0:100", "--duration", "1"},
     2,
     "varnel: --sweep: '0:100' is not accepted; " + SweepAccepts + "\n"},
    {"UnknownLaw",
     {"--play", "--sweep", "20:200", "--sweep-law", "cubic", "--duration", "1"},
     2,
     "varnel: --sweep-law: 'cubic' is not accepted; --sweep-law takes LAW, log (synchronized, for measurement) or "
     "linear\n"},
    {"LawWithoutSweep",
     {"--render", "-", "--duration", "1", "--sweep-law", "log"},
     2,
     "varnel: --sweep-law: only with --sweep F1:F2\n"},
    {"InverseWithoutSweep",
     {"--render", "-", "--duration", "1", "--inverse", "inverse.wav"},
     2,
     "varnel: --inverse: only with --render and --sweep F1:F2\n"},
    {"InverseWhilePlaying",
     {"--play", "--sweep", "20:2000", "--duration", "1", "--inverse", "inverse.wav"},
     2,
     "varnel: --inverse: only with --render and --sweep F1:F2\n"},
    {"FrequencyBesideSweep",
     {"--play", "--sweep", "20:2000", "--duration", "1", "--frequency", "440"},
     2,
     "varnel: --frequency: not together with --sweep\n"},
    {"EndAtNyquist",
     {"--render", "-", "--sweep", "20:24000", "--duration", "1", "--mode", "16/48"},
     2,
     "varnel: --sweep: 24000 Hz is at or above 24000 Hz, half the rate of 16/48\n"},
    {"StartAboveNyquistToPlay",
     {"--play", "--device", "varnel_cli_null", "--mode", "16/44.1", "--sweep", "30000:20", "--duration", "1"},
     2,
     "varnel: --sweep: 30000 Hz is at or above 22050 Hz, half the rate of 16/44.1\n"},
    {"LinearShorterThanABuffer",
     {"--render", "-", "--sweep", "20:2000", "--sweep-law", "linear", "--duration", "0.04", "--mode", "16/48"},
     2,
     "varnel: --duration: the sweep would play 0.04 s, shorter than one buffer of 50 ms\n"},
    {"LogShorterThanABuffer",
     {"--render", "-", "--sweep", "1000:2000", "--duration", "0.01", "--mode", "16/48", "--latency", "100"},
     2,
     "varnel: --duration: the sweep would play 0.00970406 s, shorter than one buffer of 100 ms\n"},
    {"TooLongForAWav",
     {"--render", "-", "--sweep", "20:20000", "--duration", "1e5", "--mode", "32/192"},
     2,
     "varnel: --duration: a WAV file of 32/192 holds at most 2768 seconds\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, SweepCommandLine, testing::ValuesIn(SweepLines),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The audio of a WAV file: what follows the head of its "data" chunk.
std::vector<char> WavAudio(const std::vector<char>& File)
{
    for (size_t At = 12; At + 8 <= File.size();) {
        uint32_t Size = 0;
        std::memcpy(&Size, &File[At + 4], 4);
        if (std::string(&File[At], 4) == "data")
            return {File.begin() + static_cast<ptrdiff_t>(At + 8),
                    File.begin() + static_cast<ptrdiff_t>(std::min<size_t>(File.size(), At + 8 + Size))};
        At += 8 + Size + Size % 2;
    }
    return {};
}

// The ring's buffers of the sweep from a start, one after the other.
std::vector<char> RingBuffers(const TSignalSetup& Setup, uint32_t BufferFrames, size_t Buffers)
{
    const size_t Width = static_cast<size_t>(Setup.Tone.Mode.Channels * Setup.Tone.Mode.Bits / 8);
    std::vector<char> Bytes(Buffers * BufferFrames * Width);
    TRenderState State{};
    TSignalPlace Place{};
    for (size_t Buffer = 0; Buffer < Buffers; ++Buffer)
        RenderSignal(Setup, &Bytes[Buffer * BufferFrames * Width], BufferFrames, State, Place, false);
    return Bytes;
}

TSignalSetup SetupOf(const TPCMFormat& Mode, double Level, double PhaseDif, const TSweep& Sweep)
{
    return {{Mode, 1000, Level, Level, PhaseDif, 0}, {TSignalKind::Sweep, Sweep}, 1};
}

// The sweep's pass in whole buffers of the latency, the last completed with silence, as a start plays them.
TEST_F(ProgramTest, RenderedSweepIsTheRingsBuffersFromAStart)
{
    const auto Path = Out.File("sweep.wav");
    const TChildResult Result =
        Run({"--render", Path.string(), "--sweep", "C3:C7", "--sweep-law", "linear", "--duration", "1.23", "--mode",
             "24/48", "--level", "-3", "--phase-difference", "90", "--latency", "60"});
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    const TSweep Sweep{130.8127826502993, 2093.004522404789, 1.23, TSweepLaw::Linear};
    const TSignalSetup Setup = SetupOf({24, 48000, 2}, -3, std::acos(0.0), Sweep);
    const uint32_t BufferFrames = 2880;
    const size_t Buffers = (SweepFrames(Sweep, 48000) + BufferFrames - 1) / BufferFrames;
    EXPECT_EQ(Buffers, 21u);
    EXPECT_TRUE(WavAudio(ReadBytes(Path)) == RingBuffers(Setup, BufferFrames, Buffers));
}

// Played through the ALSA file PCM, the device receives the rendered file's audio byte for byte, then silence
// while Power glides out; the play ends by itself once the sweep has played.
TEST_F(ProgramTest, PlayedSweepReachesTheDeviceAsRendered)
{
    const std::vector<std::string> Sweep{"--sweep", "40:18000", "--duration", "1.5",
                                         "--mode",  "24/96",    "--level",    "-2"};
    const auto Rendered = Out.File("sweep.wav");
    std::vector<std::string> Render{"--render", Rendered.string()};
    Render.insert(Render.end(), Sweep.begin(), Sweep.end());
    ASSERT_EQ(Run(Render).Status, 0);
    const auto Capture = Out.File("played.raw");
    std::vector<std::string> Play{"--play", "--device", "varnel_cli_capture"};
    Play.insert(Play.end(), Sweep.begin(), Sweep.end());
    const auto Started = std::chrono::steady_clock::now();
    const TChildResult Result = Run(Play, {{"VARNEL_TEST_CAPTURE=" + Capture.string()}});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_LT(std::chrono::steady_clock::now() - Started, 20s);
    const std::vector<char> Audio = WavAudio(ReadBytes(Rendered));
    const std::vector<char> Played = ReadBytes(Capture);
    ASSERT_GE(Played.size(), Audio.size());
    EXPECT_TRUE(std::equal(Audio.begin(), Audio.end(), Played.begin()));
    EXPECT_TRUE(std::all_of(Played.begin() + static_cast<ptrdiff_t>(Audio.size()), Played.end(),
                            [](char B) { return B == 0; }));
}

// A WAV file read as doubles by libsndfile, one channel.
std::vector<double> ReadChannel(const std::filesystem::path& Path, int Channel, int& Rate)
{
    SF_INFO Info{};
    SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Info);
    EXPECT_NE(File, nullptr) << sf_strerror(nullptr);
    if (!File)
        return {};
    std::vector<double> All(static_cast<size_t>(Info.frames * Info.channels));
    sf_readf_double(File, All.data(), Info.frames);
    sf_close(File);
    Rate = Info.samplerate;
    std::vector<double> One;
    for (size_t At = static_cast<size_t>(Channel); At < All.size(); At += static_cast<size_t>(Info.channels))
        One.push_back(All[At]);
    return One;
}

// The log sweep through y = x + a·x² + b·x³, deconvolved with the --inverse file: the linear impulse at the pass's
// last frame, the 2nd and 3rd harmonics' L·ln 2 and L·ln 3 before it, each at its place to a fraction of a frame and
// at its level (A + 3b·A³/4, a·A²/2 and b·A³/4 for a sweep of peak A); and the two spectra multiply to a flat line
// at the sweep's level.
TEST_F(ProgramTest, LogSweepAndItsInverseMeasureHarmonics)
{
    const double F1 = 20, F2 = 20000;
    const auto Sweep = Out.File("sweep.wav");
    const auto Inverse = Out.File("inverse.wav");
    const TChildResult Result = Run({"--render", Sweep.string(), "--inverse", Inverse.string(), "--sweep", "20:20000",
                                     "--duration", "4", "--mode", "32/48", "--level", "-1"});
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    int Rate = 0, InverseRate = 0;
    const std::vector<double> X = ReadChannel(Sweep, 1, Rate);
    const std::vector<double> Filter = ReadChannel(Inverse, 0, InverseRate);
    ASSERT_EQ(InverseRate, Rate);
    const TSweep Law{F1, F2, 4};
    const uint64_t Pass = SweepFrames(Law, Rate);
    ASSERT_GE(Filter.size(), Pass);

    std::vector<double> Y(X.size());
    std::transform(X.begin(), X.end(), Y.begin(),
                   [](double V) { return V + HarmonicA * V * V + HarmonicB * V * V * V; });
    const TDeconvolution Measured(Y, Filter, Rate);
    const std::vector<double> Impulses = Measured.Impulses();
    const double A = std::exp2(-1.0 / 6);  // the sweep's peak
    const double Levels[] = {A + 0.75 * HarmonicB * A * A * A, HarmonicA * A * A / 2, HarmonicB * A * A * A / 4};
    const double Linear = static_cast<double>(Pass - 1);
    const double L = static_cast<double>(SyncLogRate(Law)) * Rate;  // frames
    for (int K = 1; K <= 3; ++K) {
        const double Place = Linear - L * std::log(K);
        const TImpulseBand Impulse = MeasureImpulse(Impulses, Place, ImpulseReach, Rate, MeasureLow, MeasureHigh);
        EXPECT_NEAR(Impulse.Place, Place, PlacementFrames) << "harmonic " << K;
        EXPECT_NEAR(20 * std::log10(Impulse.Level / Levels[K - 1]), 0, HarmonicToleranceDb) << "harmonic " << K;
    }

    const TSpread Spread = ProductSpread(SpectrumOf(X, Measured.Size), Measured, A, 2 * F1, F2 / 2);
    EXPECT_GE(Spread.Lowest, -FlatnessDb) << "at " << Spread.LowestAt << " Hz";
    EXPECT_LE(Spread.Highest, FlatnessDb) << "at " << Spread.HighestAt << " Hz";
}

}  // namespace
