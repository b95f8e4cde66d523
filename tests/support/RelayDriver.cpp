// The counting, fault-injecting wave-out driver: calls passed on, resets failed or delayed, notifications stalled.
#include "RelayDriver.h"

#include <thread>

MMRESULT TRelayDriver::GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps, uint32_t CapsSize)
{
    return Inner.GetDevCaps(DeviceID, Caps, CapsSize);
}

MMRESULT TRelayDriver::Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, DWORD_PTR Callback,
                            DWORD_PTR Instance, uint32_t Flags)
{
    if (Flags & WAVE_FORMAT_QUERY)
        return Inner.Open(Handle, DeviceID, Format, Callback, Instance, Flags);
    this->Callback = reinterpret_cast<TWaveOutProc>(Callback);
    this->Instance = Instance;
    return Inner.Open(Handle, DeviceID, Format, reinterpret_cast<DWORD_PTR>(&Relay), reinterpret_cast<DWORD_PTR>(this),
                      Flags);
}

MMRESULT TRelayDriver::PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    return Inner.PrepareHeader(Handle, Header, HeaderSize);
}

MMRESULT TRelayDriver::Write(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    return Inner.Write(Handle, Header, HeaderSize);
}

MMRESULT TRelayDriver::Reset(HWAVEOUT Handle)
{
    ++ResetCalls;
    if (ResetFails)
        return MMSYSERR_ERROR;
    std::this_thread::sleep_for(ResetDelay.load());
    return Inner.Reset(Handle);
}

MMRESULT TRelayDriver::UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    return Inner.UnprepareHeader(Handle, Header, HeaderSize);
}

MMRESULT TRelayDriver::Close(HWAVEOUT Handle)
{
    ++CloseCalls;
    return Inner.Close(Handle);
}

void TRelayDriver::Relay(HWAVEOUT Handle, uint32_t Message, DWORD_PTR Instance, DWORD_PTR Param1, DWORD_PTR Param2)
{
    auto& Driver = *reinterpret_cast<TRelayDriver*>(Instance);
    if (Message == WOM_DONE) {
        std::this_thread::sleep_for(Driver.StallDelay.exchange(std::chrono::milliseconds(0)));
        ++Driver.Relayed;
    }
    if (const TWaveOutProc Engine = Driver.Callback.load())
        Engine(Handle, Message, Driver.Instance.load(), Param1, Param2);
}
