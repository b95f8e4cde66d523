// Stands in for snd_pcm_writei in this test program: returns an injected error, or passes the call on to ALSA.
#include "AlsaWriteHook.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<int> InjectedError{0};
std::atomic<int> InjectedCount{0};

using TWritei = snd_pcm_sframes_t (*)(snd_pcm_t*, const void*, snd_pcm_uframes_t);

TWritei AlsaWritei()
{
    static const auto Next = reinterpret_cast<TWritei>(dlsym(RTLD_NEXT, "snd_pcm_writei"));
    return Next;
}

// Takes one injected error, if any is left.
bool TakeInjected()
{
    int Left = InjectedCount.load();
    while (Left > 0)
        if (InjectedCount.compare_exchange_weak(Left, Left - 1))
            return true;
    return false;
}

}  // namespace

void InjectAlsaWriteErrors(int Error, int Count)
{
    InjectedError = Error;
    InjectedCount = Count;
}

int PendingAlsaWriteErrors() { return InjectedCount.load(); }

// The program's ALSA layer links against this definition before the library's.
extern "C" snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* Pcm, const void* Buffer, snd_pcm_uframes_t Frames)
{
    if (TakeInjected())
        return InjectedError.load();
    return AlsaWritei()(Pcm, Buffer, Frames);
}
