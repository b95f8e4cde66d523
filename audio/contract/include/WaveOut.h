// Wave-out device contract: the records, constants and calls through which the engine reaches audio, and the
// duties of every driver behind them.
//
// The contract, kept by every driver (the conformance suite in tests/support checks each one):
// - Threads. Devices are listed, queried, opened, reset and closed on one thread, the caller's (the window
//   thread, or the command line's main thread). WOM_DONE for a played header comes on a thread of the driver,
//   never inside the caller's Write, one header at a time and in write order; the routine may Write again from
//   inside. A Reset hands back on the thread that calls it (below). WOM_OPEN and WOM_CLOSE come on the calling
//   thread, after a successful open and close; every driver sends them (TWaveOutDriverBase does).
// - A real-time callback (a sound system's own thread that calls the driver inside its cycle: PipeWire's data
//   thread) only moves samples: it takes no lock that another thread may hold, allocates nothing, never calls the
//   routine and never waits. It copies from a wait-free ring (TByteRing) that an ordinary thread of the driver
//   fills from the queued headers, and wakes that thread to hand played headers back; the routine, and with it the
//   engine's re-rendering, runs there, outside the cycle, so that nothing the engine does can make the graph late.
// - What a driver holds. A header is handed back once its audio is in the device; of headers already handed back
//   the device holds at most one header's length of audio not yet heard, and never more than 50 ms (the shortest
//   engine buffer), so a header re-rendered before the device reaches it is heard from the next buffer on. A sound
//   server's output renders ahead of a stream by a latency of its own choosing; that lead comes on top, and a
//   driver asks the server to keep it within half the held bound (25 ms).
// - Reset hands every queued header back with WOM_DONE, in queue order, on the calling thread and before it
//   returns, once a notification in progress has ended; it returns within a bounded time even when the device
//   hangs. Every header a Write accepted comes back exactly once, played or by a reset.
// - Close while headers are queued fails with WAVERR_STILLPLAYING and changes nothing: reset first. Reset and
//   Close from inside a notification fail with MMSYSERR_ERROR, since they would wait for that notification.
// - A lost device (unplugged, its stream ended by its sound server, the server gone) sends WOM_DEVICELOST once,
//   on a thread of the driver, with no header; what is queued stays queued for the reset to hand back, and every
//   later Write fails with MMSYSERR_ERROR.
// - Conversions. WAVE_FORMAT_DIRECT asks that the driver adds no conversion of its own; a query then answers
//   whether the device takes the format as it is. A device that converts by nature, whatever it is given, to a
//   format of its own (a sound server always does) says so with WAVECAPS_CONVERTS in its capabilities, so that
//   an accepted mode is read as what is sent, not as what the output runs at.
// - Rescan lists the devices anew (indexes may change) and never waits on a busy device; an open device plays on.
//   A device that would start a sound server when opened is listed unopened, with WAVECAPS_UNASKED; only a query
//   or an open of that device opens it, so a caller that lists the modes of every device leaves it unasked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using MMRESULT = uint32_t;
// The application's own value in a header (WAVEHDR::dwUser), wide enough for a pointer.
using DWORD_PTR = uintptr_t;

// An open device; only the driver that opened it knows what lies behind it.
using HWAVEOUT = struct TWaveOutStream*;

// Results. Only zero versus non-zero carries meaning for the engine.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;

// Notification messages.
constexpr uint32_t WOM_OPEN = 955;
constexpr uint32_t WOM_CLOSE = 956;
constexpr uint32_t WOM_DONE = 957;
// Our own: the open device takes no more audio (see the contract above).
constexpr uint32_t WOM_DEVICELOST = 0x7F01;

// Open flags.
constexpr uint32_t WAVE_FORMAT_QUERY = 0x0001;
constexpr uint32_t WAVE_FORMAT_DIRECT = 0x0008;
constexpr uint32_t CALLBACK_FUNCTION = 0x00030000;

// Format tags.
constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// Capability bits of WAVEOUTCAPSA::dwSupport. Our own: the device converts what it gets to a format of its own.
constexpr uint32_t WAVECAPS_CONVERTS = 0x80000000;
// Our own: the list did not ask the device, since opening it may start a sound server (JACK's, PulseAudio's) the
// user never chose; its formats are unknown until a query or an open of the chosen device asks it.
constexpr uint32_t WAVECAPS_UNASKED = 0x40000000;

// Header flags, owned by the driver.
constexpr uint32_t WHDR_DONE = 0x01;
constexpr uint32_t WHDR_PREPARED = 0x02;
constexpr uint32_t WHDR_INQUEUE = 0x10;

struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;  // 22 when the extensible descriptor's fields follow (ExtensibleExtensionBytes), else 0
};

// cbSize of an extensible descriptor: its extension's bytes as a WAV file's format record stores them.
constexpr uint16_t ExtensibleExtensionBytes = 22;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    struct {
        uint16_t wValidBitsPerSample;
    } Samples;
    uint32_t dwChannelMask;
    GUID SubFormat;
};

