// Sine rendering in every PCM layout: samples of a tone, block after block, each continuing the one before.
#include "SineRender.h"

#include <cmath>
#include <cstring>

#include "SampleCodec.h"

namespace {

constexpr long double TwoPiL = 6.283185307179586476925286766559005768L;

// The double just below 2π; no double lies between it and 2π, so "Phase > TwoPi" is "Phase > 2π" for a double.
constexpr double TwoPi = static_cast<double>(TwoPiL);

// One frame on: the state of the next frame. Rendering and replaying share it, so both land on the same bits.
inline void AdvanceFrame(TRenderState& S, const TRenderState& Step)
{
    S.Phase += S.PhaseInc;
    if (S.Phase > TwoPi)
        S.Phase = static_cast<double>(S.Phase - TwoPiL);
    S.PhaseInc += Step.PhaseInc;
    S.Phase0 += Step.Phase0;
    S.Phase1 += Step.Phase1;
    S.Amp0 += Step.Amp0;
    S.Amp1 += Step.Amp1;
}

// Frames of one layout; State moves from its start values by Step per frame (Step.Phase is unused).
template <int Bytes, int Channels>
void RenderFrames(uint8_t* Out, uint32_t Frames, TRenderState& State, const TRenderState& Step)
{
    TRenderState S = State;
    for (uint32_t K = 0; K < Frames; ++K) {
        const double Sine0 = std::sin(S.Phase + S.Phase0);
        StoreSample<Bytes>(Out, RoundToSample(Sine0 * S.Amp0));
        Out += Bytes;
        if constexpr (Channels == 2) {
            // Without a phase difference both channels take the sine of the same angle: computed once.
            const double Sine1 = S.Phase1 == S.Phase0 ? Sine0 : std::sin(S.Phase + S.Phase1);
            StoreSample<Bytes>(Out, RoundToSample(Sine1 * S.Amp1));
            Out += Bytes;
        }
        AdvanceFrame(S, Step);
    }
    State = S;
}

// The state changes of RenderFrames without the samples.
void AdvanceFrames(uint32_t Frames, TRenderState& State, const TRenderState& Step)
{
    TRenderState S = State;
    for (uint32_t K = 0; K < Frames; ++K)
        AdvanceFrame(S, Step);
    State = S;
}

using TFrameRenderer = void (*)(uint8_t*, uint32_t, TRenderState&, const TRenderState&);

// Null for a layout that cannot be rendered.
TFrameRenderer ChooseRenderer(const TPCMFormat& Mode)
{
    const bool Stereo = Mode.Channels == 2;
    if (Mode.Channels != 1 && !Stereo)
        return nullptr;
    switch (Mode.Bits) {
    case 8: return Stereo ? RenderFrames<1, 2> : RenderFrames<1, 1>;
    case 16: return Stereo ? RenderFrames<2, 2> : RenderFrames<2, 1>;
    case 24: return Stereo ? RenderFrames<3, 2> : RenderFrames<3, 1>;
    case 32: return Stereo ? RenderFrames<4, 2> : RenderFrames<4, 1>;
    default: return nullptr;
    }
}

TRenderState Steps(const TRenderState& From, const TRenderState& To, uint32_t Frames)
{
    const double N = Frames;
    return {0,
            (To.PhaseInc - From.PhaseInc) / N,
            (To.Amp0 - From.Amp0) / N,
            (To.Amp1 - From.Amp1) / N,
            (To.Phase0 - From.Phase0) / N,
            (To.Phase1 - From.Phase1) / N};
}

// The targets of a block that ends in silence: the tone's own, with both amplitudes at zero.
TRenderState SilentTargets(const TTone& Tone)
{
    TRenderState Silent = ToneTargets(Tone);
    Silent.Amp0 = 0;
    Silent.Amp1 = 0;
    return Silent;
}

void RenderToward(const TPCMFormat& Mode, void* Memory, uint32_t Frames, TRenderState& State, const TRenderState& To)
{
    const TFrameRenderer Render = ChooseRenderer(Mode);
    if (!Render) {
        ZeroFill(Memory, Mode, Frames);
        return;
    }
    Render(static_cast<uint8_t*>(Memory), Frames, State, Steps(State, To, Frames));
}

}  // namespace

void RenderSine(const TTone& Tone, void* Memory, uint32_t Frames, TRenderState& State)
{
    RenderToward(Tone.Mode, Memory, Frames, State, ToneTargets(Tone));
}

void RenderGlideOut(const TTone& Tone, void* Memory, uint32_t Frames, TRenderState& State)
{
    RenderToward(Tone.Mode, Memory, Frames, State, SilentTargets(Tone));
}

void AdvanceSine(const TTone& Tone, uint32_t Frames, TRenderState& State)
{
    if (!ChooseRenderer(Tone.Mode))
        return;
    AdvanceFrames(Frames, State, Steps(State, ToneTargets(Tone), Frames));
}

TRenderState ToneTargets(const TTone& Tone)
{
    const TPCMFormat& Mode = Tone.Mode;
    const double Half = Mode.Channels == 2 ? Tone.PhaseDif / 2 : 0;
    return {0,
            PhaseIncrement(Mode.Rate, Tone.Frequency),
            Amplitude(Mode.Bits, Tone.Level0),
            Amplitude(Mode.Bits, Tone.Level1),
            Tone.PhaseOffset - Half,
            Tone.PhaseOffset + Half};
}

void ZeroFill(void* Memory, const TPCMFormat& Mode, uint32_t Frames)
{
    // Whole frames of the block alignment, so an odd width never writes past the buffer.
    const int64_t Bytes = int64_t{Mode.Channels} * Mode.Bits / 8 * Frames;
    if (Bytes > 0)
        std::memset(Memory, 0, static_cast<size_t>(Bytes));
}
