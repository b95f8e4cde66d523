// ALSA's playback PCMs as wave-out devices: their names and capabilities, and wave formats mapped to ALSA's.
#pragma once

#include <alsa/asoundlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WaveOutDriverBase.h"

struct TPcmCloser {
    void operator()(snd_pcm_t* Pcm) const { snd_pcm_close(Pcm); }
};
using TPcm = std::unique_ptr<snd_pcm_t, TPcmCloser>;

// What ALSA is asked to play for a wave format.
struct TSampleSpec {
    snd_pcm_format_t Format;
    unsigned Channels;
    unsigned Rate;        // frames per second
    unsigned FrameBytes;  // bytes of one interleaved frame
};

// The device layer reports through results only; alsa-lib would otherwise print its errors. Through alsa-lib's
// error handler alone, set once: the process's standard error stays as it is, so another thread's report (a
// sanitizer's) is never lost. A plugin's own library may still print past the handler.
void SilenceAlsa();

// Opens for playback, non-blocking, so that neither a busy device nor a full buffer ever holds the caller, and
// with ALSA's automatic format, channel and rate conversions off, so that a card plays what it is given as it
// is. (Sound-server PCMs convert in the server and accept what it accepts.) Returns 0 or ALSA's negative error
// code.
int OpenPlayback(const std::string& PcmName, TPcm& Pcm);

// What ALSA is asked to play for a format the driver base accepted.
TSampleSpec SampleSpecOf(const TPcmSpec& Spec);

// Narrows Params to what the PCM plays as it is: interleaved, this sample format and channel count, and the
// exact rate with ALSA's resampling off.
bool RestrictTo(snd_pcm_t* Pcm, snd_pcm_hw_params_t* Params, const TSampleSpec& Spec);

// The PCM plays Spec as it is.
bool Accepts(snd_pcm_t* Pcm, const TSampleSpec& Spec);

// A PCM whose plugin may start a sound server when opened (JACK's, PulseAudio's), other than "default".
bool StartsServer(const std::string& PcmName);

// The PCMs ALSA hints at for playback (no IOID means both directions) with their descriptions, in desktop order.
std::vector<TWaveOutDevice> PlaybackHints();

// The desktop's order of hinted PCMs: "default" (the system's default output) first, "null" (which discards
// everything) last, the others between them in hint order.
std::vector<TWaveOutDevice> InDesktopOrder(std::vector<TWaveOutDevice> Hints);

// The capabilities of a PCM (null when it is busy): its name, the standard formats it plays as they are, its
// channels, and WAVECAPS_CONVERTS for a PCM that hands the audio to a sound server.
WAVEOUTCAPSA CapsOf(const std::string& PcmName, snd_pcm_t* Pcm);