struct WAVEOUTCAPSA {
    char szPname[32];    // the device's name cut to fit (CapsName), NUL-terminated
    uint32_t dwFormats;  // standard-format bits 0 to 19
    uint16_t wChannels;
    uint32_t dwSupport;
};

// The application sets lpData, dwBufferLength and dwUser; the rest belongs to the driver.
struct WAVEHDR {
    char* lpData;
    uint32_t dwBufferLength;
    DWORD_PTR dwUser;
    uint32_t dwFlags;
    WAVEHDR* lpNext;  // the driver's link while the header is queued
};

// Our own device record, beside the capabilities: the whole name, by which a device is stored and found again,
// the system's description of it (empty when it has none), and the label a person is shown when it is not the name
// (a sound server's sink by the name its desktop shows; empty: the name).
struct TWaveOutDevice {
    std::string Name;
    std::string Description;
    std::string Label = "";
};

// The longest prefix of Text that fits in MaxBytes bytes without splitting a UTF-8 character.
std::string CutOnCharBoundary(std::string_view Text, size_t MaxBytes);

// A whole device name as the capabilities hold it: 31 bytes at most, cut between characters.
inline std::string CapsName(std::string_view WholeName)
{
    return CutOnCharBoundary(WholeName, sizeof(WAVEOUTCAPSA::szPname) - 1);
}

// The rates of the capabilities' standard-format bits, in bit order; Hz.
inline constexpr std::array<uint32_t, 5> StandardRates{11025, 22050, 44100, 48000, 96000};

// Bit index 0..19 of WAVEOUTCAPSA::dwFormats for 8- or 16-bit mono or stereo at a standard rate; -1 for any
// other layout, which has no bit. Four bits a rate: 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo.
constexpr int StandardFormatBit(uint32_t Rate, uint32_t Bits, uint32_t Channels)
{
    if ((Bits != 8 && Bits != 16) || (Channels != 1 && Channels != 2))
        return -1;
    for (size_t I = 0; I < StandardRates.size(); ++I)
        if (StandardRates[I] == Rate)
            return static_cast<int>(4 * I + Bits / 4 + Channels - 3);
    return -1;
}

// PCM sub-format {00000001-0000-0010-8000-00AA00389B71}.
constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Notification routine: WOM_DONE with the played header, WOM_DEVICELOST, WOM_OPEN and WOM_CLOSE with none (see
// above). Context is the value the caller gave waveOutOpen.
using TWaveOutProc = void (*)(HWAVEOUT Handle, uint32_t Message, void* Context, WAVEHDR* Header);

// One implementation of the contract: a back end (see TWaveOutDriverBase, which every back end builds on), the
// registry over all of them in the program, a simulated device in tests.
class TWaveOutDriver {
public:
    virtual ~TWaveOutDriver() = default;
    virtual uint32_t GetNumDevs() = 0;
    virtual MMRESULT GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps) = 0;
    virtual MMRESULT GetDevice(uint32_t DeviceID, TWaveOutDevice& Device) = 0;
    // Lists the devices anew, so that one plugged in since shows and one gone does not; indexes may change. An
    // open device plays on. Called on the thread that opens devices, and never waits on a busy device.
    virtual void Rescan() = 0;
    // Handle is null for the query form; Flags carry WAVE_FORMAT_QUERY then.
    virtual MMRESULT Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, TWaveOutProc Callback,
                          void* Context, uint32_t Flags) = 0;
    virtual MMRESULT PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header) = 0;
    virtual MMRESULT Write(HWAVEOUT Handle, WAVEHDR* Header) = 0;
    virtual MMRESULT Reset(HWAVEOUT Handle) = 0;
    virtual MMRESULT UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header) = 0;
    virtual MMRESULT Close(HWAVEOUT Handle) = 0;
    // What the streams opened from now on are called at a sound server, before their format ("Pink noise"); a
    // driver without names ignores it.
    virtual void SetStreamTitle(std::string_view Title) { (void)Title; }
};

// Installs the driver behind the calls below (null: no audio, every call fails). Set before any call,
// never while a device is open; the caller keeps the driver alive.
void UseWaveOutDriver(TWaveOutDriver* Driver);

uint32_t waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsA(uint32_t DeviceID, WAVEOUTCAPSA* Caps);
MMRESULT waveOutGetDevice(uint32_t DeviceID, TWaveOutDevice& Device);
void waveOutRescan();
MMRESULT waveOutOpen(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, TWaveOutProc Callback,
                     void* Context, uint32_t Flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT Handle, WAVEHDR* Header);
MMRESULT waveOutWrite(HWAVEOUT Handle, WAVEHDR* Header);
MMRESULT waveOutReset(HWAVEOUT Handle);
MMRESULT waveOutUnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header);
MMRESULT waveOutClose(HWAVEOUT Handle);
// The name of the streams opened from now on at a sound server, before their format: what plays.
void waveOutSetStreamTitle(std::string_view Title);
