// The registry over every back end: device indexes routed to the back end that lists them, handles to the one
// that opened them.
#include "WaveOutRegistry.h"

#include <algorithm>

TWaveOutRegistry::TWaveOutRegistry(std::vector<std::unique_ptr<TWaveOutDriver>> Backends)
    : Backends(std::move(Backends))
{
}

TWaveOutRegistry::~TWaveOutRegistry() = default;

// The sum of every back end's count, asked afresh each call, so it is the size of the flat index
// space that Route splits.
uint32_t TWaveOutRegistry::GetNumDevs()
{
    uint32_t Count = 0;
    for (const auto& Backend : Backends)
        Count += Backend->GetNumDevs();
    return Count;
}

MMRESULT TWaveOutRegistry::GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps)
{
    // An index past the last back end's devices routes to none and fails with
    // MMSYSERR_BADDEVICEID.
    const auto [Backend, Local] = Route(DeviceID);
    return Backend ? Backend->GetDevCaps(Local, Caps) : MMSYSERR_BADDEVICEID;
}

MMRESULT TWaveOutRegistry::GetDevice(uint32_t DeviceID, TWaveOutDevice& Device)
{
    const auto [Backend, Local] = Route(DeviceID);
    return Backend ? Backend->GetDevice(Local, Device) : MMSYSERR_BADDEVICEID;
}

void TWaveOutRegistry::Rescan()
{
    for (const auto& Backend : Backends)
        Backend->Rescan();
}

void TWaveOutRegistry::SetStreamTitle(std::string_view Title)
{
    for (const auto& Backend : Backends)
        Backend->SetStreamTitle(Title);
}

MMRESULT TWaveOutRegistry::Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, TWaveOutProc Callback,
                                void* Context, uint32_t Flags)
{
    const auto [Backend, Local] = Route(DeviceID);
    if (!Backend)
        return MMSYSERR_BADDEVICEID;
    const MMRESULT Result = Backend->Open(Handle, Local, Format, Callback, Context, Flags);
    // A query opens nothing and leaves Handle null, so only a real open is recorded; without the
    // record, every later call on the handle would fail with MMSYSERR_INVALHANDLE.
    if (Result == MMSYSERR_NOERROR && !(Flags & WAVE_FORMAT_QUERY)) {
        std::lock_guard Held(HandlesLock);
        Handles.emplace_back(*Handle, Backend);
    }
    return Result;
}

MMRESULT TWaveOutRegistry::PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header)
{
    TWaveOutDriver* Owner = OwnerOf(Handle);
    return Owner ? Owner->PrepareHeader(Handle, Header) : MMSYSERR_INVALHANDLE;
}

MMRESULT TWaveOutRegistry::Write(HWAVEOUT Handle, WAVEHDR* Header)
{
    TWaveOutDriver* Owner = OwnerOf(Handle);
    return Owner ? Owner->Write(Handle, Header) : MMSYSERR_INVALHANDLE;
}

MMRESULT TWaveOutRegistry::Reset(HWAVEOUT Handle)
{
    TWaveOutDriver* Owner = OwnerOf(Handle);
    return Owner ? Owner->Reset(Handle) : MMSYSERR_INVALHANDLE;
}

MMRESULT TWaveOutRegistry::UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header)
{
    TWaveOutDriver* Owner = OwnerOf(Handle);
    return Owner ? Owner->UnprepareHeader(Handle, Header) : MMSYSERR_INVALHANDLE;
}

MMRESULT TWaveOutRegistry::Close(HWAVEOUT Handle)
{
    TWaveOutDriver* Owner = OwnerOf(Handle);
    if (!Owner)
        return MMSYSERR_INVALHANDLE;
    const MMRESULT Result = Owner->Close(Handle);
    // The handle stays recorded when Close fails (WAVERR_STILLPLAYING), so a reset and a second
    // close still reach its back end.
    if (Result == MMSYSERR_NOERROR) {
        std::lock_guard Held(HandlesLock);
        std::erase_if(Handles, [Handle](const auto& Open) { return Open.first == Handle; });
    }
    return Result;
}

// Maps a registry-wide index to a back end and its own index by subtracting each back end's count
// in order. Example: counts 3 and 2; ID 4 fails 4 < 3, becomes 1, and 1 < 2 gives the second back
// end, index 1; ID 5 gives none. Counts are read live, so a Rescan may shift indexes.
std::pair<TWaveOutDriver*, uint32_t> TWaveOutRegistry::Route(uint32_t DeviceID)
{
    for (const auto& Backend : Backends) {
        const uint32_t Count = Backend->GetNumDevs();
        if (DeviceID < Count)
            return {Backend.get(), DeviceID};
        DeviceID -= Count;
    }
    return {nullptr, 0};
}

// The lock is held only for the search, not during the forwarded call, since a notification
// routine may write from a driver thread while the caller's thread opens or closes.
TWaveOutDriver* TWaveOutRegistry::OwnerOf(HWAVEOUT Handle)
{
    std::lock_guard Held(HandlesLock);
    const auto Found =
        std::find_if(Handles.begin(), Handles.end(), [Handle](const auto& Open) { return Open.first == Handle; });
    return Found == Handles.end() ? nullptr : Found->second;
}
