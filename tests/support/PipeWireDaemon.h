// A private PipeWire that a test starts and stops itself: its own runtime folder and session bus, pipewire, then
// wireplumber (and the pulse server where a test asks for it), and null audio sinks made by the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

// A node that discards what it plays, on a clock of its own; its monitor carries what reached it.
struct TPipeWireSink {
    std::string Name;         // node.name
    std::string Description;  // what a desktop shows
    uint32_t Rate = 48000;
    uint32_t Channels = 2;
};

struct TPipeWireOptions {
    std::vector<TPipeWireSink> Sinks{{"varnel_test", "Varnel test output"}};  // the first becomes the default
    bool WithPulse = false;                                                   // pipewire-pulse as well
};

class TPipeWireDaemon {
public:
    // Starts the servers with these sinks and waits until the first is the graph's default output.
    explicit TPipeWireDaemon(TPipeWireOptions Options = {});
    ~TPipeWireDaemon();
    TPipeWireDaemon(const TPipeWireDaemon&) = delete;
    TPipeWireDaemon& operator=(const TPipeWireDaemon&) = delete;

    // Its socket as libpipewire takes it (a path), and the pulse server's address as libpulse takes it.
    std::string Remote() const;
    std::string PulseServer() const;
    // What a child process needs to reach these servers and no others.
    std::vector<std::string> ClientEnvironment() const;

    // Starts the servers again with the sinks they started with; true once the first sink is the default.
    bool Start();
    // Ends the servers as a desktop's log-out would, and waits for them to go; the session bus stays.
    void Stop();
    bool Answers() const;
    pid_t ProcessId(const std::string& Server) const;

    // pw-cli, pw-metadata, pw-link… on these servers.
    TChildResult Run(const std::string& Tool, const std::vector<std::string>& Args) const;
    bool AddSink(const TPipeWireSink& Sink) const;
    // Destroys the sink's node; false when there is no such sink.
    bool RemoveSink(const std::string& Name) const;
    // Destroys a node by its id, as pw-cli destroy does.
    bool DestroyNode(uint32_t Id) const;
    // Makes Name the default output, as a desktop's sound settings do.
    bool SetDefaultSink(const std::string& Name) const;
    // The graph's default output, by node name; empty when none.
    std::string DefaultSink() const;
    // The nodes whose output ports are linked into the sink's inputs, by node name.
    std::vector<std::string> NodesPlayingOn(const std::string& Sink) const;
    // The id of the node named Name; 0 when there is none.
    uint32_t NodeIdOf(const std::string& Name) const;

private:
    std::vector<std::string> Environment() const;
    bool StartServer(const std::string& Name, const std::filesystem::path& Socket);

    TTempDir Dir;
    const TPipeWireOptions Options;
    std::unique_ptr<TChildProcess> Bus;
    std::vector<std::pair<std::string, std::unique_ptr<TChildProcess>>> Servers;  // in start order
};
