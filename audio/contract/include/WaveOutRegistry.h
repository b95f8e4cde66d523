// One device list over every back end: each device index belongs to one back end, and each call goes to it.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "WaveOut.h"

class TWaveOutRegistry final : public TWaveOutDriver {
public:
    // The back ends in the order their devices are listed: the first one's devices first.
    explicit TWaveOutRegistry(std::vector<std::unique_ptr<TWaveOutDriver>> Backends);
    ~TWaveOutRegistry() override;
    TWaveOutRegistry(const TWaveOutRegistry&) = delete;
    TWaveOutRegistry& operator=(const TWaveOutRegistry&) = delete;

    uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps) override;
    MMRESULT GetDevice(uint32_t DeviceID, TWaveOutDevice& Device) override;
    // Every back end lists anew; the indexes are made anew from their lists.
    void Rescan() override;
    MMRESULT Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, TWaveOutProc Callback, void* Context,
                  uint32_t Flags) override;
    MMRESULT PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header) override;
    MMRESULT Write(HWAVEOUT Handle, WAVEHDR* Header) override;
    MMRESULT Reset(HWAVEOUT Handle) override;
    MMRESULT UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header) override;
    MMRESULT Close(HWAVEOUT Handle) override;
    // Every back end names its streams so.
    void SetStreamTitle(std::string_view Title) override;

private:
    // A device index of the whole list as its back end knows it; null back end for an index past the list.
    std::pair<TWaveOutDriver*, uint32_t> Route(uint32_t DeviceID);
    TWaveOutDriver* OwnerOf(HWAVEOUT Handle);

    const std::vector<std::unique_ptr<TWaveOutDriver>> Backends;
    std::mutex HandlesLock;                                     // writes come from notification threads too
    std::vector<std::pair<HWAVEOUT, TWaveOutDriver*>> Handles;  // the open devices and their back ends
};
