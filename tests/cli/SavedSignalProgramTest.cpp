// The command line without a signal option plays the signal the window played last: each kind named by a settings
// file renders as the same signal given by options, with its settings, dither and seed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "ProgramFixture.h"

namespace {

// The parts of the settings file every case shares: a mode and the tone's keys, which no case's signal overrides;
// a case's keys follow in [Settings].
const std::string ToneAndSetup = "[Setup]\nmodes=16/48\nlatency=100\n[Settings]\nfreq=440\nlevel=-20\npha_d=0\n";

struct TSavedCase {
    std::string Name;
    std::string Saved;                // keys after ToneAndSetup, as the window writes them
    std::vector<std::string> Extra;   // options given with the saved signal
    std::vector<std::string> Signal;  // the same signal given by options
    std::string Err;                  // standard error of either run, whole

    friend void PrintTo(const TSavedCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

class SavedSignal : public ProgramTest, public testing::WithParamInterface<TSavedCase> {
protected:
    // The file's bytes, rendered by the program with the settings file Settings.
    std::vector<char> Rendered(const std::string& Settings, std::vector<std::string> Args, const std::string& File,
                               const std::string& Err)
    {
        WriteSettings(Settings);
        const std::string Path = Out.File(File).string();
        std::vector<std::string> Line{"--render", Path, "--duration", "0.5"};
        Line.insert(Line.end(), Args.begin(), Args.end());
        const TChildResult Result = Run(Line);
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        EXPECT_EQ(Result.Err, Err);
        return ReadBytes(Path);
    }
};

TEST_P(SavedSignal, RendersAsTheSameSignalGivenByOptions)
{
    const TSavedCase& Case = GetParam();
    const std::string Err = Case.Err.empty() ? "" : "varnel: " + Case.Err;
    const std::vector<char> FromSettings = Rendered(ToneAndSetup + Case.Saved, Case.Extra, "saved.wav", Err);
    const std::vector<char> FromOptions = Rendered(ToneAndSetup, Case.Signal, "given.wav", Err);
    EXPECT_GT(FromSettings.size(), 44u);
    EXPECT_TRUE(FromSettings == FromOptions);
}

// --duration is the sweep's length, from the settings as with --sweep.
const std::string LogSweepNote = "--sweep: the log sweep plays 0.508563 s, f1*L = 13 whole cycles of 100 Hz\n";

const TSavedCase SavedCases[] = {
    {"Tone", "signal=tone\n", {}, {"--frequency", "440"}, ""},
    {"LinearSweep",
     "signal=sweep\n[Sweep]\nfrom=100\nto=5000\nlength=3\nlaw=linear\nrepeat=once\n",
     {},
     {"--sweep", "100:5000", "--sweep-law", "linear"},
     ""},
    {"LogSweep",
     "signal=sweep\n[Sweep]\nfrom=100\nto=5000\nlength=3\nlaw=log\nrepeat=once\n",
     {},
     {"--sweep", "100:5000"},
     LogSweepNote},
    {"WhiteNoiseWithItsSeed",
     "signal=white\nseed=7\n[Noise]\nindependent=1\n",
     {},
     {"--noise", "white", "--seed", "7", "--independent-channels", "--level", "-20"},
     ""},
    {"PinkNoiseDithered", "signal=pink\ndither=1\nseed=9\n", {}, {"--noise", "pink", "--dither", "--seed", "9"}, ""},
    {"PinkNoiseWithAnotherSeed", "signal=pink\nseed=9\n", {"--seed", "10"}, {"--noise", "pink", "--seed", "10"}, ""},
    {"TwoTones",
     "signal=two-tone\n[TwoTone]\nfirst=1000\nsecond=1300\nratio=2\n",
     {},
     {"--two-tone", "1000:1300:2"},
     ""},
    {"DitheredToneWithItsSeed",
     "signal=tone\ndither=1\nseed=3\n",
     {},
     {"--frequency", "440", "--dither", "--seed", "3"},
     ""},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SavedSignal, testing::ValuesIn(SavedCases),
                         [](const auto& Info) { return Info.param.Name; });

struct TSavedRefusal {
    std::string Name;
    std::string Saved;
    std::vector<std::string> Args;
    std::string Err;

    friend void PrintTo(const TSavedRefusal& Case, std::ostream* Out) { *Out << Case.Name; }
};

class SavedSignalRefusal : public ProgramTest, public testing::WithParamInterface<TSavedRefusal> {};

TEST_P(SavedSignalRefusal, OneLineAndStatus2)
{
    WriteSettings(ToneAndSetup + GetParam().Saved);
    std::vector<std::string> Line{"--render", Out.File("x.wav").string(), "--duration", "0.5"};
    Line.insert(Line.end(), GetParam().Args.begin(), GetParam().Args.end());
    const TChildResult Result = Run(Line);
    EXPECT_EQ(Result.Status, 2);
    EXPECT_EQ(Result.Err, "varnel: " + GetParam().Err + "\n");
}

const TSavedRefusal SavedRefusals[] = {
    {"SweepAboveHalfTheRate",
     "signal=sweep\n[Sweep]\nfrom=20\nto=30000\n",
     {},
     "--sweep: 30000 Hz is at or above 24000 Hz, half the rate of 16/48"},
    {"TwoTonesAboveHalfTheRate",
     "signal=two-tone\n[TwoTone]\nfirst=19000\nsecond=25000\n",
     {},
     "--two-tone: 19000 Hz and 25000 Hz must both lie below 24000 Hz in 16/48"},
    {"PhaseDifferenceWithNoise",
     "signal=pink\nseed=1\n",
     {"--phase-difference", "90"},
     "--phase-difference: not with the settings' signal, pink noise; give --frequency for the tone"},
    {"SeedWithAnUnditheredTone", "signal=tone\n", {"--seed", "5"}, "--seed: only with --noise or --dither"},
    {"IndependentChannelsWithTwoTones",
     "signal=two-tone\n",
     {"--independent-channels"},
     "--independent-channels: only with --noise"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SavedSignalRefusal, testing::ValuesIn(SavedRefusals),
                         [](const auto& Info) { return Info.param.Name; });

}  // namespace
