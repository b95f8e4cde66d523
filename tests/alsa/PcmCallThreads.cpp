// Stands in for ALSA's stream calls in this test program: records the calling thread, then passes the call on.
#include "PcmCallThreads.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> Armed{false};
std::mutex Lock;
std::vector<std::thread::id> Threads;

void Record()
{
    if (!Armed.load())
        return;
    std::lock_guard Held(Lock);
    if (std::find(Threads.begin(), Threads.end(), std::this_thread::get_id()) == Threads.end())
        Threads.push_back(std::this_thread::get_id());
}

// ALSA's own definition of Name, found past this program's.
template <typename TFunction>
TFunction Next(const char* Name)
{
    return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, Name));
}

}  // namespace

void ArmPcmCallLog()
{
    std::lock_guard Held(Lock);
    Threads.clear();
    Armed = true;
}

void DisarmPcmCallLog() { Armed = false; }

std::vector<std::thread::id> PcmCallThreads()
{
    std::lock_guard Held(Lock);
    return Threads;
}

// The program's ALSA layer links against these definitions before the library's.
extern "C" {

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* Pcm, const void* Buffer, snd_pcm_uframes_t Frames)
{
    static const auto Alsa = Next<snd_pcm_sframes_t (*)(snd_pcm_t*, const void*, snd_pcm_uframes_t)>("snd_pcm_writei");
    Record();
    return Alsa(Pcm, Buffer, Frames);
}

snd_pcm_sframes_t snd_pcm_avail_update(snd_pcm_t* Pcm)
{
    static const auto Alsa = Next<snd_pcm_sframes_t (*)(snd_pcm_t*)>("snd_pcm_avail_update");
    Record();
    return Alsa(Pcm);
}

int snd_pcm_poll_descriptors(snd_pcm_t* Pcm, struct pollfd* Descriptors, unsigned int Space)
{
    static const auto Alsa = Next<int (*)(snd_pcm_t*, struct pollfd*, unsigned int)>("snd_pcm_poll_descriptors");
    Record();
    return Alsa(Pcm, Descriptors, Space);
}

int snd_pcm_drop(snd_pcm_t* Pcm)
{
    static const auto Alsa = Next<int (*)(snd_pcm_t*)>("snd_pcm_drop");
    Record();
    return Alsa(Pcm);
}

int snd_pcm_prepare(snd_pcm_t* Pcm)
{
    static const auto Alsa = Next<int (*)(snd_pcm_t*)>("snd_pcm_prepare");
    Record();
    return Alsa(Pcm);
}

int snd_pcm_recover(snd_pcm_t* Pcm, int Error, int Silent)
{
    static const auto Alsa = Next<int (*)(snd_pcm_t*, int, int)>("snd_pcm_recover");
    Record();
    return Alsa(Pcm, Error, Silent);
}

}  // extern "C"
