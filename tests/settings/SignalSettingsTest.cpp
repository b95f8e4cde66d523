// The signal keys of the settings file: what a file says is what is loaded, a file without them plays the tone, and
// what is saved loads back the same.
#include "SignalSettings.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ProfileFile.h"
#include "TempDir.h"

namespace {

// A signal that differs from the defaults in every field, so that a key that is not read shows.
TSignal Unusual()
{
    // Every field is set away from TSignal's defaults, so a key that is dropped on save or load
    // shows up as a mismatch.
    TSignal Signal;
    Signal.Kind = TSignalKind::Sweep;
    Signal.Sweep = {31.5, 16000, 7.25, TSweepLaw::Linear, TSweepRepeat::UpDown};
    Signal.TwoTone = {1000, 1200.5, 0.25};
    Signal.IndependentChannels = true;
    Signal.Dither = true;
    // The largest value a uint64_t holds, so the saved text has to carry all twenty digits.
    Signal.Seed = 18446744073709551615u;
    return Signal;
}

void ExpectSame(const TSignal& Loaded, const TSignal& Expected)
{
    EXPECT_EQ(Loaded.Kind, Expected.Kind);
    EXPECT_EQ(Loaded.Sweep.From, Expected.Sweep.From);
    EXPECT_EQ(Loaded.Sweep.To, Expected.Sweep.To);
    EXPECT_EQ(Loaded.Sweep.Seconds, Expected.Sweep.Seconds);
    EXPECT_EQ(Loaded.Sweep.Law, Expected.Sweep.Law);
    EXPECT_EQ(Loaded.Sweep.Repeat, Expected.Sweep.Repeat);
    EXPECT_EQ(Loaded.TwoTone, Expected.TwoTone);
    EXPECT_EQ(Loaded.IndependentChannels, Expected.IndependentChannels);
    EXPECT_EQ(Loaded.Dither, Expected.Dither);
    EXPECT_EQ(Loaded.Seed, Expected.Seed);
}

class SignalSettingsTest : public testing::Test {
protected:
    TProfileFile FileOf(const std::string& Text) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before TProfileFile reads the file; binary mode keeps the newlines exactly as given.
        std::ofstream(Path(), std::ios::binary) << Text;
        return TProfileFile(Path());
    }

    // FileOf, Read and each reload in a test all use this one path.
    std::string Path() const { return Dir.File("varnel.ini").string(); }

    std::string Read() const
    {
        std::ostringstream Text;
        // Streaming the rdbuf copies the whole file byte for byte.
        Text << std::ifstream(Path(), std::ios::binary).rdbuf();
        return Text.str();
    }

    TTempDir Dir;
};

struct TLoadCase {
    const char* Name;
    const char* Ini;
    TSignal Expected;  // loaded over the defaults
};

// Fields not named in the braces take the same values as in TSignal{}.
TSignal Sweep(TSweep Value) { return {TSignalKind::Sweep, Value}; }
TSignal Tone(TSweep Value = {}) { return {TSignalKind::Tone, Value}; }
// In the braces Seed comes third, ahead of the two switches, although it is the last parameter.
TSignal Of(TSignalKind Kind, TTwoTone Tones = {}, bool Independent = false, bool Dither = false, uint64_t Seed = 0)
{
    return {Kind, {}, Tones, Seed, Independent, Dither};
}

