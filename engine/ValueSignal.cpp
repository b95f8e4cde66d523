// Noise and two tones in the ring's blocks, their crossings with the tone and the sweep, and dither for every signal.
#include "ValueSignal.h"

#include <algorithm>
#include <vector>

#include "SampleCodec.h"
#include "SignalKinds.h"
#include "ValueRender.h"

namespace {

TChannelValues ValuesOf(const TSignal& Signal, int32_t Rate) { return DescriptorOf(Signal.Kind).Values(Signal, Rate); }

bool SameChannels(const TSignal& Signal) { return !(IsNoise(Signal.Kind) && Signal.IndependentChannels); }

// A level's amplitude in sample units; never above the signal's highest level, where it could reach full scale.
double TargetAmplitude(const TSignal& Signal, int32_t Bits, double Level)
{
    return Amplitude(Bits, std::min(Level, DescriptorOf(Signal.Kind).LevelMax));
}

// Renders Signal from frame First, its amplitudes gliding from State's to Tone's levels (or to silence); State's
// amplitudes are left at the block's end.
void RenderValueBlock(const TSignal& Signal, const TTone& Tone, void* Memory, uint32_t Frames, TRenderState& State,
                      bool ToSilence, uint64_t First, bool Add)
{
    const int32_t Bits = Tone.Mode.Bits;
    const double To0 = ToSilence ? 0 : TargetAmplitude(Signal, Bits, Tone.Level0);
    const double To1 = ToSilence ? 0 : TargetAmplitude(Signal, Bits, Tone.Level1);
    RenderValues(ValuesOf(Signal, Tone.Mode.Rate), SameChannels(Signal), Tone.Mode, First, Frames,
                 {State.Amp0, To0, State.Amp1, To1}, {}, Memory, Add);
    State.Amp0 = To0;
    State.Amp1 = To1;
}

void PlaceValues(const TSignalSetup& Setup, TSignalPlace& Place)
{
    const TSignal& Signal = Setup.Signal;
    const auto Shown = DescriptorOf(Signal.Kind).ShownFrequency;
    const double Frequency = Shown ? Shown(Signal) : 0;
    Place = {true, Signal.Kind, {}, Setup.Serial, 0, Frequency, 1, 1, false, Signal, Place.Clock};
}

// The tone's values with no amplitude: what a signal glides in from.
TRenderState SilentTone(const TTone& Tone)
{
    TRenderState Silent = ToneTargets(Tone);
    Silent.Amp0 = 0;
    Silent.Amp1 = 0;
    return Silent;
}

}  // namespace

bool IsValueSignal(TSignalKind Kind) { return DescriptorOf(Kind).Values != nullptr; }

bool InvolvesValues(const TSignalSetup& Setup, const TSignalPlace& Place)
{
    return IsValueSignal(Setup.Signal.Kind) || (Place.Started && IsValueSignal(Place.Kind));
}

void RenderWithValues(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State,
                      TSignalPlace& Place, bool ToSilence, uint64_t First, TBlockRender Sine)
{
    const bool Wanted = IsValueSignal(Setup.Signal.Kind);
    const bool Playing = Place.Started && IsValueSignal(Place.Kind);
    if (Playing && (ToSilence || SameOwnValues(Place.Played, Setup.Signal))) {
        const TSignal Kept = Place.Played;  // a glide-out keeps what played
        RenderValueBlock(Kept, Setup.Tone, Memory, Frames, State, ToSilence, First, false);
        PlaceValues(Setup, Place);
        Place.Kind = Kept.Kind;
        Place.Played = Kept;
        return;
    }
    if (!Playing && ToSilence) {
        Sine(Setup, Memory, Frames, State, Place, true);
        return;
    }
    if (!Playing) {
        // Nothing yet (the ring's start glides in from silence), or the tone or a sweep, which glides out beneath.
        if (Place.Started)
            Sine(Setup, Memory, Frames, State, Place, true);
        TRenderState In = SilentTone(Setup.Tone);
        RenderValueBlock(Setup.Signal, Setup.Tone, Memory, Frames, In, false, First, Place.Started);
        State = In;
        PlaceValues(Setup, Place);
        return;
    }
    // What plays glides out on top of what comes in: other noise or tones, the tone, or a sweep from its start.
    const TSignal Leaving = Place.Played;
    TRenderState Out = State;
    State = SilentTone(Setup.Tone);
    if (Wanted) {
        RenderValueBlock(Setup.Signal, Setup.Tone, Memory, Frames, State, false, First, false);
        PlaceValues(Setup, Place);
    } else {
        Place = {};
        Place.Clock = First;
        Sine(Setup, Memory, Frames, State, Place, false);
    }
    RenderValueBlock(Leaving, Setup.Tone, Memory, Frames, Out, true, First, true);
}

void AdvanceValues(const TSignalSetup& Setup, TRenderState& State, TSignalPlace& Place)
{
    State.Amp0 = TargetAmplitude(Setup.Signal, Setup.Tone.Mode.Bits, Setup.Tone.Level0);
    State.Amp1 = TargetAmplitude(Setup.Signal, Setup.Tone.Mode.Bits, Setup.Tone.Level1);
    PlaceValues(Setup, Place);
}

double WideScale(const TPCMFormat& Mode) { return Amplitude(32, 0) / Amplitude(Mode.Bits, 0); }

void RenderDithered(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State, TSignalPlace& Place,
                    bool ToSilence, uint64_t First, TBlockRender Undithered)
{
    const TPCMFormat& Mode = Setup.Tone.Mode;
    TSignalSetup Wide = Setup;
    Wide.Tone.Mode.Bits = 32;
    const double Scale = WideScale(Mode);
    State.Amp0 *= Scale;
    State.Amp1 *= Scale;
    thread_local std::vector<uint8_t> Scratch;  // the notification thread's, grown once to a buffer's size
    Scratch.resize(static_cast<size_t>(Frames) * Mode.Channels * 4);
    Undithered(Wide, Scratch.data(), Frames, State, Place, ToSilence);
    State.Amp0 /= Scale;
    State.Amp1 /= Scale;
    const uint8_t* const Wide32 = Scratch.data();
    const int Channels = Mode.Channels;
    const TChannelValues Values = [Wide32, Channels, Scale, First](int Channel, uint64_t From, uint32_t Count,
                                                                   double* Out) {
        for (uint32_t I = 0; I < Count; ++I)
            Out[I] = LoadSample<4>(Wide32 + ((From - First + I) * Channels + Channel) * 4) / Scale;
    };
    RenderValues(Values, false, Mode, First, Frames, {1, 1, 1, 1}, {true, Setup.Signal.Seed}, Memory);
}
