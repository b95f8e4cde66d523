// The back ends installed where they are linked in: the window module, the audio module's own tests and the
// back ends' tests.
#include "AudioBackends.h"

#include <cstdlib>

TAudioBackends::TAudioBackends() : Set(std::make_unique<TBackendSet>(MakeBackends(std::getenv(BackendsVariable))))
{
    UseWaveOutDriver(Set->Driver.get());
}

TAudioBackends::~TAudioBackends() { UseWaveOutDriver(nullptr); }
