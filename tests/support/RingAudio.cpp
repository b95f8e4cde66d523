// The ring's audio for expected output: a reference tone, and a capture read back as tone or glide-out.
#include "RingAudio.h"

#include <algorithm>

namespace {

// The engine has no wave format before a device opens; a frame is as many whole samples as the mode has channels.
uint32_t FrameBytes(const TPCMFormat& Mode) { return static_cast<uint32_t>(Mode.Channels * Mode.Bits / 8); }

using TRenderer = void (*)(const TTone&, void*, uint32_t, TRenderState&);

// Whether the renderer, going on from State, gives the Bytes at Captured; Next is the state after the block.
bool Renders(TRenderer Render, const TTone& Tone, const char* Captured, size_t Bytes, uint32_t BufferBytes,
             TRenderState State, TRenderState& Next)
{
    std::vector<char> Block(BufferBytes);
    Render(Tone, Block.data(), BufferBytes / FrameBytes(Tone.Mode), State);
    Next = State;
    return std::equal(Captured, Captured + Bytes, Block.begin());
}

}  // namespace

TRingAudio::TRingAudio(const TVarnel& Source)
{
    Engine.SetMode(Source.Mode());
    Engine.SetFrequency(Source.Frequency());
    Engine.SetLevel0(Source.Level0());
    Engine.SetLevel1(Source.Level1());
    Engine.SetPhaseDif(Source.PhaseDif());
    Engine.SetPhaseOffset(Source.PhaseOffset());
}

std::vector<char> TRingAudio::Render(uint32_t Frames, TRenderState& State) const
{
    std::vector<char> Bytes(Frames * FrameBytes(Engine.Mode()));
    RenderSine(Engine.Tone(), Bytes.data(), Frames, State);
    return Bytes;
}

TRingAudio::TStream TRingAudio::Stream(TRenderState State, size_t Buffers, uint32_t BufferBytes) const
{
    const uint32_t Frames = BufferBytes / FrameBytes(Engine.Mode());
    TStream Stream;
    for (size_t I = 0; I < Buffers; ++I) {
        Stream.Starts.push_back(State);
        const std::vector<char> Buffer = Render(Frames, State);
        Stream.Bytes.insert(Stream.Bytes.end(), Buffer.begin(), Buffer.end());
    }
    Stream.Starts.push_back(State);
    return Stream;
}

std::string ToneShape(const TVarnel& Engine, const std::vector<char>& Captured, size_t From, uint32_t BufferBytes,
                      TRenderState State)
{
    std::string Shape;
    for (size_t At = From; At < Captured.size(); At += BufferBytes) {
        const size_t Bytes = std::min<size_t>(BufferBytes, Captured.size() - At);
        TRenderState AfterTone, AfterGlide;
        const bool Tone = Renders(RenderSine, Engine.Tone(), &Captured[At], Bytes, BufferBytes, State, AfterTone);
        const bool Glide = Renders(RenderGlideOut, Engine.Tone(), &Captured[At], Bytes, BufferBytes, State, AfterGlide);
        if (!Tone && !Glide)
            return Shape + '?';
        const bool Gliding = Glide && (!Tone || (!Shape.empty() && Shape.back() == 'G'));
        Shape += Gliding ? 'G' : 'T';
        State = Gliding ? AfterGlide : AfterTone;
    }
    return Shape;
}
