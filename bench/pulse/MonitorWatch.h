// Listens to the monitor of the server's default output and notes when the first loud sample arrives.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "PulseConnection.h"

// A record stream on "@DEFAULT_MONITOR@", 16-bit 48 kHz stereo, in fragments of a few milliseconds.
class TMonitorWatch {
public:
    explicit TMonitorWatch(const std::string& Server);
    ~TMonitorWatch();
    TMonitorWatch(const TMonitorWatch&) = delete;
    TMonitorWatch& operator=(const TMonitorWatch&) = delete;

    bool Listening() const { return Stream != nullptr; }
    // From now on, looks for a sample louder than Threshold (of full scale).
    void Arm(double Threshold);
    // When the first such sample reached the monitor: the arrival of its fragment less the audio after it in there.
    std::optional<std::chrono::steady_clock::time_point> LoudAt() const;

private:
    static void Readable(pa_stream* Stream, size_t Bytes, void* Self);
    void Scan(const int16_t* Samples, size_t Count);

    TPulseConnection Connection;
    pa_stream* Stream = nullptr;
    std::atomic<int> Threshold{0};  // 0: not armed
    std::atomic<bool> Found{false};
    std::chrono::steady_clock::time_point FoundAt;  // written once before Found
};
