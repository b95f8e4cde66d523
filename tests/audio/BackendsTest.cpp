// The choice of audio back ends: what VARNEL_AUDIO asks for, and the registry installed for the engine's calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlsaWaveOut.h"
#include "AudioBackends.h"
#include "DeviceTestSupport.h"
#include "WaveOut.h"

namespace {

struct TChoiceCase {
    const char* Name;
    const char* Setting;  // null: unset
    std::vector<std::string> Chosen;
    std::vector<std::string> Unknown;
};

const TChoiceCase ChoiceCases[] = {
    {"UnsetIsEveryBackEnd", nullptr, {"pipewire", "pulse", "alsa"}, {}},
    {"EmptyIsEveryBackEnd", "", {"pipewire", "pulse", "alsa"}, {}},
    {"OneByName", "alsa", {"alsa"}, {}},
    {"InTheProgramsOrder", "alsa,pulse,pipewire", {"pipewire", "pulse", "alsa"}, {}},
    {"EmptyItemsIgnored", ",alsa,", {"alsa"}, {}},
    {"UnknownNamesReported", "alsa,jack", {"alsa"}, {"jack"}},
    {"OnlyUnknownIsNone", "oss", {}, {"oss"}},
    {"NamesAreCaseSensitive", "ALSA", {}, {"ALSA"}},
};

class BackendChoiceTest : public testing::TestWithParam<TChoiceCase> {};

TEST_P(BackendChoiceTest, FromTheSetting)
{
    std::vector<std::string> Unknown;
    EXPECT_EQ(ChosenBackends(GetParam().Setting, Unknown), GetParam().Chosen);
    EXPECT_EQ(Unknown, GetParam().Unknown);
}

INSTANTIATE_TEST_SUITE_P(Settings, BackendChoiceTest, testing::ValuesIn(ChoiceCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// With ALSA alone the program's list is ALSA's list, device for device.
TEST(AudioBackends, AlsaAloneListsExactlyAlsasDevices)
{
    const TScopedEnv Only(BackendsVariable, "alsa");
    TAlsaWaveOut Alsa;
    const TAudioBackends Audio;
    EXPECT_EQ(Audio.Names(), std::vector<std::string>{"alsa"});
    ASSERT_EQ(waveOutGetNumDevs(), Alsa.GetNumDevs());
    for (uint32_t I = 0; I < Alsa.GetNumDevs(); ++I) {
        TWaveOutDevice Listed, Expected;
        ASSERT_EQ(waveOutGetDevice(I, Listed), MMSYSERR_NOERROR);
        ASSERT_EQ(Alsa.GetDevice(I, Expected), MMSYSERR_NOERROR);
        EXPECT_EQ(Listed.Name, Expected.Name);
        EXPECT_EQ(Listed.Description, Expected.Description);
    }
}

// A name it does not know is a mistake to be told, not a wish for silence: nothing is made, and the one line says
// which name and what is known; the caller prints it and fails.
TEST(AudioBackends, AnUnknownNameMakesNoneAndSaysWhy)
{
    struct TCase {
        const char* Setting;
        const char* Problem;
    };
    for (const TCase Case : {TCase{"oss", "VARNEL_AUDIO names no audio back end 'oss' (known: pipewire, pulse, alsa)"},
                             TCase{"alsa,jack,oss", "VARNEL_AUDIO names no audio back end 'jack', 'oss' (known: "
                                                    "pipewire, pulse, alsa)"}}) {
        const TScopedEnv None(BackendsVariable, Case.Setting);
        testing::internal::CaptureStderr();
        {
            const TAudioBackends Audio;
            EXPECT_TRUE(Audio.Names().empty()) << Case.Setting;
            EXPECT_EQ(Audio.Problem(), Case.Problem);
            EXPECT_EQ(waveOutGetNumDevs(), 0u);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the caller says it, once";
        EXPECT_EQ(waveOutGetNumDevs(), 0u) << "uninstalled with the back ends";
    }
}

TEST(AudioBackends, KnownNamesRaiseNoProblem)
{
    const TScopedEnv Only(BackendsVariable, "alsa");
    EXPECT_EQ(TAudioBackends().Problem(), "");
}

}  // namespace
