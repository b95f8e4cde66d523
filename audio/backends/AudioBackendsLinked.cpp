// The back ends made where they are linked in: the window module, the audio module's own tests and the
// back ends' tests.
#include "AudioBackends.h"

#include <cstdlib>

std::unique_ptr<TBackendSet> LinkedBackendSet()
{
    return std::make_unique<TBackendSet>(MakeBackends(std::getenv(BackendsVariable)));
}
