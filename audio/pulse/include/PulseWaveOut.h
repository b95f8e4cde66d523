// Wave-out devices on the desktop's sound server (PulseAudio, or PipeWire's pulse server): its default output
// and each of its sinks, each open device a playback stream of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WaveOutDriverBase.h"

class TPulseWaveOut final : public TWaveOutDriverBase {
public:
    // The name under which the server's default output is listed and stored, as ALSA's default is.
    static constexpr const char* DefaultDeviceName = "default";
    // ALSA PCMs that only route into a sound server: with the server's own devices listed, they would play the
    // same place at a higher cost.
    static std::vector<std::string> ServerRoutedAlsaPcms() { return {"default", "pulse", "pipewire"}; }

    // Server: an address as libpulse takes it ("unix:/run/user/1000/pulse/native"); empty for libpulse's own
    // choice (PULSE_SERVER, then the user's server). No server answering: no devices, until a rescan finds one.
    explicit TPulseWaveOut(std::string Server = "");
    ~TPulseWaveOut() override;

    // The server is PipeWire's pulse server (as of the last listing), whose outputs PipeWire's own back end lists.
    bool ServedByPipeWire() const { return PipeWireServer; }

protected:
    std::vector<TListedDevice> ListDevices() override;
    MMRESULT Query(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags) override;
    MMRESULT OpenStream(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags, const TNotifyTarget& Target,
                        std::unique_ptr<TWaveOutStream>& Stream) override;

private:
    const std::string Server;
    struct TOutput;
    std::vector<TOutput> Outputs;  // by a listed device's key
    bool PipeWireServer = false;
};
