// ALSA back end of the wave-out contract: the device list and one streaming worker per open device.
#include "AlsaWaveOut.h"

#include <algorithm>
#include <cerrno>

#include "AlsaDevices.h"
#include "AlsaStream.h"

namespace {

MMRESULT OpenError(int Error) { return Error == -EBUSY ? MMSYSERR_ALLOCATED : MMSYSERR_ERROR; }

std::vector<TWaveOutDevice> WithoutDescriptions(const std::vector<std::string>& PcmNames)
{
    std::vector<TWaveOutDevice> Devices;
    for (const std::string& Name : PcmNames)
        Devices.push_back({Name, ""});
    return Devices;
}

std::vector<TWaveOutDevice> HintsBut(const std::vector<std::string>& LeftOut)
{
    std::vector<TWaveOutDevice> Hints = PlaybackHints();
    std::erase_if(Hints, [&](const TWaveOutDevice& Hint) {
        return std::find(LeftOut.begin(), LeftOut.end(), Hint.Name) != LeftOut.end();
    });
    return Hints;
}

}  // namespace

TAlsaWaveOut::TAlsaWaveOut(TWithout LeftOut) : LeftOut(std::move(LeftOut.Names)) { Rescan(); }

TAlsaWaveOut::TAlsaWaveOut(const std::vector<std::string>& PcmNames) : GivenPcms(PcmNames) { Rescan(); }

// A busy PCM is listed without asking it anything more, so that the list never waits for it and keeps it while
// another program holds it. A PCM that would start a server is listed unopened, so that the user may still choose
// it by name.
std::vector<TAlsaWaveOut::TListedDevice> TAlsaWaveOut::ListDevices()
{
    SilenceAlsa();
    std::vector<TListedDevice> Devices;
    for (const TWaveOutDevice& Candidate : GivenPcms ? WithoutDescriptions(*GivenPcms) : HintsBut(LeftOut)) {
        if (StartsServer(Candidate.Name)) {
            Devices.push_back({Candidate, MakeCaps(Candidate.Name, 0, 0, WAVECAPS_UNASKED)});
            continue;
        }
        TPcm Pcm;
        const int Error = OpenPlayback(Candidate.Name, Pcm);
        if (Error == 0 || Error == -EBUSY)
            Devices.push_back({Candidate, CapsOf(Candidate.Name, Pcm.get())});
    }
    // Unasked PCMs last, so that a first entry taken when no saved device is there never starts a server.
    std::stable_partition(Devices.begin(), Devices.end(),
                          [](const TListedDevice& Device) { return !(Device.Caps.dwSupport & WAVECAPS_UNASKED); });
    return Devices;
}

MMRESULT TAlsaWaveOut::Query(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t)
{
    TPcm Pcm;
    if (const int Error = OpenPlayback(Device.Device.Name, Pcm))
        return OpenError(Error);
    return Accepts(Pcm.get(), SampleSpecOf(Spec)) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
}

MMRESULT TAlsaWaveOut::OpenStream(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t,
                                  const TNotifyTarget& Target, std::unique_ptr<TWaveOutStream>& Stream)
{
    TPcm Pcm;
    if (const int Error = OpenPlayback(Device.Device.Name, Pcm))
        return OpenError(Error);
    const TSampleSpec Sample = SampleSpecOf(Spec);
    const auto Sizes = Configure(Pcm.get(), Sample);
    if (!Sizes)
        return WAVERR_BADFORMAT;
    Stream = std::make_unique<TAlsaStream>(std::move(Pcm), Sample, *Sizes, Target);
    return MMSYSERR_NOERROR;
}
