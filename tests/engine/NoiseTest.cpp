// White and pink noise: the spectrum's line, the RMS of the asked level, the bound that keeps it from full scale,
// and the same samples from the same seed however the frames are cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Noise.h"
#include "NoiseCopies.h"
#include "SignalSamples.h"
#include "Spectrum.h"

namespace {

constexpr double LineTolerance = 0.5;  // dB, a third-octave band's distance from the line
constexpr double RmsTolerance = 0.1;   // dB
constexpr double SpreadsAllowed = 2;   // a band's random spread, 4.34/sqrt(B·T) dB, allowed this many times over
constexpr size_t WelchSize = 65536;

TChannelValues ValuesOf(const TNoise& Noise, int32_t Rate)
{
    return [Noise, Rate](int Channel, uint64_t First, uint32_t Frames, double* Out) {
        NoiseValues(Noise, Rate, Channel, First, Frames, Out);
    };
}

std::vector<int32_t> RenderNoise(const TNoise& Noise, const TSteadyRender& How)
{
    return RenderSteady(ValuesOf(Noise, How.Mode.Rate), !Noise.IndependentChannels, How);
}

double Decibels(double PowerRatio) { return 10 * std::log10(PowerRatio); }

struct TBand {
    double Centre;  // Hz, base-two third octaves: 1000 × 2^(b/3)
    double Low;
    double High;
};

// Third-octave bands from 31.5 Hz to 16 kHz.
std::vector<TBand> ThirdOctaves()
{
    std::vector<TBand> Bands;
    for (int B = -15; B <= 12; ++B) {
        const double Centre = 1000 * std::exp2(B / 3.0);
        Bands.push_back({Centre, Centre * std::exp2(-1 / 6.0), Centre * std::exp2(1 / 6.0)});
    }
    return Bands;
}

// Each band's level in dB against Expected (the line's shape), less their mean: the distance from the line.
struct TBandDeviation {
    TBand Band;
    double Deviation;  // dB
};

std::vector<TBandDeviation> Deviations(const std::vector<double>& Samples, int32_t Rate,
                                       double (*Expected)(const TBand&))
{
    const std::vector<double> Power = AveragedPower(Samples, WelchSize);
    const double BinHz = static_cast<double>(Rate) / WelchSize;
    std::vector<TBandDeviation> Result;
    double Mean = 0;
    for (const TBand& Band : ThirdOctaves()) {
        Result.push_back({Band, Decibels(BandPower(Power, BinHz, Band.Low, Band.High) / Expected(Band))});
        Mean += Result.back().Deviation;
    }
    Mean /= static_cast<double>(Result.size());
    for (TBandDeviation& Entry : Result)
        Entry.Deviation -= Mean;
    return Result;
}

double PinkBand(const TBand& Band) { return std::log(Band.High / Band.Low); }  // equal power per band
double WhiteBand(const TBand& Band) { return Band.High - Band.Low; }           // power as the band's width

double RandomSpread(const TBand& Band, double Seconds) { return 4.34 / std::sqrt((Band.High - Band.Low) * Seconds); }

struct TLineCase {
    const char* Name;
    TNoiseColour Colour;
    double (*Expected)(const TBand&);
};

class NoiseLine : public testing::TestWithParam<TLineCase> {};

TEST_P(NoiseLine, EveryThirdOctaveWithinHalfADecibelOfTheLine)
{
    constexpr double Seconds = 60;
    const TSteadyRender How{{24, 48000, 1}, -20, 0, static_cast<uint64_t>(Seconds * 48000)};
    const std::vector<int32_t> Samples = RenderNoise({GetParam().Colour, 7, false}, How);
    const std::vector<double> Values(Samples.begin(), Samples.end());
    for (const TBandDeviation& Entry : Deviations(Values, 48000, GetParam().Expected))
        EXPECT_LE(std::abs(Entry.Deviation), LineTolerance + SpreadsAllowed * RandomSpread(Entry.Band, Seconds))
            << Entry.Band.Centre << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Colours, NoiseLine,
                         testing::Values(TLineCase{"Pink", TNoiseColour::Pink, PinkBand},
                                         TLineCase{"White", TNoiseColour::White, WhiteBand}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TLevelCase {
    const char* Name;
    TNoise Noise;
    TPCMFormat Mode;
    double Level;
};

class NoiseLevel : public testing::TestWithParam<TLevelCase> {};

// Ten minutes, a second at a time: over a minute the power of any pink noise down to a few hertz still varies by
// about 0.05 dB from one seed to the next, over ten by a third of that, well inside the tolerance.
TEST_P(NoiseLevel, RmsIsTheToneRmsOfTheLevel)
{
    const TLevelCase& Case = GetParam();
    const auto Second = static_cast<uint64_t>(Case.Mode.Rate);
    double Sums[2] = {0, 0};
    for (uint64_t First = 0; First < 600 * Second; First += Second) {
        const std::vector<int32_t> Samples = RenderNoise(Case.Noise, {Case.Mode, Case.Level, First, Second});
        for (size_t I = 0; I < Samples.size(); ++I)
            Sums[I % static_cast<size_t>(Case.Mode.Channels)] += double(Samples[I]) * Samples[I];
    }
    const double ToneMeanSquare = std::pow(Amplitude(Case.Mode.Bits, Case.Level), 2) / 2;
    for (int Channel = 0; Channel < Case.Mode.Channels; ++Channel)
        EXPECT_NEAR(Decibels(Sums[Channel] / (600.0 * Second) / ToneMeanSquare), 0, RmsTolerance)
            << "channel " << Channel;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoiseLevel,
    testing::Values(TLevelCase{"PinkAt48kHz", {TNoiseColour::Pink, 1, false}, {24, 48000, 1}, -20},
                    TLevelCase{"PinkIndependentStereo", {TNoiseColour::Pink, 2, true}, {24, 48000, 2}, -30},
                    TLevelCase{"PinkAt44kHz16Bit", {TNoiseColour::Pink, 3, false}, {16, 44100, 1}, -16},
                    TLevelCase{"WhiteAt48kHz", {TNoiseColour::White, 4, false}, {24, 48000, 1}, -20},
                    TLevelCase{"WhiteIndependent16Bit", {TNoiseColour::White, 5, true}, {16, 44100, 2}, -2}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Many seeds together: the mean square of the noise is the tone's, with no bias of the scaling.
TEST(NoiseLevelMean, OverManySeedsWithinThreeHundredthsOfADecibel)
{
    for (TNoiseColour Colour : {TNoiseColour::White, TNoiseColour::Pink}) {
        constexpr int Seeds = 24;
        constexpr uint32_t Frames = 10 * 48000;
        std::vector<double> Values(Frames);
        double Sum = 0;
        for (int Seed = 0; Seed < Seeds; ++Seed) {
            NoiseValues({Colour, static_cast<uint64_t>(Seed), false}, 48000, 0, 0, Frames, Values.data());
            for (double Value : Values)
                Sum += Value * Value;
        }
        EXPECT_NEAR(Decibels(Sum / (double(Seeds) * Frames) / 0.5), 0, 0.03) << (Colour == TNoiseColour::Pink);
    }
}

// The highest level offered, plus the dither's 1 LSB, rounds below full scale at every width and rate.
TEST(NoiseBound, HighestLevelStaysBelowFullScale)
{
    for (TNoiseColour Colour : {TNoiseColour::White, TNoiseColour::Pink})
        for (int32_t Rate : {1001, 8000, 44100, 48000, 96000, 192000, 384000, 768000, 999999})
            for (int32_t Bits : {8, 16, 24, 32}) {
                const double FullScale = std::exp2(Bits - 1) - 1;
                const double Peak = NoisePeak(Colour, Rate) * Amplitude(Bits, NoiseLevelMax(Colour));
                EXPECT_LT(Peak + 1, FullScale - 0.5) << Rate << " Hz, " << Bits << " bits";
            }
}

TEST(NoiseBound, NoSampleReachesFullScaleAtTheHighestLevel)
{
    for (TNoiseColour Colour : {TNoiseColour::White, TNoiseColour::Pink})
        for (int32_t Bits : {8, 16, 24}) {
            const TPCMFormat Mode{Bits, 48000, 2};
            const TSteadyRender How{Mode, NoiseLevelMax(Colour), 0, 20 * 48000, 4800, {true, 9}};
            const std::vector<int32_t> Samples = RenderNoise({Colour, 11, true}, How);
            const auto [Low, High] = std::minmax_element(Samples.begin(), Samples.end());
            const auto FullScale = static_cast<int32_t>(std::exp2(Bits - 1) - 1);
            EXPECT_GT(*Low, -FullScale) << Bits << " bits";
            EXPECT_LT(*High, FullScale) << Bits << " bits";
        }
}

TEST(NoiseBound, PinkPeakBoundIsAboutEightTimesTheRms)
{
    const double Crest = NoisePeak(TNoiseColour::Pink, 48000) * std::sqrt(2.0);
    EXPECT_GT(Crest, 6);
    EXPECT_LT(Crest, 8.81);
    EXPECT_DOUBLE_EQ(NoisePeak(TNoiseColour::White, 48000) * std::sqrt(2.0), std::sqrt(3.0));
}

// Cuts of the same frames: one piece, odd block lengths, single frames, and a start far into the stream.
class NoiseRepeat : public testing::TestWithParam<TNoiseColour> {};

TEST_P(NoiseRepeat, SameSeedSameSamplesHoweverCut)
{
    const TNoise Noise{GetParam(), 0x5EED, true};
    for (uint64_t First : {uint64_t{0}, uint64_t{1} << 33}) {
        TSteadyRender How{{24, 48000, 2}, -20, First, 20000, 20000};
        const std::vector<int32_t> Whole = RenderNoise(Noise, How);
        for (uint32_t Block : {1u, 7u, 4800u, 16385u}) {
            How.BlockFrames = Block;
            EXPECT_EQ(RenderNoise(Noise, How), Whole) << "blocks of " << Block << " from frame " << First;
        }
    }
}

TEST_P(NoiseRepeat, SeedsAndChannelsDiffer)
{
    const TSteadyRender How{{24, 48000, 2}, -20, 0, 48000};
    const std::vector<int32_t> Same = RenderNoise({GetParam(), 1, false}, How);
    const std::vector<int32_t> Independent = RenderNoise({GetParam(), 1, true}, How);
    EXPECT_NE(RenderNoise({GetParam(), 2, false}, How), Same);
    EXPECT_EQ(ChannelOf(Same, 2, 0), ChannelOf(Same, 2, 1));
    EXPECT_EQ(ChannelOf(Independent, 2, 0), ChannelOf(Same, 2, 0));
    // Independent channels are uncorrelated: their correlation coefficient is near zero.
    const std::vector<double> Left = ChannelOf(Independent, 2, 0), Right = ChannelOf(Independent, 2, 1);
    double Cross = 0, LeftSquares = 0, RightSquares = 0;
    for (size_t I = 0; I < Left.size(); ++I) {
        Cross += Left[I] * Right[I];
        LeftSquares += Left[I] * Left[I];
        RightSquares += Right[I] * Right[I];
    }
    EXPECT_LT(std::abs(Cross) / std::sqrt(LeftSquares * RightSquares), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Colours, NoiseRepeat, testing::Values(TNoiseColour::White, TNoiseColour::Pink),
                         [](const auto& Info) {
                             return std::string(Info.param == TNoiseColour::White ? "White" : "Pink");
                         });

// The copies of the pink loop that this processor runs, named; where it lacks AVX-512 only "Plain" runs here, and
// the cases' names show which copies were compared.
std::vector<TNoiseCopy> CopiesRunHere()
{
    std::vector<TNoiseCopy> Copies = NoiseCopiesBuilt();
    std::erase_if(Copies, [](TNoiseCopy Copy) { return !NoiseCopyRunsHere(Copy); });
    return Copies;
}

std::string CopyName(TNoiseCopy Copy) { return Copy == TNoiseCopy::Avx512 ? "Avx512" : "Plain"; }

// The values' bits, hashed (FNV-1a), for a few cuts of both colours through one copy of the pink loop; every copy
// must give these, recorded from a render.
uint64_t ValuesDigest(TNoiseCopy Copy, const TNoise& Noise, int32_t Rate)
{
    uint64_t Digest = 0xCBF29CE484222325u;
    std::vector<double> Values(100003);
    for (uint64_t First : {uint64_t{0}, (uint64_t{1} << 33) + 1})
        for (int Channel : {0, 1}) {
            NoiseValuesOfCopy(Copy, Noise, Rate, Channel, First, static_cast<uint32_t>(Values.size()), Values.data());
            for (double Value : Values) {
                uint64_t Bits;
                std::memcpy(&Bits, &Value, sizeof Bits);
                Digest = (Digest ^ Bits) * 0x100000001B3u;
            }
        }
    return Digest;
}

struct TDigestCase {
    const char* Name;
    TNoise Noise;
    int32_t Rate;
    uint64_t Digest;
};

const TDigestCase DigestCases[] = {
    {"PinkAt96kHz", {TNoiseColour::Pink, 42, true}, 96000, 11602170476801888730u},
    {"PinkAt44kHz", {TNoiseColour::Pink, 43, false}, 44100, 18033575495879673285u},
    {"White", {TNoiseColour::White, 44, true}, 48000, 1146163169469251187u},
};

// Each copy this processor runs, called directly rather than through the choice made at load, gives the recorded
// values: so the copy another processor would pick is checked here too.
class NoiseDigest : public testing::TestWithParam<std::tuple<TDigestCase, TNoiseCopy>> {};

TEST_P(NoiseDigest, SameValuesOnEveryProcessor)
{
    const auto& [Case, Copy] = GetParam();
    EXPECT_EQ(ValuesDigest(Copy, Case.Noise, Case.Rate), Case.Digest);
}

INSTANTIATE_TEST_SUITE_P(CopiesThisProcessorRuns, NoiseDigest,
                         testing::Combine(testing::ValuesIn(DigestCases), testing::ValuesIn(CopiesRunHere())),
                         [](const auto& Info) {
                             return std::string(std::get<0>(Info.param).Name) + "_" + CopyName(std::get<1>(Info.param));
                         });

// Each copy against the plain one, bit for bit, at cuts that start and end on odd frames and across chunks.
class NoiseCopyAgreement : public testing::TestWithParam<TNoiseCopy> {};

TEST_P(NoiseCopyAgreement, SameBitsAsThePlainCopyHoweverCut)
{
    const TNoise Noise{TNoiseColour::Pink, 0xC0B1E5, true};
    struct TCut {
        uint64_t First;
        uint32_t Frames;
    };
    for (const TCut Cut : {TCut{0, 1}, TCut{1, 2}, TCut{3, 7}, TCut{2047, 2050}, TCut{(uint64_t{1} << 40) + 5, 9001}})
        for (int32_t Rate : {8000, 48000, 192000}) {
            std::vector<double> Plain(Cut.Frames), Copy(Cut.Frames);
            NoiseValuesOfCopy(TNoiseCopy::Plain, Noise, Rate, 1, Cut.First, Cut.Frames, Plain.data());
            NoiseValuesOfCopy(GetParam(), Noise, Rate, 1, Cut.First, Cut.Frames, Copy.data());
            EXPECT_EQ(std::memcmp(Plain.data(), Copy.data(), Cut.Frames * sizeof(double)), 0)
                << Cut.Frames << " frames from " << Cut.First << " at " << Rate << " Hz";
        }
}

INSTANTIATE_TEST_SUITE_P(CopiesThisProcessorRuns, NoiseCopyAgreement, testing::ValuesIn(CopiesRunHere()),
                         [](const auto& Info) { return CopyName(Info.param); });

// The program plays the widest copy the processor runs.
TEST(NoiseCopies, ChosenIsTheWidestThatRunsHere) { EXPECT_EQ(NoiseCopyChosen(), CopiesRunHere().back()); }

}  // namespace
