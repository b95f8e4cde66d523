// Shared pieces of the device tests: PCM names of the test ALSA configuration, headers, a completion log.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "FmtPCM.h"
#include "WaveOut.h"

inline WAVEFORMATEXTENSIBLE WaveFormatOf(const TPCMFormat& Mode)
{
    WAVEFORMATEXTENSIBLE Format;
    MakeWaveFormat(Format, Mode, 0);
    return Format;
}

// Sets an environment variable that the test configuration reads, and clears it again.
class TScopedEnv {
public:
    // A null Value unsets Name for the scope: the test's own choice wins over what the developer's shell exported.
    TScopedEnv(const char* Name, const char* Value) : Name(Name)
    {
        if (Value)
            setenv(Name, Value, 1);
        else
            unsetenv(Name);
    }
    ~TScopedEnv() { unsetenv(Name); }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    const char* Name;
};

// Records the headers handed back, in order, and the reports of a lost device. OnDone, when set, runs inside the
// callback until Stop, as the engine stops queueing once it is no longer active.
class TDoneLog {
public:
    static void Callback(HWAVEOUT Handle, uint32_t Message, void* Context, WAVEHDR* Header)
    {
        auto& Log = *static_cast<TDoneLog*>(Context);
        if (Message == WOM_DEVICELOST)
            ++Log.LossCount;
        if (Message != WOM_DONE)
            return;
        if (Log.OnDone && !Log.Stopped)
            Log.OnDone(Handle, Header);
        std::lock_guard Held(Log.Lock);
        Log.Headers.push_back(Header);
        Log.Changed.notify_all();
    }

    void* Context() { return this; }
    void Stop() { Stopped = true; }

    // Waits until Count headers came back; false after a deadline far beyond any expected delay.
    bool WaitFor(size_t Count)
    {
        std::unique_lock Held(Lock);
        return Changed.wait_for(Held, std::chrono::seconds(10), [&] { return Headers.size() >= Count; });
    }

    std::vector<WAVEHDR*> Done()
    {
        std::lock_guard Held(Lock);
        return Headers;
    }

    int Losses() const { return LossCount.load(); }

    std::function<void(HWAVEOUT, WAVEHDR*)> OnDone;  // set before the first write

private:
    std::atomic<bool> Stopped{false};
    std::atomic<int> LossCount{0};
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<WAVEHDR*> Headers;
};

// A header over its own memory, filled with a byte pattern that tells headers apart.
struct TBlock {
    TBlock(size_t Bytes, char Seed) : Memory(Bytes)
    {
        for (size_t I = 0; I < Bytes; ++I)
            Memory[I] = static_cast<char>(Seed + I * 7);
        Header.lpData = Memory.data();
        Header.dwBufferLength = static_cast<uint32_t>(Bytes);
    }
    TBlock(const TBlock&) = delete;  // the header points into Memory
    TBlock& operator=(const TBlock&) = delete;

    std::vector<char> Memory;
    WAVEHDR Header{};
};
