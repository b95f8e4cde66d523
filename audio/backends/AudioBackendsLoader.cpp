// The back ends as the program has them: loaded as a module by the first command that lists or opens a device, so
// that --render, --help, --version and refusals start without any sound system's libraries.
#include "AudioBackends.h"

#include <cstdlib>

#include "AudioModule.h"
#include "ModuleLoader.h"

namespace {

std::unique_ptr<TBackendSet> Failed(const std::string& Problem)
{
    return std::make_unique<TBackendSet>(TBackendSet{{}, "the audio back ends cannot start: " + Problem, 1, nullptr});
}

}  // namespace

std::unique_ptr<TBackendSet> LoadedBackendSet()
{
    std::string Problem;
    TAudioEntry* const Make = LoadModuleEntryOf<TAudioEntry>(AudioModuleFile, AudioEntryName, Problem);
    if (!Make)
        return Failed(Problem);
    char Why[256] = "";
    std::unique_ptr<TBackendSet> Set(Make(std::getenv(BackendsVariable), Why, sizeof Why));
    return Set ? std::move(Set) : Failed(Why);
}
