// Pure helpers of the ALSA device layer: device names cut to the capabilities' size, the desktop's order of the
// hinted PCMs, and the pacing clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "AlsaDevices.h"
#include "PaceClock.h"

namespace {

struct TCutCase {
    const char* Name;
    std::string Text;
    size_t MaxBytes;
    std::string Expected;
};

// Case names instead of raw bytes in test output.
void PrintTo(const TCutCase& Case, std::ostream* Out) { *Out << Case.Name; }

const std::string Ascii29(29, 'a');

const TCutCase CutCases[] = {
    {"ShortNameStays", "plughw:CARD=PCH,DEV=0", 31, "plughw:CARD=PCH,DEV=0"},
    {"ExactlyFullStays", std::string(31, 'x'), 31, std::string(31, 'x')},
    {"OneByteTooLongLosesIt", std::string(32, 'x'), 31, std::string(31, 'x')},
    {"TwoByteCharThatFitsStays", Ascii29 + "\xC3\xA9", 31, Ascii29 + "\xC3\xA9"},
    {"TwoByteCharAcrossTheEndGoesWhole", Ascii29 + "a\xC3\xA9", 31, Ascii29 + "a"},
    {"ThreeByteCharAcrossTheEndGoesWhole", Ascii29 + "\xE2\x82\xAC", 31, Ascii29},
    {"FourByteCharAcrossTheEndGoesWhole", Ascii29.substr(1) + "\xF0\x9F\x98\x80", 31, Ascii29.substr(1)},
    {"NothingFitsInZero", "default", 0, ""},
};

class CutOnCharBoundaryTest : public testing::TestWithParam<TCutCase> {};

TEST_P(CutOnCharBoundaryTest, CutsOnlyBetweenCharacters)
{
    const TCutCase& Case = GetParam();
    EXPECT_EQ(CutOnCharBoundary(Case.Text, Case.MaxBytes), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(DeviceNames, CutOnCharBoundaryTest, testing::ValuesIn(CutCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TOrderCase {
    const char* Name;
    std::vector<std::string> Hinted;
    std::vector<std::string> Expected;
};

// Case names instead of raw bytes in test output.
void PrintTo(const TOrderCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TOrderCase OrderCases[] = {
    {"AsAlsaHintsOnADesktop",
     {"null", "pulse", "default", "hw:CARD=PCH,DEV=0"},
     {"default", "pulse", "hw:CARD=PCH,DEV=0", "null"}},
    {"WithoutDefault", {"null", "pulse", "sysdefault"}, {"pulse", "sysdefault", "null"}},
    {"WithoutNull", {"b", "default", "a"}, {"default", "b", "a"}},
    {"OthersKeepTheirOrder", {"c", "b", "a"}, {"c", "b", "a"}},
    {"NamesThatOnlyBeginAlike", {"nullify", "default:CARD=PCH"}, {"nullify", "default:CARD=PCH"}},
    {"Empty", {}, {}},
};

class DesktopOrderTest : public testing::TestWithParam<TOrderCase> {};

TEST_P(DesktopOrderTest, PutsTheDefaultFirstAndNullLast)
{
    std::vector<TWaveOutDevice> Hints;
    for (const std::string& Name : GetParam().Hinted)
        Hints.push_back({Name, "about " + Name});
    std::vector<std::string> Names;
    for (const TWaveOutDevice& Device : InDesktopOrder(Hints)) {
        Names.push_back(Device.Name);
        EXPECT_EQ(Device.Description, "about " + Device.Name);
    }
    EXPECT_EQ(Names, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Hints, DesktopOrderTest, testing::ValuesIn(OrderCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using namespace std::chrono_literals;
using TTime = TPaceClock::TTime;

// 1000 frames per second, so that frames read as milliseconds.
constexpr uint32_t Rate = 1000;
constexpr int64_t BufferFrames = 100;
constexpr int64_t SlackFrames = 20;
constexpr auto ClockTolerance = 1us;  // rounding of the frame count to clock ticks
const TTime Start = TTime{} + 1000s;

enum class TAnchor { Restart, DeviceFull };

struct TPaceCase {
    const char* Name;
    TAnchor Anchor;
    int64_t WrittenAtAnchor;
    std::chrono::milliseconds AskedAfter;
    int64_t Written;
    int64_t Frames;  // to go out next
    std::chrono::milliseconds ExpectedWait;
};

// Case names instead of raw bytes in test output.
void PrintTo(const TPaceCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A device that never reported itself full (Restart anchors only) holds exactly its buffer; one that did is given
// the slack beyond it.
const TPaceCase PaceCases[] = {
    {"BufferGoesAtOnce", TAnchor::Restart, 0, 0ms, 80, 20, 0ms},
    {"NeverFullDeviceGetsNoSlack", TAnchor::Restart, 0, 0ms, 100, 20, 20ms},
    {"MoreWaitsUntilPlayed", TAnchor::Restart, 0, 0ms, 600, 20, 520ms},
    {"LargerPieceWaitsForItsRoom", TAnchor::Restart, 0, 0ms, 100, 100, 100ms},
    {"TimePassedCountsAsPlayed", TAnchor::Restart, 0, 200ms, 600, 20, 320ms},
    {"RanDryGoesAtOnce", TAnchor::Restart, 0, 10000ms, 980, 20, 0ms},
    {"FullDeviceHoldsOneBuffer", TAnchor::DeviceFull, 1000, 0ms, 1000, 20, 0ms},
    {"FullDeviceSetsThePace", TAnchor::DeviceFull, 1000, 0ms, 1080, 20, 80ms},
    {"FullDeviceKeepsPlaying", TAnchor::DeviceFull, 1000, 50ms, 1080, 20, 30ms},
};

class PaceClockTest : public testing::TestWithParam<TPaceCase> {};

TEST_P(PaceClockTest, NextWriteFollowsTheEstimatedPlayPosition)
{
    const TPaceCase& Case = GetParam();
    TPaceClock Clock(Rate, BufferFrames, SlackFrames);
    if (Case.Anchor == TAnchor::Restart)
        Clock.Restart(Start, Case.WrittenAtAnchor);
    else
        Clock.DeviceFull(Start, Case.WrittenAtAnchor);
    const TTime Asked = Start + Case.AskedAfter;
    const auto Wait = std::max(Clock.NextWrite(Asked, Case.Written, Case.Frames) - Asked, TTime::duration::zero());
    EXPECT_NEAR(std::chrono::duration<double>(Wait).count(), std::chrono::duration<double>(Case.ExpectedWait).count(),
                std::chrono::duration<double>(ClockTolerance).count());
}

INSTANTIATE_TEST_SUITE_P(Anchors, PaceClockTest, testing::ValuesIn(PaceCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// After a dry spell the device counts from the new start; the old start would let writes run far ahead.
TEST(PaceClock, DrySpellRestartsTheCount)
{
    TPaceClock Clock(Rate, BufferFrames, SlackFrames);
    Clock.Restart(Start, 0);
    const TTime Later = Start + 10s;
    EXPECT_EQ(Clock.NextWrite(Later, 1000, 20), Later);
    EXPECT_NEAR(std::chrono::duration<double>(Clock.NextWrite(Later, 1980, 20) - Later).count(), 0.900,
                std::chrono::duration<double>(ClockTolerance).count());
}

}  // namespace
