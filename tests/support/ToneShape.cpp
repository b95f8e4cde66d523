// Reads a capture of the engine's output back, buffer by buffer, as tone or glide-out, byte for byte.
#include "ToneShape.h"

#include <algorithm>

namespace {

using TRenderer = void (*)(const TVarnel&, void*, uint32_t, TRenderState&);

// Whether the renderer, going on from State, gives the Bytes at Captured; Next is the state after the block.
bool Renders(TRenderer Render, const TVarnel& Engine, const char* Captured, size_t Bytes, uint32_t BufferBytes,
             TRenderState State, TRenderState& Next)
{
    const TPCMFormat Mode = Engine.Mode();
    std::vector<char> Block(BufferBytes);
    Render(Engine, Block.data(), BufferBytes / static_cast<uint32_t>(Mode.Channels * Mode.Bits / 8), State);
    Next = State;
    return std::equal(Captured, Captured + Bytes, Block.begin());
}

}  // namespace

std::string ToneShape(const TVarnel& Engine, const std::vector<char>& Captured, size_t From, uint32_t BufferBytes,
                      TRenderState State)
{
    std::string Shape;
    for (size_t At = From; At < Captured.size(); At += BufferBytes) {
        const size_t Bytes = std::min<size_t>(BufferBytes, Captured.size() - At);
        TRenderState AfterTone, AfterGlide;
        const bool Tone = Renders(RenderSine, Engine, &Captured[At], Bytes, BufferBytes, State, AfterTone);
        const bool Glide = Renders(RenderGlideOut, Engine, &Captured[At], Bytes, BufferBytes, State, AfterGlide);
        if (!Tone && !Glide)
            return Shape + '?';
        const bool Gliding = Glide && (!Tone || (!Shape.empty() && Shape.back() == 'G'));
        Shape += Gliding ? 'G' : 'T';
        State = Gliding ? AfterGlide : AfterTone;
    }
    return Shape;
}
