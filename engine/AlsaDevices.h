// ALSA's playback PCMs as wave-out devices: their names and capabilities, and wave formats mapped to ALSA's.
#pragma once

#include <alsa/asoundlib.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "WaveOut.h"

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

// The device layer reports through results only; ALSA would otherwise print its errors.
void SilenceAlsa();

// Opens for playback, non-blocking, so that neither a busy device nor a full buffer ever holds the caller.
// Returns 0 or ALSA's negative error code.
int OpenPlayback(const std::string& PcmName, TPcm& Pcm);

// Integer PCM in a plain or extensible descriptor whose sizes agree with each other; nothing else plays.
std::optional<TSampleSpec> SampleSpecOf(const WAVEFORMATEX* Format);

// Narrows Params to what the PCM plays as it is: interleaved, this sample format and channel count, and the
// exact rate with ALSA's resampling off.
bool RestrictTo(snd_pcm_t* Pcm, snd_pcm_hw_params_t* Params, const TSampleSpec& Spec);

// The PCM plays Spec as it is.
bool Accepts(snd_pcm_t* Pcm, const TSampleSpec& Spec);

// Names of the PCMs ALSA hints at for playback (no IOID means both directions), in hint order.
std::vector<std::string> PlaybackHints();

// The capabilities of an open PCM: its name, the standard formats it plays as they are, its channels.
WAVEOUTCAPSA CapsOf(const std::string& PcmName, snd_pcm_t* Pcm);

// The longest prefix of Text that fits in MaxBytes bytes without splitting a UTF-8 character.
std::string CutOnCharBoundary(std::string_view Text, size_t MaxBytes);
