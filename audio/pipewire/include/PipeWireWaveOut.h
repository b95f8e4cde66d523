// Wave-out devices in the PipeWire graph: its default output and each of its audio sinks, each open device a
// playback stream of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WaveOutDriverBase.h"

class TPipeWireWaveOut final : public TWaveOutDriverBase {
public:
    // The name under which the graph's default output is listed and stored, as the other back ends' defaults are.
    static constexpr const char* DefaultDeviceName = "default";

    // Remote: the server's socket, a path or a name in the runtime folder; empty for libpipewire's own choice
    // (PIPEWIRE_REMOTE, then pipewire-0). No server answering: no devices, until a rescan finds one.
    explicit TPipeWireWaveOut(std::string Remote = "");
    ~TPipeWireWaveOut() override;

    // An open device's node in the graph, as pw-cli and pw-dump name it.
    uint32_t NodeId(HWAVEOUT Handle);

protected:
    std::vector<TListedDevice> ListDevices() override;
    MMRESULT Query(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags) override;
    MMRESULT OpenStream(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags, const TNotifyTarget& Target,
                        std::unique_ptr<TWaveOutStream>& Stream) override;

private:
    struct TOutput;
    const std::string Remote;
    std::vector<TOutput> Outputs;  // by a listed device's key
};
