// The counting, fault-injecting wave-out driver: calls passed on, resets failed or delayed, notifications stalled.
#include "RelayDriver.h"

#include <thread>

MMRESULT TRelayDriver::GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps) { return Inner.GetDevCaps(DeviceID, Caps); }

MMRESULT TRelayDriver::Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, TWaveOutProc Callback,
                            void* Context, uint32_t Flags)
{
    // A format query opens no device, so it goes through as it is and leaves the stored engine
    // callback untouched.
    if (Flags & WAVE_FORMAT_QUERY)
        return Inner.Open(Handle, DeviceID, Format, Callback, Context, Flags);
    this->Callback = Callback;
    this->Context = Context;
    // The inner driver calls Relay with this object as context, so every notification passes
    // through here.
    return Inner.Open(Handle, DeviceID, Format, &Relay, this, Flags);
}

MMRESULT TRelayDriver::PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header) { return Inner.PrepareHeader(Handle, Header); }

MMRESULT TRelayDriver::Write(HWAVEOUT Handle, WAVEHDR* Header) { return Inner.Write(Handle, Header); }

MMRESULT TRelayDriver::Reset(HWAVEOUT Handle)
{
    // Counted before the fault check, so failed resets count too.
    ++ResetCalls;
    if (ResetFails)
        return MMSYSERR_ERROR;
    // The delay is read once per call; a change made during the sleep applies from the next reset.
    std::this_thread::sleep_for(ResetDelay.load());
    return Inner.Reset(Handle);
}

MMRESULT TRelayDriver::UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header)
{
    return Inner.UnprepareHeader(Handle, Header);
}

MMRESULT TRelayDriver::Close(HWAVEOUT Handle)
{
    // Counted whether or not the inner close succeeds.
    ++CloseCalls;
    return Inner.Close(Handle);
}

void TRelayDriver::Relay(HWAVEOUT Handle, uint32_t Message, void* Context, WAVEHDR* Header)
{
    auto& Driver = *static_cast<TRelayDriver*>(Context);
    if (Message == WOM_DONE) {
        // Swapping in zero makes a stall apply to one WOM_DONE only; sleeping here holds up the
        // inner notification thread.
        std::this_thread::sleep_for(Driver.StallDelay.exchange(std::chrono::milliseconds(0)));
        ++Driver.Relayed;
    }
    // With no engine callback stored, the notification is counted but dropped.
    if (const TWaveOutProc Engine = Driver.Callback.load())
        Engine(Handle, Message, Driver.Context.load(), Header);
}
