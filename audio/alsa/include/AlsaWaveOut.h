// Wave-out devices on ALSA: the playback PCMs ALSA lists, each open device fed by a worker thread of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "WaveOutDriverBase.h"

class TAlsaWaveOut final : public TWaveOutDriverBase {
public:
    // Hinted PCMs to leave out: those another back end serves better (a sound server's own PCMs).
    struct TWithout {
        std::vector<std::string> Names;
    };

    // ALSA's hinted PCMs for playback in the desktop's order ("default" first, "null" last), as far as they open
    // now or are busy; each rescan reads the hints again.
    TAlsaWaveOut() : TAlsaWaveOut(TWithout{}) {}
    explicit TAlsaWaveOut(TWithout LeftOut);
    // These PCMs, in this order, as far as they open now or are busy; each rescan tries them again.
    explicit TAlsaWaveOut(const std::vector<std::string>& PcmNames);

protected:
    std::vector<TListedDevice> ListDevices() override;
    MMRESULT Query(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags) override;
    MMRESULT OpenStream(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags, const TNotifyTarget& Target,
                        std::unique_ptr<TWaveOutStream>& Stream) override;

private:
    const std::optional<std::vector<std::string>> GivenPcms;  // the PCMs to list; none: ALSA's hints
    const std::vector<std::string> LeftOut;                   // hinted PCMs not listed
};
