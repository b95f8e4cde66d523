// Engine parameters: clamps, the ParamsChanged rules while running and stopped, device selection, level mean.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

#include "SimEngine.h"
#include "VarnelWave.h"

namespace {

constexpr double LevelTolerance = 5e-6;  // dB, the five decimals the values are known to
// Non-finite inputs: the cases below expect infinities and NaN to land on a bound or on zero
// rather than be stored.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

using TSetter = std::function<void(TVarnel&)>;
using TGetter = double (TVarnel::*)() const;

// One setter is run on a fresh engine and one getter is read back. The getter need not match the
// setter, so SetLevel is checked once through Level0 and once through Level1.
struct TClampCase {
    const char* Name;
    TSetter Set;
    TGetter Get;
    double Expected;
};

// The expected values give the ranges: frequency 0.000001 to 100000 Hz, each level -114 to 0 dB,
// latency 0.05 to 0.25, pre-buffer 0.5 to 2, phase difference -π to π, and a phase offset that is
// unbounded but finite. NaN goes to the lower bound, and SetLevel0 leaves Level1 at its default of
// -12.
const TClampCase ClampCases[] = {
    {"FrequencyBelow", [](TVarnel& E) { E.SetFrequency(-5); }, &TVarnel::Frequency, 0.000001},
    {"FrequencyAbove", [](TVarnel& E) { E.SetFrequency(1000000); }, &TVarnel::Frequency, 100000},
    {"FrequencyInside", [](TVarnel& E) { E.SetFrequency(440); }, &TVarnel::Frequency, 440},
    {"FrequencyNaN", [](TVarnel& E) { E.SetFrequency(NaN); }, &TVarnel::Frequency, 0.000001},
    {"LevelSetsLevel0", [](TVarnel& E) { E.SetLevel(-200); }, &TVarnel::Level0, -114},
    {"LevelSetsLevel1", [](TVarnel& E) { E.SetLevel(-200); }, &TVarnel::Level1, -114},
    {"Level0Above", [](TVarnel& E) { E.SetLevel0(3); }, &TVarnel::Level0, 0},
    {"Level0LeavesLevel1", [](TVarnel& E) { E.SetLevel0(3); }, &TVarnel::Level1, -12},
    {"Level1MinusInfinity", [](TVarnel& E) { E.SetLevel1(-Inf); }, &TVarnel::Level1, -114},
    {"LatencyBelow", [](TVarnel& E) { E.SetLatency(0.01); }, &TVarnel::Latency, 0.05},
    {"LatencyAbove", [](TVarnel& E) { E.SetLatency(0.3); }, &TVarnel::Latency, 0.25},
    {"PreBufferAbove", [](TVarnel& E) { E.SetPreBuffer(5); }, &TVarnel::PreBuffer, 2},
    {"PreBufferBelow", [](TVarnel& E) { E.SetPreBuffer(0); }, &TVarnel::PreBuffer, 0.5},
    {"PhaseDifAbove", [](TVarnel& E) { E.SetPhaseDif(4); }, &TVarnel::PhaseDif, std::numbers::pi},
    {"PhaseDifBelow", [](TVarnel& E) { E.SetPhaseDif(-4); }, &TVarnel::PhaseDif, -std::numbers::pi},
    {"PhaseDifNaN", [](TVarnel& E) { E.SetPhaseDif(NaN); }, &TVarnel::PhaseDif, -std::numbers::pi},
    {"PhaseOffsetUnlimited", [](TVarnel& E) { E.SetPhaseOffset(100); }, &TVarnel::PhaseOffset, 100},
    {"PhaseOffsetInfinite", [](TVarnel& E) { E.SetPhaseOffset(Inf); }, &TVarnel::PhaseOffset, 0},
};

class ParamClamp : public testing::TestWithParam<TClampCase> {};

TEST_P(ParamClamp, StoresValueWithinRange)
{
    TVarnel Engine;
    GetParam().Set(Engine);
    // Compared exactly: a clamped value is the bound itself, not a value near it.
    EXPECT_EQ((Engine.*GetParam().Get)(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamClamp, testing::ValuesIn(ClampCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(FreshEngine, HasDefaultsAndNoDevice)
{
    const TVarnel Engine;
    EXPECT_FALSE(Engine.Active());
    EXPECT_FALSE(Engine.ParamsChanged());
    EXPECT_EQ(Engine.Frequency(), 1000);
    EXPECT_EQ(Engine.Latency(), 0.05);
    EXPECT_EQ(Engine.PreBuffer(), 0.5);
    EXPECT_EQ(Engine.Mode(), TPCMFormat{});
    EXPECT_EQ(Engine.DeviceName(), "");
    // Both levels start at -12, as Level0LeavesLevel1 shows, and equal levels combine to that same
    // level.
    EXPECT_EQ(Engine.CombinedLevel(), -12);
}

// The expected values fit an amplitude of 2^(L/6) for a level L. For example, -6 and -12 dB give
// 0.5 and 0.25, their mean is 0.375, and 6·log2(0.375) = -8.49022; 0 and -114 dB give 1 and 2^-19,
// so the mean is just over a half and the level just over -6. Swapping the two levels gives the
// same result.
TEST(CombineLevels, IsTheLevelOfTheMeanAmplitude)
{
    const struct {
        double A, B, Expected;
    } Cases[] = {{0, -114, -5.99998}, {-114, 0, -5.99998}, {-6, -12, -8.49022}, {-12, -6, -8.49022}, {-20, -20, -20}};
    for (const auto& Case : Cases)
        EXPECT_NEAR(CombineLevels(Case.A, Case.B), Case.Expected, LevelTolerance);
}

struct TFlagCase {
    const char* Name;
    TSetter Set;
    bool Heard;        // assigns ParamsChanged := Active; otherwise leaves it alone
    bool HeardInMono;  // as Heard, for a mono mode
};

// SetPhaseDif is heard only in stereo, since a mono render ignores the phase difference. Latency,
// pre-buffer, device and mode are never heard; the device and mode are not even changed while
// running.
const TFlagCase FlagCases[] = {
    {"SetFrequency", [](TVarnel& E) { E.SetFrequency(500); }, true, true},
    {"SetLevel", [](TVarnel& E) { E.SetLevel(-20); }, true, true},
    {"SetLevel0", [](TVarnel& E) { E.SetLevel0(-20); }, true, true},
    {"SetLevel1", [](TVarnel& E) { E.SetLevel1(-20); }, true, true},
    {"SetPhaseDif", [](TVarnel& E) { E.SetPhaseDif(1); }, true, false},
    {"SetPhaseOffset", [](TVarnel& E) { E.SetPhaseOffset(1); }, true, true},
    {"SetLatency", [](TVarnel& E) { E.SetLatency(0.1); }, false, false},
    {"SetPreBuffer", [](TVarnel& E) { E.SetPreBuffer(1); }, false, false},
    {"SelectDevice", [](TVarnel& E) { E.SelectDevice(1); }, false, false},
    {"SetMode",
     [](TVarnel& E) {
         E.SetMode({16, 48000, 2});
     },
     false, false},
};

// SimEngineTest supplies Engine and Start, so the parameter is added through WithParamInterface
// instead of TestWithParam.
class ParamsChangedRule : public SimEngineTest, public testing::WithParamInterface<TFlagCase> {};

TEST_P(ParamsChangedRule, WhileRunningStereo)
{
    Start({16, 44100, 2});
    GetParam().Set(*Engine);
    EXPECT_EQ(Engine->ParamsChanged(), GetParam().Heard);
}

TEST_P(ParamsChangedRule, WhileRunningMono)
{
    Start({16, 44100, 1});
    GetParam().Set(*Engine);
    EXPECT_EQ(Engine->ParamsChanged(), GetParam().HeardInMono);
}

// The stop leaves a raised flag in place; a heard setter then clears it, the others keep it.
TEST_P(ParamsChangedRule, WhileStoppedAfterARun)
{
    Start({16, 44100, 2});
    Engine->SetFrequency(440);
    Engine->SetActive(false);
    // The flag must be up before the setter runs, or expecting !Heard could not tell a clearing
    // setter from one that leaves it alone. A heard setter assigns the now false Active, so it
    // clears the flag.
    ASSERT_TRUE(Engine->ParamsChanged());
    GetParam().Set(*Engine);
    EXPECT_EQ(Engine->ParamsChanged(), !GetParam().Heard);
}

INSTANTIATE_TEST_SUITE_P(Setters, ParamsChangedRule, testing::ValuesIn(FlagCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using DeviceSelection = SimEngineTest;

TEST_F(DeviceSelection, ReadsNameAndCountFromTheDevice)
{
    // The simulated driver offers two devices, and index 1 is named Sim Mute.
    EXPECT_EQ(DeviceCount(), 2u);
    Engine->SelectDevice(1);
    EXPECT_EQ(Engine->DeviceID(), 1u);
    EXPECT_EQ(Engine->DeviceName(), "Sim Mute");
}

TEST_F(DeviceSelection, RejectedIndexIsKeptWithEmptyCaps)
{
    // Device 0 is selected first so that its name and caps would still show if the rejected index
    // left them in place. Index 5 is past the two devices, yet it is kept as the ID.
    Engine->SelectDevice(0);
    Engine->SelectDevice(5);
    EXPECT_EQ(Engine->DeviceID(), 5u);
    EXPECT_EQ(Engine->DeviceName(), "");
    const WAVEOUTCAPSA& Caps = Engine->Caps();
    EXPECT_EQ(std::string(Caps.szPname), "");
    EXPECT_EQ(Caps.dwFormats, 0u);
    EXPECT_EQ(Caps.wChannels, 0u);
    EXPECT_EQ(Caps.dwSupport, 0u);
}

TEST_F(DeviceSelection, DeviceAndModeAreFixedWhileRunning)
{
    Start({16, 44100, 2});
    Engine->SelectDevice(1);
    Engine->SetMode({24, 96000, 2});
    // The engine stays on device 0, Sim Out, in the mode it was started with.
    EXPECT_EQ(Engine->DeviceID(), 0u);
    EXPECT_EQ(Engine->DeviceName(), "Sim Out");
    EXPECT_EQ(Engine->Mode(), (TPCMFormat{16, 44100, 2}));
}

TEST(DeviceCount, IsZeroWithoutDriver)
{
    UseWaveOutDriver(nullptr);
    EXPECT_EQ(DeviceCount(), 0u);
}

}  // namespace
