// Reads a capture of the engine's output back, buffer by buffer, as tone or glide-out, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "VarnelWave.h"

// What each buffer of Captured, from byte From on, holds: 'T' the engine's tone going on from the buffer before
// (RenderSine), 'G' the tone gliding to silence or the silence after it (RenderGlideOut), '?' neither, after which
// nothing more is read. A last, partial buffer is compared as far as it goes and, where both fit, takes the kind
// of the buffer before it. State is the start state of the first buffer.
std::string ToneShape(const TVarnel& Engine, const std::vector<char>& Captured, size_t From, uint32_t BufferBytes,
                      TRenderState State);
