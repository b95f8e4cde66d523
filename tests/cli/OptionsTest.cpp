// The command line's options: what is accepted, each refusal's message, note spellings, clamping.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "FreqScale.h"
#include "Options.h"

namespace {

// Gives the parser's result as written, so braced lists of literals convert to string_view at each
// call.
std::variant<TOptions, TUsageError> Parse(const std::vector<std::string_view>& Args) { return ParseOptions(Args); }

// A refusal adds a failure but the test goes on with default options, so its own checks then
// report what differs.
TOptions Accepted(const std::vector<std::string_view>& Args)
{
    auto Parsed = Parse(Args);
    // get_if yields a pointer only when the parse refused, so the success path adds nothing.
    if (const auto* Error = std::get_if<TUsageError>(&Parsed))
        ADD_FAILURE() << "refused: " << Error->Message;
    return std::holds_alternative<TOptions>(Parsed) ? std::get<TOptions>(Parsed) : TOptions{};
}

// One command line that must be refused, with the exact message it must give.
struct TRefusal {
    const char* Name;
    std::vector<std::string_view> Args;
    std::string Message;
};

class OptionRefusal : public testing::TestWithParam<TRefusal> {};

TEST_P(OptionRefusal, NamesTheOptionAndWhatItAccepts)
{
    const auto Parsed = Parse(GetParam().Args);
    ASSERT_TRUE(std::holds_alternative<TUsageError>(Parsed));
    // The message is compared whole, both what was wrong and what the option accepts.
    EXPECT_EQ(std::get<TUsageError>(Parsed).Message, GetParam().Message);
}

// Most refusals start from --play so only the option under test can be at fault.
const std::string_view Play = "--play";
// A plain character pointer, so each message below wraps it in std::string before appending; two
// pointers cannot be added.
const char* const FrequencyAccepts =
    "--frequency takes HZ, a number from 0.000001 to 100000, or a note from C0 to B10 such as A4, C#5 or Db5, in "
    "either case";
const std::string LevelAccepts = "--level takes DB, a number from -114 to 0, for both channels";
const std::string ModeAccepts =
    "--mode takes ENTRY, one mode: bits (8, 16, 24 or 32), /, kHz, and m for mono, such as 24/96 or 16/44.1 m";

// Shows the two named pairs with their frequencies and ratios and the F1:F2[:RATIO] form, so a
// one-part, equal, zero-ratio, too-high or four-part value gives the same tail.
const std::string TwoToneAccepts =
    "--two-tone takes PAIR, smpte (60 Hz and 7 kHz at 4:1), ccif (19 and 20 kHz at 1:1), or F1:F2[:RATIO], two "
    "different frequencies in Hz and the first one's amplitude to the second's (1 when left out), such as 1000:1300:2";
// 18446744073709551615 is 2^64 − 1, the largest value a uint64_t holds, so one more must be
// refused.
const std::string SeedAccepts = "--seed takes N, a whole number from 0 to 18446744073709551615";

// The unknown option is named without its =value; -h counts as --help and so as a second command;
// a repeated option is refused before its value is read, as x for --level shows; and noise, sweep
// and two-tone exclude one another.
const TRefusal Refusals[] = {
    {"UnknownOption", {Play, "--volume", "3"}, "unknown option '--volume'; see --help"},
    {"UnknownOptionWithValue", {Play, "--volume=3"}, "unknown option '--volume'; see --help"},
    {"LoneArgument", {Play, "tone.wav"}, "unexpected argument 'tone.wav'; see --help"},
    {"MissingValue", {Play, "--frequency"}, std::string("--frequency: a value is missing; ") + FrequencyAccepts},
    {"Letters", {Play, "--frequency", "abc"}, std::string("--frequency: 'abc' is not accepted; ") + FrequencyAccepts},
    {"BeyondDoubles",
     {Play, "--frequency=1e999"},
     std::string("--frequency: '1e999' is not accepted; ") + FrequencyAccepts},
    {"NotANumber", {Play, "--level", "nan"}, "--level: 'nan' is not accepted; " + LevelAccepts},
    {"Infinity", {Play, "--level", "-inf"}, "--level: '-inf' is not accepted; " + LevelAccepts},
    {"EmptyValue", {Play, "--level="}, "--level: '' is not accepted; " + LevelAccepts},
    {"UnknownNote", {Play, "--frequency", "H4"}, std::string("--frequency: 'H4' is not accepted; ") + FrequencyAccepts},
    {"FlatBelowTheList",
     {Play, "--frequency", "Cb0"},
     std::string("--frequency: 'Cb0' is not accepted; ") + FrequencyAccepts},
    {"SharpAboveTheList",
     {Play, "--frequency", "B#10"},
     std::string("--frequency: 'B#10' is not accepted; ") + FrequencyAccepts},
    {"DoubleSharp",
     {Play, "--frequency", "C##4"},
     std::string("--frequency: 'C##4' is not accepted; ") + FrequencyAccepts},
    {"NoteWithoutOctave",
     {Play, "--frequency", "Bb"},
     std::string("--frequency: 'Bb' is not accepted; ") + FrequencyAccepts},
    {"OctaveWithLeadingZero",
     {Play, "--frequency", "A04"},
     std::string("--frequency: 'A04' is not accepted; ") + FrequencyAccepts},
    {"NoteWithSpace",
     {Play, "--frequency", "A 4"},
     std::string("--frequency: 'A 4' is not accepted; ") + FrequencyAccepts},
    {"ModeWithoutKhz", {Play, "--mode", "16/ 48"}, "--mode: '16/ 48' is not accepted; " + ModeAccepts},
    {"ModeOfTwelveBits", {Play, "--mode", "12/48"}, "--mode: '12/48' is not accepted; " + ModeAccepts},
    {"TwoModes", {Play, "--mode", "16/48; 24/96"}, "--mode: '16/48; 24/96' is not accepted; " + ModeAccepts},
    {"ZeroDuration",
     {Play, "--duration", "0"},
     "--duration: '0' is not accepted; --duration takes SECONDS, a number above 0"},
    {"ValueForAFlag", {"--play=yes"}, "--play takes no value"},
    {"TwoCommands",
     {Play, "--render", "x.wav"},
     "only one of --list-devices, --play, --render, --help and --version may be given"},
    {"ShortHelpWithACommand",
     {Play, "-h"},
     "only one of --list-devices, --play, --render, --help and --version may be given"},
    {"OtherShortOption", {Play, "-p"}, "unexpected argument '-p'; see --help"},
    {"RepeatedToneOption",
     {Play, "--frequency", "440", "--frequency=A5"},
     "--frequency is given more than once; see --help"},
    {"RepeatedRefusedBeforeItsValueIsRead",
     {Play, "--level", "-6", "--level", "x"},
     "--level is given more than once; see --help"},
    {"RepeatedCommand", {Play, "--play"}, "--play is given more than once; see --help"},
    {"RepeatedHelp", {"--help", "-h"}, "--help is given more than once; see --help"},
    {"NoCommand",
     {"--frequency", "440"},
     "no command; give --play, --render FILE, --list-devices, --help or --version"},
    {"RenderWithoutDuration", {"--render", "x.wav"}, "--render needs --duration SECONDS, a number above 0"},
    {"RenderWithoutFile",
     {"--render=", "--duration", "1"},
     "--render: a file name is missing; --render takes FILE, a file name, or - for standard output"},
    {"BothLevelForms", {Play, "--level", "-6", "--level1", "-12"}, "--level: not together with --level0 or --level1"},
    {"ListWithTone", {"--list-devices", "--frequency", "440"}, "--list-devices takes no other option"},
    {"NoiseColour", {Play, "--noise", "grey"}, "--noise: 'grey' is not accepted; --noise takes COLOUR, white or pink"},
    {"TwoToneOneFrequency", {Play, "--two-tone", "1000"}, "--two-tone: '1000' is not accepted; " + TwoToneAccepts},
    {"TwoToneSameFrequency",
     {Play, "--two-tone=1000:1000"},
     "--two-tone: '1000:1000' is not accepted; " + TwoToneAccepts},
    {"TwoToneZeroRatio",
     {Play, "--two-tone", "1000:2000:0"},
     "--two-tone: '1000:2000:0' is not accepted; " + TwoToneAccepts},
    {"TwoToneTooHigh",
     {Play, "--two-tone", "1000:200000"},
     "--two-tone: '1000:200000' is not accepted; " + TwoToneAccepts},
    {"TwoToneFourParts", {Play, "--two-tone", "1:2:3:4"}, "--two-tone: '1:2:3:4' is not accepted; " + TwoToneAccepts},
    {"NoiseAndTwoTone",
     {Play, "--noise", "pink", "--two-tone", "smpte"},
     "only one of --sweep, --noise and --two-tone may be given"},
    {"NoiseAndSweep",
     {Play, "--noise", "white", "--sweep", "20:20000", "--duration", "5"},
     "only one of --sweep, --noise and --two-tone may be given"},
    {"TwoToneAndSweep",
     {Play, "--sweep=20:20000", "--duration", "5", "--two-tone", "ccif"},
     "only one of --sweep, --noise and --two-tone may be given"},
    // Without a signal option the settings' signal plays, which may be noise; --frequency names the tone.
    {"SeedWithTheTone", {Play, "--seed", "5", "--frequency", "440"}, "--seed: only with --noise or --dither"},
    {"SeedNegative", {Play, "--noise=pink", "--seed", "-1"}, "--seed: '-1' is not accepted; " + SeedAccepts},
    {"SeedTooLarge",
     {Play, "--noise=pink", "--seed", "18446744073709551616"},
     "--seed: '18446744073709551616' is not accepted; " + SeedAccepts},
    {"IndependentWithoutNoise",
     {Play, "--two-tone", "ccif", "--independent-channels"},
     "--independent-channels: only with --noise"},
    {"DitherWithValue", {Play, "--dither=yes"}, "--dither takes no value"},
    {"NoiseWithFrequency", {Play, "--noise", "white", "--frequency", "440"}, "--frequency: not with --noise"},
    {"TwoToneWithPhase",
     {Play, "--two-tone", "smpte", "--phase-difference", "90"},
     "--phase-difference: not with --two-tone"},
};

// Each case is named by its Name field.
INSTANTIATE_TEST_SUITE_P(Cases, OptionRefusal, testing::ValuesIn(Refusals),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Options, BothValueForms)
{
    // Mixes --option value and --option=value; 16/44.1 m gives 16 bits at 44100 Hz in one channel.
    const TOptions Options =
        Accepted({"--render=-", "--duration", "2.5", "--frequency", "A5", "--mode", "16/44.1 m",
                  "--phase-difference=-90", "--latency", "100", "--level0", "-6", "--level1=-20", "--device", "pulse"});
    EXPECT_EQ(Options.Command, TCommand::Render);
    EXPECT_EQ(Options.RenderFile, "-");
    EXPECT_EQ(Options.Tone.Duration, 2.5);
    // A5 lies an octave above A4, so 440 × 2 gives exactly 880.
    EXPECT_EQ(Options.Tone.Frequency, 880);
    EXPECT_EQ(Options.Tone.Mode, (TPCMFormat{16, 44100, 1}));
    EXPECT_EQ(Options.Tone.PhaseDifference, -90);
    EXPECT_EQ(Options.Tone.Latency, 100);
    EXPECT_EQ(Options.Tone.Level0, -6);
    EXPECT_EQ(Options.Tone.Level1, -20);
    // Level stays empty because the two channel levels were given instead.
    EXPECT_FALSE(Options.Tone.Level);
    EXPECT_EQ(Options.Tone.Device, "pulse");
}

// Expected settings for one command line; an empty optional means the option must come out absent.
struct TSignalLine {
    const char* Name;
    std::vector<std::string_view> Args;
    std::optional<TNoiseColour> Noise;
    std::optional<TTwoTone> TwoTone;
    std::optional<uint64_t> Seed;
    bool Dither;
    bool IndependentChannels;
};

class SignalOptions : public testing::TestWithParam<TSignalLine> {};

TEST_P(SignalOptions, GiveTheSignalAndItsSettings)
{
    const TSignalLine& Line = GetParam();
    const TOptions Options = Accepted(Line.Args);
    EXPECT_EQ(Options.Tone.Noise, Line.Noise);
    // Compared with == inside EXPECT_TRUE, so a mismatch reports only that they differ, not the
    // two pairs.
    EXPECT_TRUE(Options.Tone.TwoTone == Line.TwoTone);
    EXPECT_EQ(Options.Tone.Seed, Line.Seed);
    EXPECT_EQ(Options.Tone.Dither, Line.Dither);
    EXPECT_EQ(Options.Tone.IndependentChannels, Line.IndependentChannels);
}

// A pair without a ratio gets ratio 1, the seed takes its largest value, and --seed goes with a
// tone once --dither is given.
const TSignalLine SignalLines[] = {
    {"Tone", {"--play"}, {}, {}, {}, false, false},
    {"PinkNoise", {"--play", "--noise", "pink"}, TNoiseColour::Pink, {}, {}, false, false},
    {"WhiteNoiseSeededIndependent",
     {"--render", "x.wav", "--duration", "1", "--noise=white", "--seed", "18446744073709551615",
      "--independent-channels"},
     TNoiseColour::White,
     {},
     18446744073709551615u,
     false,
     true},
    {"Smpte", {"--play", "--two-tone", "smpte"}, {}, SmpteTwoTone, {}, false, false},
    {"Ccif", {"--play", "--two-tone=ccif"}, {}, CcifTwoTone, {}, false, false},
    {"OwnPair", {"--play", "--two-tone", "1000:1300"}, {}, TTwoTone{1000, 1300, 1}, {}, false, false},
    {"OwnPairWithRatio",
     {"--play", "--two-tone", "250.5:8000:0.25"},
     {},
     TTwoTone{250.5, 8000, 0.25},
     {},
     false,
     false},
    {"DitheredTone", {"--play", "--dither", "--seed", "0", "--frequency", "1000"}, {}, {}, 0u, true, false},
    {"DitheredPink", {"--play", "--noise", "pink", "--dither"}, TNoiseColour::Pink, {}, {}, true, false},
};

INSTANTIATE_TEST_SUITE_P(Lines, SignalOptions, testing::ValuesIn(SignalLines),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A command line, a mode to test its signal against, and the expected problem text.
struct TModeCheck {
    const char* Name;
    std::vector<std::string_view> Args;
    TPCMFormat Mode;
    std::string Problem;  // empty: none
};

class SignalMode : public testing::TestWithParam<TModeCheck> {};

TEST_P(SignalMode, RefusesWhatTheModeCannotCarry)
{
    const TOptions Options = Accepted(GetParam().Args);
    // CheckSignalMode yields a message only when the mode cannot carry the signal, and value_or
    // turns no message into the empty string the passing cases expect.
    EXPECT_EQ(CheckSignalMode(Options.Tone, GetParam().Mode).value_or(""), GetParam().Problem);
}

// A two-tone must lie below half the rate: at 32000 Hz that is 16000 Hz, which 19000 and 20000
// exceed; at 8000 Hz it is 4000 Hz, which 7000 exceeds. Dither is refused only at 32 bits, noise
// is not.
const TModeCheck ModeChecks[] = {
    {"CcifAt48kHz", {"--play", "--two-tone", "ccif"}, {24, 48000, 2}, ""},
    {"CcifAt32kHz",
     {"--play", "--two-tone", "ccif"},
     {16, 32000, 2},
     "--two-tone: 19000 Hz and 20000 Hz must both lie below 16000 Hz in 16/32"},
    {"SmpteAt8kHz",
     {"--play", "--two-tone", "smpte"},
     {16, 8000, 1},
     "--two-tone: 60 Hz and 7000 Hz must both lie below 4000 Hz in 16/8 m"},
    {"DitherAt24Bits", {"--play", "--dither"}, {24, 96000, 2}, ""},
    {"DitherAt32Bits",
     {"--play", "--dither"},
     {32, 96000, 2},
     "--dither: not in 32-bit modes, whose step lies below any converter's noise"},
    {"NoiseAt32Bits", {"--play", "--noise", "white"}, {32, 96000, 2}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, SignalMode, testing::ValuesIn(ModeChecks),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Options, NotesOfTheWindowsListGiveTheirFrequency)
{
    // Indexes at the list's first note, A4, index 64 and the last; each name read back must give
    // exactly NoteToFreq of its index.
    for (const int32_t Index : {0, NoteA4, 64, NoteCount - 1}) {
        const std::string Name = NoteName(Index);
        EXPECT_EQ(Accepted({"--play", "--frequency", Name}).Tone.Frequency, NoteToFreq(Index)) << Name;
    }
}

// Bb3 is 11 semitones below A4, so 440 × 2^(−11/12) ≈ 233.0819 Hz.
struct TNoteSpelling {
    const char* Spelling;
    const char* ListName;  // as the window's note list shows it
    double Hz;             // 440 × 2^(semitones from A4 / 12)
};

class NoteSpelling : public testing::TestWithParam<TNoteSpelling> {};

// Either case, a sharp or a flat, and the enharmonic spellings across B-C and E-F.
TEST_P(NoteSpelling, GivesTheListsNoteAndItsFrequency)
{
    // Relative so that one bound suits 16 Hz and 31 kHz alike; 1e-12 is far below any note spacing
    // yet above double rounding.
    constexpr double Tolerance = 1e-12;  // relative
    const auto Frequency = Accepted({"--play", "--frequency", GetParam().Spelling}).Tone.Frequency;
    ASSERT_TRUE(Frequency);
    EXPECT_NEAR(*Frequency, GetParam().Hz, GetParam().Hz * Tolerance);
    // Going back through FreqToNote and NoteName gives the list's spelling, a sharp for each black
    // key, so E#4 shows as F4 and Cb4 as B3.
    EXPECT_EQ(NoteName(FreqToNote(*Frequency)), GetParam().ListName);
}

// Each row pairs a spelling with the note the list shows and its frequency; c0 at 16.35 Hz and b10
// at 31608.5 Hz are the two ends the frequency option accepts.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteSpelling,
    testing::Values(TNoteSpelling{"A4", "A4", 440}, TNoteSpelling{"a4", "A4", 440},
                    TNoteSpelling{"Bb3", "A#3", 233.08188075904496}, TNoteSpelling{"bb3", "A#3", 233.08188075904496},
                    TNoteSpelling{"BB3", "A#3", 233.08188075904496}, TNoteSpelling{"A#3", "A#3", 233.08188075904496},
                    TNoteSpelling{"db5", "C#5", 554.3652619537442}, TNoteSpelling{"c#5", "C#5", 554.3652619537442},
                    TNoteSpelling{"E#4", "F4", 349.2282314330039}, TNoteSpelling{"fb4", "E4", 329.6275569128699},
                    TNoteSpelling{"Cb4", "B3", 246.94165062806206}, TNoteSpelling{"B#3", "C4", 261.6255653005986},
                    TNoteSpelling{"c0", "C0", 16.351597831287414}, TNoteSpelling{"Db0", "C#0", 17.323914436054505},
                    TNoteSpelling{"bb10", "A#10", 29834.480737157748}, TNoteSpelling{"b10", "B10", 31608.53128039195}),
    [](const auto& Info) {
        std::string Name = Info.param.Spelling;
        for (char& Letter : Name)
            Letter = Letter == '#' ? 'S' : Letter;  // test names take letters and digits only
        // The index keeps names unique even if two spellings became the same after the change.
        return Name + "_" + std::to_string(Info.index);
    });

TEST(Options, HelpAndVersionNeedNothingElse)
{
    // Help and version are commands alone, with no other option needed.
    EXPECT_EQ(Accepted({"--help"}).Command, TCommand::Help);
    EXPECT_EQ(Accepted({"--version"}).Command, TCommand::Version);
    const std::string Usage = UsageText();
    // --level is searched with a trailing space so that --level0 or --level1 alone cannot satisfy
    // it.
    for (const char* Option : {"--list-devices", "--play", "--render", "--device", "--frequency", "--level ",
                               "--level0", "--level1", "--phase-difference", "--mode", "--latency", "--duration"})
        EXPECT_NE(Usage.find(Option), std::string::npos) << Option;
}

// One command line's tone options, the options expected after clamping, and the note it must
// print.
struct TClamp {
    const char* Name;
    std::vector<std::string_view> Args;
    TToneOptions Expected;
    const char* Note;  // empty: none
};

class OptionClamp : public testing::TestWithParam<TClamp> {};

TEST_P(OptionClamp, KeepsTheWindowsRangesAndSaysSo)
{
    // Each case lists only tone options, so --play is put in front to make a command line the
    // parser accepts.
    std::vector<std::string_view> Args{"--play"};
    Args.insert(Args.end(), GetParam().Args.begin(), GetParam().Args.end());
    TOptions Options = Accepted(Args);
    // ClampToneOptions changes Options.Tone in place and returns the notes it made.
    const std::vector<std::string> Notes = ClampToneOptions(Options.Tone);
    const TToneOptions& Want = GetParam().Expected;
    // Only the fields a clamp can move are compared; Expected keeps the defaults for the rest, so
    // an unclamped option must match its default.
    EXPECT_EQ(Options.Tone.Frequency, Want.Frequency);
    EXPECT_EQ(Options.Tone.Level, Want.Level);
    EXPECT_EQ(Options.Tone.Level0, Want.Level0);
    EXPECT_EQ(Options.Tone.Level1, Want.Level1);
    EXPECT_EQ(Options.Tone.PhaseDifference, Want.PhaseDifference);
    EXPECT_EQ(Options.Tone.Latency, Want.Latency);
    // An empty Note string means no note may come back; otherwise exactly one, with that text.
    if (*GetParam().Note) {
        ASSERT_EQ(Notes.size(), 1u);
        // The note names the option as given, the original value, the range and the value used.
        EXPECT_EQ(Notes.front(), GetParam().Note);
    } else {
        EXPECT_TRUE(Notes.empty());
    }
}

// Starts from default tone options and lets a captureless lambda, which converts to this function
// pointer, set the fields a case expects; every other field keeps its default.
TToneOptions Tone(void (*Set)(TToneOptions&))
{
    TToneOptions Options;
    Set(Options);
    return Options;
}

// Noise narrows the level's top: pink stops at −16 and white at −2, while a two-tone at 0 needs no
// clamping. A value below the frequency's range, such as −5, becomes 1e-06.
const TClamp Clamps[] = {
    {"FrequencyAbove",
     {"--frequency", "200000"},
     Tone([](TToneOptions& T) { T.Frequency = 100000; }),
     "--frequency 200000 is outside 1e-06 to 100000; using 100000"},
    {"FrequencyBelow",
     {"--frequency", "-5"},
     Tone([](TToneOptions& T) { T.Frequency = 0.000001; }),
     "--frequency -5 is outside 1e-06 to 100000; using 1e-06"},
    {"LevelAbove",
     {"--level", "3"},
     Tone([](TToneOptions& T) { T.Level = 0; }),
     "--level 3 is outside -114 to 0; using 0"},
    {"Level0Below",
     {"--level0", "-150"},
     Tone([](TToneOptions& T) { T.Level0 = -114; }),
     "--level0 -150 is outside -114 to 0; using -114"},
    {"Level1Below",
     {"--level1", "-114.5"},
     Tone([](TToneOptions& T) { T.Level1 = -114; }),
     "--level1 -114.5 is outside -114 to 0; using -114"},
    {"PhaseBeyond",
     {"--phase-difference", "270"},
     Tone([](TToneOptions& T) { T.PhaseDifference = 180; }),
     "--phase-difference 270 is outside -180 to 180; using 180"},
    {"LatencyShort",
     {"--latency", "10"},
     Tone([](TToneOptions& T) { T.Latency = 50; }),
     "--latency 10 is outside 50 to 250; using 50"},
    {"LatencyLong",
     {"--latency", "300"},
     Tone([](TToneOptions& T) { T.Latency = 250; }),
     "--latency 300 is outside 50 to 250; using 250"},
    {"PinkLevelAbove",
     {"--noise", "pink", "--level", "-10"},
     Tone([](TToneOptions& T) { T.Level = -16; }),
     "--level -10 is outside -114 to -16; using -16"},
    {"WhiteLevel0Above",
     {"--noise", "white", "--level0", "0"},
     Tone([](TToneOptions& T) { T.Level0 = -2; }),
     "--level0 0 is outside -114 to -2; using -2"},
    {"TwoToneAtFullScale", {"--two-tone", "smpte", "--level", "0"}, Tone([](TToneOptions& T) { T.Level = 0; }), ""},
    {"AllAtTheirEnds",
     {"--frequency", "100000", "--level0", "0", "--level1", "-114", "--phase-difference", "-180", "--latency", "250"},
     Tone([](TToneOptions& T) {
         // Values exactly at the ends are kept and produce no note, so the bounds are inclusive.
         T.Frequency = 100000;
         T.Level0 = 0;
         T.Level1 = -114;
         T.PhaseDifference = -180;
         T.Latency = 250;
     }),
     ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, OptionClamp, testing::ValuesIn(Clamps),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