// Each Ini is loaded over TSignal{}. Unknown words, empty values, non-positive or unparsable
// numbers, switches other than 0 or 1, and keys in the wrong section all leave the field at its
// default, while known words are read in any letter case. A from above to, as in EverythingSet, is
// accepted as written, and the file's 19000, 20000 and 1 are expected to equal CcifTwoTone.
const TLoadCase LoadCases[] = {
    {"FileOfAnEarlierVersion", "[Settings]\nfreq=440\nlevel=-6\npha_d=0\n", Tone()},
    {"EmptyFile", "", Tone()},
    {"EverythingSet", "[Settings]\nsignal=sweep\n[Sweep]\nfrom=100\nto=50.5\nlength=2.5\nlaw=linear\nrepeat=repeat\n",
     Sweep({100, 50.5, 2.5, TSweepLaw::Linear, TSweepRepeat::Repeat})},
    {"WordsInAnyCase", "[settings]\nSignal=Sweep\n[SWEEP]\nlaw=LINEAR\nrepeat=UpDown\n",
     Sweep({20, 20000, 10, TSweepLaw::Linear, TSweepRepeat::UpDown})},
    {"ToneKeepsItsSweepSettings", "[Settings]\nsignal=tone\n[Sweep]\nfrom=40\nrepeat=once\n",
     Tone({40, 20000, 10, TSweepLaw::Log, TSweepRepeat::Once})},
    {"UnknownWordsKeepTheDefaults", "[Settings]\nsignal=noise\n[Sweep]\nlaw=cubic\nrepeat=twice\n", Tone()},
    {"NumbersThatMeanNothingKeepTheDefaults", "[Settings]\nsignal=sweep\n[Sweep]\nfrom=0\nto=-20\nlength=abc\n",
     Sweep({20, 20000, 10, TSweepLaw::Log, TSweepRepeat::Once})},
    {"EmptyValuesKeepTheDefaults", "[Settings]\nsignal=\n[Sweep]\nfrom=\nlaw=\n", Tone()},
    {"KeysOfTheWrongSectionAreNotRead", "[Sweep]\nsignal=sweep\n[Settings]\nfrom=30\n", Tone()},
    {"WhiteNoise", "[Settings]\nsignal=white\n", Of(TSignalKind::WhiteNoise)},
    {"PinkNoiseIndependentAndDithered", "[Settings]\nsignal=Pink\ndither=1\n[Noise]\nindependent=1\n",
     Of(TSignalKind::PinkNoise, {}, true, true)},
    {"TwoTones", "[Settings]\nsignal=two-tone\n[TwoTone]\nfirst=19000\nsecond=20000\nratio=1\n",
     Of(TSignalKind::TwoTone, CcifTwoTone)},
    {"SwitchesOtherThanOneOrZeroKeepTheDefaults", "[Settings]\ndither=2\n[Noise]\nindependent=yes\n", Tone()},
    {"TwoToneNumbersThatMeanNothingKeepTheDefaults",
     "[Settings]\nsignal=two-tone\n[TwoTone]\nfirst=0\nsecond=-5\nratio=inf\n", Of(TSignalKind::TwoTone)},
    // The window keeps the seed of the noise it played, so that the command line plays the same samples again.
    {"TheSeedOfTheSettingsSection", "[Settings]\nsignal=pink\nseed=7\n[Noise]\nseed=8\n",
     Of(TSignalKind::PinkNoise, {}, false, false, 7)},
    {"SeedsBeyondSixtyFourBitsKeepTheDefault", "[Settings]\nsignal=pink\nseed=18446744073709551616\n",
     Of(TSignalKind::PinkNoise)},
    {"NegativeSeedsKeepTheDefault", "[Settings]\nsignal=pink\nseed=-1\n", Of(TSignalKind::PinkNoise)},
    {"SeedsWithMoreThanDigitsKeepTheDefault", "[Settings]\nsignal=pink\nseed=7 8\n", Of(TSignalKind::PinkNoise)},
};

// Mixing the fixture with the parameter interface gives the load cases FileOf and their own
// temporary folder.
class SignalLoadTest : public SignalSettingsTest, public testing::WithParamInterface<TLoadCase> {};

TEST_P(SignalLoadTest, ReadsEachKeyOrKeepsItsDefault)
{
    // Every case loads over TSignal{}, so each Expected holds those defaults for the keys it does
    // not set.
    ExpectSame(LoadSignalSettings(FileOf(GetParam().Ini), TSignal{}), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Files, SignalLoadTest, testing::ValuesIn(LoadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SignalSettingsTest, MissingKeysKeepTheDefaultGiven)
{
    // The file sets no signal key, so every field has to come back as Unusual's value, which shows
    // that the default passed in is used rather than TSignal{}.
    ExpectSame(LoadSignalSettings(FileOf("[Settings]\nfreq=440\n"), Unusual()), Unusual());
}

TEST_F(SignalSettingsTest, WhatIsSavedLoadsBackTheSame)
{
    TProfileFile Ini = FileOf("");
    // SaveSignalSettings alone writes no seed, as the next test's expected text shows, so SaveSeed
    // adds the seed here.
    SaveSignalSettings(Ini, Unusual());
    SaveSeed(Ini, Unusual().Seed);
    ASSERT_TRUE(Ini.Save());
    // A fresh TProfileFile over the path makes the comparison use what reached the disk, not Ini's
    // copy in memory.
    ExpectSame(LoadSignalSettings(TProfileFile(Path()), TSignal{}), Unusual());
    // The exact text pins the format: a blank line between sections, switches as 1 or 0, words in
    // lower case, and numbers without needless digits, such as 31.5 and 16000.
    EXPECT_EQ(Read(), "[Settings]\nsignal=sweep\ndither=1\nseed=18446744073709551615\n\n[Sweep]\nfrom=31.5\nto="
                      "16000\nlength=7.25\nlaw=linear\n"
                      "repeat=updown\n\n[Noise]\nindependent=1\n\n[TwoTone]\nfirst=1000\nsecond=1200.5\nratio=0.25\n");
}

// The keys join what the file holds: the tone's keys and the lines the program does not know stay as they were.
TEST_F(SignalSettingsTest, SavingKeepsTheOtherKeysAndReplacesItsOwn)
{
    // The file has a signal key to replace, a key of the tone, a comment line and an unknown Sweep
    // key.
    TProfileFile Ini = FileOf("[Settings]\nfreq=440\nsignal=sweep\n; a note\n[Sweep]\nlaw=linear\nmine=1\n");
    SaveSignalSettings(Ini, Tone());
    ASSERT_TRUE(Ini.Save());
    // An existing key keeps its place with a new value, a new key goes after the section's last
    // key (so dither sits ahead of the comment, and from follows mine), and sections the file
    // lacks are added at the end.
    EXPECT_EQ(Read(), "[Settings]\nfreq=440\nsignal=tone\ndither=0\n; a note\n[Sweep]\nlaw=log\nmine=1\nfrom=20\n"
                      "to=20000\nlength=10\nrepeat=once\n\n[Noise]\nindependent=0\n\n[TwoTone]\nfirst=60\n"
                      "second=7000\nratio=4\n");
}

}  // namespace
