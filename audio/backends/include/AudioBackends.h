// The one place where the program, window and command line alike, chooses its audio: the back ends present at
// start, composed into one device list and installed behind the engine's calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "WaveOut.h"

// The environment variable that limits the back ends to those it names, comma-separated ("alsa").
inline constexpr const char* BackendsVariable = "VARNEL_AUDIO";

// The back ends a setting of VARNEL_AUDIO asks for, in the program's order of preference; every back end when the
// setting is unset or empty. Names it does not know go to Unknown.
std::vector<std::string> ChosenBackends(const char* Setting, std::vector<std::string>& Unknown);

// What a setting of VARNEL_AUDIO made: the back ends in use, by name, in the order their devices are listed, and
// one driver over them all; or, for a setting that names a back end it does not know, no driver and why not.
struct TBackendSet {
    std::vector<std::string> Names;
    std::string Problem;
    int ProblemStatus = 0;  // the exit status that Problem calls for
    std::unique_ptr<TWaveOutDriver> Driver;
};

// Makes the chosen back ends that are present (a sound server that answers, ALSA always), without installing them.
// A mistyped name is said (exit status 2, bad usage), not taken as a wish for no sound at all.
TBackendSet MakeBackends(const char* Setting);

// Where the back ends come from, chosen by whoever starts the audio: each makes MakeBackends' set for VARNEL_AUDIO.
using TBackendSetMaker = std::unique_ptr<TBackendSet> (*)();
// Every back end linked in (varnel_audio): the window module, the audio module, tests.
std::unique_ptr<TBackendSet> LinkedBackendSet();
// The back ends loaded as the module varnel-audio.so (varnel_audio_loader), so that their sound systems' libraries
// are loaded only when a command lists or opens a device; a module that will not load: exit status 1.
std::unique_ptr<TBackendSet> LoadedBackendSet();

// The back ends Make gives, installed with UseWaveOutDriver for as long as this lives; made before any engine,
// gone after every engine.
class TAudioBackends {
public:
    explicit TAudioBackends(TBackendSetMaker Make = LinkedBackendSet) : Set(Make())
    {
        UseWaveOutDriver(Set->Driver.get());
    }
    ~TAudioBackends() { UseWaveOutDriver(nullptr); }
    TAudioBackends(const TAudioBackends&) = delete;
    TAudioBackends& operator=(const TAudioBackends&) = delete;

    // The back ends in use, by name, in the order their devices are listed.
    const std::vector<std::string>& Names() const { return Set->Names; }
    // Why no back end is in use, in one line without the program's name; empty when all went well.
    const std::string& Problem() const { return Set->Problem; }
    // The exit status that Problem calls for.
    int ProblemStatus() const { return Set->ProblemStatus; }

private:
    std::unique_ptr<TBackendSet> Set;
};
