// The ring's audio for expected output: the tone rendered as the engine renders it, and a capture of the engine's
// output read back, buffer by buffer, as tone or glide-out, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "VarnelWave.h"

// Renders the tone of the engine it was made from, as that engine's tone stood then: an engine with no device takes
// over its mode, frequency, levels and phases, so that the reference follows none of its later changes.
class TRingAudio {
public:
    explicit TRingAudio(const TVarnel& Source);

    // Frames frames of the tone going on from State, which is left at their end.
    std::vector<char> Render(uint32_t Frames, TRenderState& State) const;

    // Buffer after buffer, each going on from the end of the one before, as the ring plays them.
    struct TStream {
        std::vector<char> Bytes;
        std::vector<TRenderState> Starts;  // Starts[i]: the state at the start of buffer i, and after the last
    };
    TStream Stream(TRenderState State, size_t Buffers, uint32_t BufferBytes) const;

private:
    TVarnel Engine;
};

// What each buffer of Captured, from byte From on, holds: 'T' the engine's tone going on from the buffer before
// (RenderSine), 'G' the tone gliding to silence or the silence after it (RenderGlideOut), '?' neither, after which
// nothing more is read. A last, partial buffer is compared as far as it goes and, where both fit, takes the kind
// of the buffer before it. State is the start state of the first buffer.
std::string ToneShape(const TVarnel& Engine, const std::vector<char>& Captured, size_t From, uint32_t BufferBytes,
                      TRenderState State);
