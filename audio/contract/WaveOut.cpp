// Forwards the wave-out calls to the installed driver; without one there are no devices. Device names cut to fit.
#include "WaveOut.h"

namespace {

// A plain pointer set by UseWaveOutDriver; every call below reads it without a lock.
TWaveOutDriver* CurrentDriver = nullptr;

}  // namespace

// Null uninstalls: later calls answer MMSYSERR_NODRIVER, and waveOutGetNumDevs gives 0.
void UseWaveOutDriver(TWaveOutDriver* Driver) { CurrentDriver = Driver; }

// No driver means zero devices, not an error.
uint32_t waveOutGetNumDevs() { return CurrentDriver ? CurrentDriver->GetNumDevs() : 0; }

MMRESULT waveOutGetDevCapsA(uint32_t DeviceID, WAVEOUTCAPSA* Caps)
{
    return CurrentDriver ? CurrentDriver->GetDevCaps(DeviceID, Caps) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutGetDevice(uint32_t DeviceID, TWaveOutDevice& Device)
{
    return CurrentDriver ? CurrentDriver->GetDevice(DeviceID, Device) : MMSYSERR_NODRIVER;
}

void waveOutSetStreamTitle(std::string_view Title)
{
    if (CurrentDriver)
        CurrentDriver->SetStreamTitle(Title);
}

void waveOutRescan()
{
    if (CurrentDriver)
        CurrentDriver->Rescan();
}

MMRESULT waveOutOpen(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, TWaveOutProc Callback,
                     void* Context, uint32_t Flags)
{
    return CurrentDriver ? CurrentDriver->Open(Handle, DeviceID, Format, Callback, Context, Flags) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT Handle, WAVEHDR* Header)
{
    return CurrentDriver ? CurrentDriver->PrepareHeader(Handle, Header) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutWrite(HWAVEOUT Handle, WAVEHDR* Header)
{
    return CurrentDriver ? CurrentDriver->Write(Handle, Header) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutReset(HWAVEOUT Handle) { return CurrentDriver ? CurrentDriver->Reset(Handle) : MMSYSERR_NODRIVER; }

MMRESULT waveOutUnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header)
{
    return CurrentDriver ? CurrentDriver->UnprepareHeader(Handle, Header) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutClose(HWAVEOUT Handle) { return CurrentDriver ? CurrentDriver->Close(Handle) : MMSYSERR_NODRIVER; }

std::string CutOnCharBoundary(std::string_view Text, size_t MaxBytes)
{
    // Text that fits is returned whole.
    if (Text.size() <= MaxBytes)
        return std::string(Text);
    // Walks back over UTF-8 continuation bytes (10xxxxxx). For example, "né" is 'n', 0xC3, 0xA9;
    // with MaxBytes 2, Text[2] is 0xA9, so End falls to 1 and the result is "n" rather than half
    // of é.
    size_t End = MaxBytes;
    // Text[End] is the first byte left out; a continuation byte there means its character would be split.
    while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
        --End;
    return std::string(Text.substr(0, End));
}
