// Forwards the wave-out calls to the installed driver; without one there are no devices.
#include "WaveOut.h"

namespace {

// The single driver that every function below forwards to; null until UseWaveOutDriver installs
// one, and nothing here deletes it.
TWaveOutDriver* CurrentDriver = nullptr;

}  // namespace

// Takes effect for every later call. The caller keeps the driver alive while it is installed.
// Passing nullptr uninstalls it, so calls fail again.
void UseWaveOutDriver(TWaveOutDriver* Driver) { CurrentDriver = Driver; }

// With no driver this reports zero devices rather than an error, since a count has no error code.
uint32_t waveOutGetNumDevs() { return CurrentDriver ? CurrentDriver->GetNumDevs() : 0; }

// This and each function below return MMSYSERR_NODRIVER when no driver is installed, leaving
// out-parameters such as Caps or Handle untouched.
MMRESULT waveOutGetDevCapsA(uint32_t DeviceID, WAVEOUTCAPSA* Caps, uint32_t CapsSize)
{
    return CurrentDriver ? CurrentDriver->GetDevCaps(DeviceID, Caps, CapsSize) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutOpen(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, DWORD_PTR Callback,
                     DWORD_PTR Instance, uint32_t Flags)
{
    return CurrentDriver ? CurrentDriver->Open(Handle, DeviceID, Format, Callback, Instance, Flags) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    return CurrentDriver ? CurrentDriver->PrepareHeader(Handle, Header, HeaderSize) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutWrite(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    return CurrentDriver ? CurrentDriver->Write(Handle, Header, HeaderSize) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutReset(HWAVEOUT Handle) { return CurrentDriver ? CurrentDriver->Reset(Handle) : MMSYSERR_NODRIVER; }

MMRESULT waveOutUnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    return CurrentDriver ? CurrentDriver->UnprepareHeader(Handle, Header, HeaderSize) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutClose(HWAVEOUT Handle) { return CurrentDriver ? CurrentDriver->Close(Handle) : MMSYSERR_NODRIVER; }
