// The back ends the program plays through: which exist and which the user chose.
#include "AudioBackends.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "AlsaWaveOut.h"
#include "PipeWireWaveOut.h"
#include "PulseWaveOut.h"
#include "WaveOutRegistry.h"

namespace {

// A back end by name; Make returns null when it is not present (its system does not answer). It is told which back
// ends are present before it.
struct TBackendKind {
    const char* Name;
    std::function<std::unique_ptr<TWaveOutDriver>(const std::vector<std::string>& Before)> Make;
};

bool Has(const std::vector<std::string>& Names, const std::string& Name)
{
    return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

// A PipeWire graph that answers: its outputs, with none when it has none.
std::unique_ptr<TWaveOutDriver> MakePipeWire(const std::vector<std::string>&)
{
    auto PipeWire = std::make_unique<TPipeWireWaveOut>();
    return PipeWire->GetNumDevs() > 0 ? std::move(PipeWire) : nullptr;
}

// A sound server that answers: its outputs, with none when it has none; none either when the server is PipeWire's
// pulse server and PipeWire's own back end lists the same outputs already.
std::unique_ptr<TWaveOutDriver> MakePulse(const std::vector<std::string>& Before)
{
    auto Pulse = std::make_unique<TPulseWaveOut>();
    const bool ListedAlready = Has(Before, "pipewire") && Pulse->ServedByPipeWire();
    return Pulse->GetNumDevs() > 0 && !ListedAlready ? std::move(Pulse) : nullptr;
}

// ALSA's PCMs; with a sound server's own outputs listed, less those that only route into it.
std::unique_ptr<TWaveOutDriver> MakeAlsa(const std::vector<std::string>& Before)
{
    if (Has(Before, "pulse") || Has(Before, "pipewire"))
        return std::make_unique<TAlsaWaveOut>(TAlsaWaveOut::TWithout{TPulseWaveOut::ServerRoutedAlsaPcms()});
    return std::make_unique<TAlsaWaveOut>();
}

// In the order of the program's preference, which is also the order of the device list: the sound server's outputs
// first, as the desktop's settings show them (natively where the server is PipeWire), then ALSA's.
const std::vector<TBackendKind>& BackendKinds()
{
    static const std::vector<TBackendKind> Kinds{
        {"pipewire", MakePipeWire},
        {"pulse", MakePulse},
        {"alsa", MakeAlsa},
    };
    return Kinds;
}

std::vector<std::string> Split(const std::string& Text)
{
    std::vector<std::string> Parts;
    std::istringstream In(Text);
    for (std::string Part; std::getline(In, Part, ',');)
        if (!Part.empty())
            Parts.push_back(Part);
    return Parts;
}

std::string UnknownProblem(const std::vector<std::string>& Unknown)
{
    std::string Known, Named;
    for (const TBackendKind& Kind : BackendKinds())
        Known += (Known.empty() ? "" : ", ") + std::string(Kind.Name);
    for (const std::string& Name : Unknown)
        Named += (Named.empty() ? "'" : ", '") + Name + "'";
    return std::string(BackendsVariable) + " names no audio back end " + Named + " (known: " + Known + ")";
}

}  // namespace

std::vector<std::string> ChosenBackends(const char* Setting, std::vector<std::string>& Unknown)
{
    const std::vector<std::string> Asked = Split(Setting ? Setting : "");
    std::vector<std::string> Chosen;
    for (const TBackendKind& Kind : BackendKinds())
        if (Asked.empty() || std::find(Asked.begin(), Asked.end(), Kind.Name) != Asked.end())
            Chosen.push_back(Kind.Name);
    for (const std::string& Name : Asked)
        if (std::find(Chosen.begin(), Chosen.end(), Name) == Chosen.end())
            Unknown.push_back(Name);
    return Chosen;
}

TBackendSet MakeBackends(const char* Setting)
{
    TBackendSet Set;
    std::vector<std::string> Unknown;
    const std::vector<std::string> Chosen = ChosenBackends(Setting, Unknown);
    if (!Unknown.empty()) {
        Set.Problem = UnknownProblem(Unknown);
        Set.ProblemStatus = 2;
    }
    std::vector<std::unique_ptr<TWaveOutDriver>> Present;
    for (const TBackendKind& Kind : BackendKinds()) {
        if (!Unknown.empty() || std::find(Chosen.begin(), Chosen.end(), Kind.Name) == Chosen.end())
            continue;
        if (auto Backend = Kind.Make(Set.Names)) {
            Present.push_back(std::move(Backend));
            Set.Names.push_back(Kind.Name);
        }
    }
    Set.Driver = std::make_unique<TWaveOutRegistry>(std::move(Present));
    return Set;
}
