// A private PulseAudio daemon that a test starts and stops itself: a folder and socket of its own, null sinks only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

// A sink that discards what it plays, in real time; its monitor source carries the mix, in the sink's format.
struct TNullSink {
    std::string Name;
    std::string Description;  // what a desktop shows
    std::string Format = "s16le";
    uint32_t Rate = 48000;
    uint32_t Channels = 2;
};

class TPulseDaemon {
public:
    // Starts the daemon with these sinks, the first its default, and waits until it answers.
    explicit TPulseDaemon(std::vector<TNullSink> Sinks = {{"varnel_test", "Varnel test output"}});
    ~TPulseDaemon();
    TPulseDaemon(const TPulseDaemon&) = delete;
    TPulseDaemon& operator=(const TPulseDaemon&) = delete;

    // Its address as libpulse takes it, and as PULSE_SERVER=… for a child process.
    const std::string& Server() const { return FServer; }
    std::vector<std::string> ClientEnvironment() const { return {"PULSE_SERVER=" + FServer}; }

    // Starts it again on the same socket with the sinks it started with; true once it answers.
    bool Start();
    // Ends it as a signal from the desktop would, and waits for it to go.
    void Stop();
    bool Answers() const;
    // Its process while it runs, -1 when stopped.
    pid_t ProcessId() const { return Process ? Process->ProcessId() : -1; }

    // pactl on this daemon: "unload-module 5", "set-default-sink NAME", …
    TChildResult Pactl(const std::vector<std::string>& Args) const;
    // pacmd on this daemon, for what pactl cannot do: "kill-sink-input 3".
    TChildResult Pacmd(const std::vector<std::string>& Args) const;
    // Loads one more null sink; the index of its module, -1 when it failed.
    int LoadNullSink(const TNullSink& Sink) const;
    // Unloads the module that made the sink; false when there is no such sink.
    bool UnloadSink(const std::string& Name) const;
    // The index of the first stream playing on it, -1 when none.
    int FirstSinkInput() const;

private:
    // Its folders, all inside Dir; pacmd finds it through them.
    std::vector<std::string> Environment() const;

    TTempDir Dir;
    const std::vector<TNullSink> Sinks;
    const std::string Socket;
    const std::string FServer;
    std::unique_ptr<TChildProcess> Process;
};

// What a sink's monitor carries, recorded raw in the sink's own format (so byte for byte what the sink played) into
// File, from construction until Stop.
class TMonitorRecording {
public:
    TMonitorRecording(const TPulseDaemon& Daemon, const TNullSink& Sink, std::filesystem::path File);
    // On any server that speaks the protocol (PipeWire's pulse server too), by its address; Sink names the sink and
    // the format to record in. The recorder's latency is PipeWire's quantum while it records, as the shortest one
    // asked.
    TMonitorRecording(const std::string& Server, const TNullSink& Sink, std::filesystem::path File,
                      int LatencyMsec = 10);
    ~TMonitorRecording();
    TMonitorRecording(const TMonitorRecording&) = delete;
    TMonitorRecording& operator=(const TMonitorRecording&) = delete;

    // Waits until the monitor's audio arrives; false when it never does.
    bool Started() const;
    uintmax_t Bytes() const;
    // Ends the recording; everything it recorded.
    std::vector<char> Stop();

private:
    const std::filesystem::path File;
    TChildProcess Recorder;
};
