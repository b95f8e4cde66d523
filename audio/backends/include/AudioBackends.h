// The one place where the program, window and command line alike, chooses its audio: the back ends present at
// start, composed into one device list and installed behind the engine's calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TWaveOutRegistry;

// The environment variable that limits the back ends to those it names, comma-separated ("alsa").
inline constexpr const char* BackendsVariable = "VARNEL_AUDIO";

// The back ends a setting of VARNEL_AUDIO asks for, in the program's order of preference; every back end when the
// setting is unset or empty. Names it does not know go to Unknown.
std::vector<std::string> ChosenBackends(const char* Setting, std::vector<std::string>& Unknown);

// Makes the chosen back ends that are present (a sound server that answers, ALSA always) and installs them, with
// UseWaveOutDriver, for as long as it lives; made before any engine, gone after every engine. A setting that names
// a back end it does not know makes none: a mistyped name is said, not taken as a wish for no sound at all.
class TAudioBackends {
public:
    TAudioBackends();
    ~TAudioBackends();
    TAudioBackends(const TAudioBackends&) = delete;
    TAudioBackends& operator=(const TAudioBackends&) = delete;

    // The back ends in use, by name, in the order their devices are listed.
    const std::vector<std::string>& Names() const { return InUse; }
    // Why the setting was refused, in one line without the program's name; empty when it was not.
    const std::string& Problem() const { return FProblem; }

private:
    std::vector<std::string> InUse;
    std::string FProblem;
    std::unique_ptr<TWaveOutRegistry> Registry;
};
