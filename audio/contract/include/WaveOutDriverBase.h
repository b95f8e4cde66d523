// What every back end shares: the device list, the checks of device indexes, formats, handles, headers and
// callbacks, and the open and close notifications; a back end lists, queries and opens, and its stream queues.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "WaveOut.h"

// A wave format that passed the checks: interleaved little-endian integer PCM whose sizes agree with each other.
struct TPcmSpec {
    uint16_t Bits;  // 8 (unsigned), 16, 24 (packed in three bytes) or 32
    uint16_t Channels;
    uint32_t Rate;        // frames per second
    uint32_t FrameBytes;  // bytes of one interleaved frame
};

// Integer PCM of 8, 16, 24 or 32 bits in a plain or extensible descriptor whose sizes agree; nothing else plays.
std::optional<TPcmSpec> PcmSpecOf(const WAVEFORMATEX* Format);

// Capabilities with the name cut to fit (CapsName), the standard-format bits, channels and support bits.
WAVEOUTCAPSA MakeCaps(std::string_view WholeName, uint32_t Formats, uint16_t Channels, uint32_t Support = 0);

// Where an open device's notifications go: the caller's routine and its context.
struct TNotifyTarget {
    TWaveOutProc Proc = nullptr;
    void* Context = nullptr;
};

// One open device of a back end; its address is the HWAVEOUT handle. The driver base has checked every argument
// before a call reaches it. Destroying it stops its worker and releases the device.
struct TWaveOutStream {
public:
    explicit TWaveOutStream(const TNotifyTarget& Target) : Target(Target) {}
    virtual ~TWaveOutStream() = default;
    TWaveOutStream(const TWaveOutStream&) = delete;
    TWaveOutStream& operator=(const TWaveOutStream&) = delete;

    // Queues a header of whole frames (AdmitHeader decides, under the stream's own lock); MMSYSERR_ERROR once the
    // device is lost.
    virtual MMRESULT Queue(WAVEHDR& Header) = 0;
    // As the contract's Reset.
    virtual MMRESULT Reset() = 0;
    // MMSYSERR_NOERROR when nothing is queued and no notification runs, so that the stream may be destroyed;
    // WAVERR_STILLPLAYING while headers are queued; MMSYSERR_ERROR from inside a notification.
    virtual MMRESULT PrepareClose() = 0;

protected:
    // The one way a stream tells its owner anything; Header is the played one of WOM_DONE.
    void Notify(uint32_t Message, WAVEHDR* Header = nullptr) const
    {
        if (Target.Proc)
            Target.Proc(const_cast<TWaveOutStream*>(this), Message, Target.Context, Header);
    }

private:
    const TNotifyTarget Target;
};

// Takes a header into a queue: it must be prepared and not queued already. Marks it queued and not done.
MMRESULT AdmitHeader(WAVEHDR& Header);
// Marks a header that leaves the queue as handed back.
void MarkHandedBack(WAVEHDR& Header);

// The base of every back end. The list, the checks and the notifications of opening and closing are here; a back
// end implements what differs: listing its devices, answering a query, opening a stream.
class TWaveOutDriverBase : public TWaveOutDriver {
public:
    ~TWaveOutDriverBase() override;

    uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps) override;
    MMRESULT GetDevice(uint32_t DeviceID, TWaveOutDevice& Device) override;
    void Rescan() override;
    MMRESULT Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, TWaveOutProc Callback, void* Context,
                  uint32_t Flags) override;
    MMRESULT PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header) override;
    MMRESULT Write(HWAVEOUT Handle, WAVEHDR* Header) override;
    MMRESULT Reset(HWAVEOUT Handle) override;
    MMRESULT UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header) override;
    MMRESULT Close(HWAVEOUT Handle) override;

    // Times an open device ran out of audio and playback started again (an underrun, a suspend recovered from, the
    // server's stream run dry); 0 for a stream without a header queue.
    uint64_t Underruns(HWAVEOUT Handle);

    void SetStreamTitle(std::string_view Title) override;

protected:
    // What a stream opened now is called at the server, before its format; "Sine test tone" until told.
    std::string StreamTitle() const;

    // A device as the back end lists it.
    struct TListedDevice {
        TWaveOutDevice Device;
        WAVEOUTCAPSA Caps;
        size_t Key = 0;  // the back end's own reference to the device, such as an index into a table of its own
    };

    // The devices as they are now, in the order to show them; called by Rescan on the thread that opens devices.
    // A back end's constructor calls Rescan once.
    virtual std::vector<TListedDevice> ListDevices() = 0;
    // Whether the device plays Spec (with WAVE_FORMAT_DIRECT: as it is); MMSYSERR_NOERROR or WAVERR_BADFORMAT, or
    // why it could not tell (MMSYSERR_ALLOCATED for a busy device).
    virtual MMRESULT Query(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags) = 0;
    // Opens the device for Spec; its stream notifies Target.
    virtual MMRESULT OpenStream(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags,
                                const TNotifyTarget& Target, std::unique_ptr<TWaveOutStream>& Stream) = 0;

    // The open stream behind Handle; null for a handle this driver did not give out, or gave out and closed.
    TWaveOutStream* Find(HWAVEOUT Handle);

private:
    mutable std::mutex TitleLock;  // set on the thread that opens, read there too, but kept safe anywhere
    std::string Title = "Sine test tone";
    struct TOpenStream {
        std::unique_ptr<TWaveOutStream> Stream;
        uint32_t FrameBytes;
        TNotifyTarget Target;
    };

    const TOpenStream* FindOpen(HWAVEOUT Handle);

    std::vector<TListedDevice> Devices;  // the opening thread's alone, like the listing calls
    std::mutex StreamsLock;              // Find is also called from notification threads (a write from inside)
    std::vector<TOpenStream> Streams;
};
