// Rendering of the chosen signal: the tone through the sine renderer, a sweep from its closed form, crossings.
#include "SignalRender.h"

#include <algorithm>
#include <cmath>

#include "Dither.h"
#include "SampleCodec.h"
#include "SweepWave.h"
#include "TurnSine.h"
#include "ValueSignal.h"

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double TurnsPerRadian = 1 / TwoPi;

// Frames of the signal to frames of one pass: once (then silence), again and again, or up and back down.
class TPassCursor {
public:
    TPassCursor(uint64_t Frame, uint64_t PassFrames, TSweepRepeat Repeat) : Frames(PassFrames), Repeat(Repeat)
    {
        switch (Repeat) {
        case TSweepRepeat::Once:
            Silent = Frame >= Frames;
            Pass = Frame;
            break;
        case TSweepRepeat::Repeat: Pass = Frame % Frames; break;
        case TSweepRepeat::UpDown: {
            const uint64_t Round = Frame % (2 * Frames);
            Backward = Round >= Frames;
            Pass = Backward ? 2 * Frames - 1 - Round : Round;
            break;
        }
        }
    }

    void Next()
    {
        if (Backward) {
            if (Pass == 0)
                Backward = false;
            else
                --Pass;
            return;
        }
        if (++Pass < Frames)
            return;
        if (Repeat == TSweepRepeat::Once)
            Silent = true;
        else if (Repeat == TSweepRepeat::Repeat)
            Pass = 0;
        else {
            Pass = Frames - 1;
            Backward = true;
        }
    }

    uint64_t Pass = 0;  // frame of the pass
    bool Silent = false;
    bool Backward = false;

private:
    uint64_t Frames;
    TSweepRepeat Repeat;
};

template <int Bytes, bool Add>
void Put(uint8_t* Out, int32_t Sample)
{
    if constexpr (Add)
        StoreSample<Bytes>(Out, AddSamples<Bytes>(LoadSample<Bytes>(Out), Sample));
    else
        StoreSample<Bytes>(Out, Sample);
}

template <int Bytes, int Channels, bool Add>
inline uint8_t* PutFrame(uint8_t* Out, double Value0, double Value1)
{
    Put<Bytes, Add>(Out, RoundToSample(Value0));
    if constexpr (Channels == 2)
        Put<Bytes, Add>(Out + Bytes, RoundToSample(Value1));
    return Out + Bytes * Channels;
}

inline void StepLevels(TRenderState& S, const TRenderState& Step)
{
    S.Phase0 += Step.Phase0;
    S.Phase1 += Step.Phase1;
    S.Amp0 += Step.Amp0;
    S.Amp1 += Step.Amp1;
}

// Frames of one layout; the levels and phases in State move by Step per frame, as the tone's do. With Add, the
// samples are added to what Out holds (a crossing). Runs of frames inside a pass, forward and clear of the fades
// take a short path with the same arithmetic: a fade of 1 leaves the amplitude as it is.
template <int Bytes, int Channels, bool Add>
void SweepFrames(uint8_t* Out, uint32_t Frames, TSweepWave& Wave, TPassCursor& Cursor, TRenderState& State,
                 const TRenderState& Step)
{
    TRenderState S = State;
    const bool Shifted0 = S.Phase0 != 0;
    const bool Shifted1 = Channels == 2 && S.Phase1 != 0;
    for (uint32_t K = 0; K < Frames;) {
        const uint64_t Run = Cursor.Silent || Cursor.Backward
                                 ? 0
                                 : std::min<uint64_t>(Frames - K, Wave.SteadyFrames(Cursor.Pass, Shifted0 || Shifted1));
        for (uint64_t End = Cursor.Pass + Run; Cursor.Pass < End; ++Cursor.Pass) {
            const double Turns = Wave.NearTurns(Cursor.Pass);
            const double Sine0 = SineOfTurns(Turns + S.Phase0 * TurnsPerRadian);
            const double Sine1 =
                Channels == 1 || S.Phase1 == S.Phase0 ? Sine0 : SineOfTurns(Turns + S.Phase1 * TurnsPerRadian);
            Out = PutFrame<Bytes, Channels, Add>(Out, Sine0 * S.Amp0, Sine1 * S.Amp1);
            StepLevels(S, Step);
        }
        K += static_cast<uint32_t>(Run);
        if (Run > 0 || K == Frames)
            continue;
        double Value0 = 0;
        double Value1 = 0;
        if (!Cursor.Silent) {
            const double Turns = Wave.NearTurns(Cursor.Pass);
            const double Sine0 = SineOfTurns(Turns + S.Phase0 * TurnsPerRadian);
            Value0 = Sine0 * (S.Amp0 * Wave.Fade(Cursor.Pass, Shifted0));
            if constexpr (Channels == 2) {
                const double Sine1 = S.Phase1 == S.Phase0 ? Sine0 : SineOfTurns(Turns + S.Phase1 * TurnsPerRadian);
                Value1 = Sine1 * (S.Amp1 * Wave.Fade(Cursor.Pass, Shifted1));
            }
        }
        Out = PutFrame<Bytes, Channels, Add>(Out, Value0, Value1);
        Cursor.Next();
        StepLevels(S, Step);
        ++K;
    }
    State = S;
}

using TSweepRenderer = void (*)(uint8_t*, uint32_t, TSweepWave&, TPassCursor&, TRenderState&, const TRenderState&);

template <bool Add>
TSweepRenderer ChooseSweepRenderer(const TPCMFormat& Mode)
{
    const bool Stereo = Mode.Channels == 2;
    if (Mode.Channels != 1 && !Stereo)
        return nullptr;
    switch (Mode.Bits) {
    case 8: return Stereo ? SweepFrames<1, 2, Add> : SweepFrames<1, 1, Add>;
    case 16: return Stereo ? SweepFrames<2, 2, Add> : SweepFrames<2, 1, Add>;
    case 24: return Stereo ? SweepFrames<3, 2, Add> : SweepFrames<3, 1, Add>;
    case 32: return Stereo ? SweepFrames<4, 2, Add> : SweepFrames<4, 1, Add>;
    default: return nullptr;
    }
}

// The levels and phases a sweep's block glides to: the tone's, less its frequency; none with ToSilence.
TRenderState LevelTargets(const TTone& Tone, bool ToSilence)
{
    TRenderState To = ToneTargets(Tone);
    if (ToSilence) {
        To.Amp0 = 0;
        To.Amp1 = 0;
    }
    return To;
}

TRenderState LevelSteps(const TRenderState& From, const TRenderState& To, uint32_t Frames)
{
    const double N = Frames;
    return {0,
            0,
            (To.Amp0 - From.Amp0) / N,
            (To.Amp1 - From.Amp1) / N,
            (To.Phase0 - From.Phase0) / N,
            (To.Phase1 - From.Phase1) / N};
}

// Renders Place's sweep from Place.Frame, gliding State's levels to To, and leaves both where the block ends:
// State's oscillator at the sweep's phase and frequency there, for a tone that takes over.
template <bool Add>
void RenderSweep(const TPCMFormat& Mode, void* Memory, uint32_t Frames, TRenderState& State, TSignalPlace& Place,
                 const TRenderState& To)
{
    const TSweepRenderer Render = ChooseSweepRenderer<Add>(Mode);
    if (!Render) {
        if (!Add)
            ZeroFill(Memory, Mode, Frames);
        return;
    }
    TSweepWave Wave(Place.Sweep, Mode.Rate);
    TPassCursor Cursor(Place.Frame, Wave.Frames(), Place.Sweep.Repeat);
    Render(static_cast<uint8_t*>(Memory), Frames, Wave, Cursor, State, LevelSteps(State, To, Frames));
    Place.Frame += Frames;
    Place.Ended = Cursor.Silent;
    if (Cursor.Silent) {
        Place.Frequency = Place.Sweep.To;
        Place.Fade0 = Place.Fade1 = 0;
        State.PhaseInc = 0;
        return;
    }
    const double Frequency = Wave.Frequency(Cursor.Pass);
    State.Phase = TwoPi * Wave.Turns(Cursor.Pass);
    State.PhaseInc = (Cursor.Backward ? -1 : 1) * PhaseIncrement(Mode.Rate, Frequency);
    Place.Frequency = Frequency;
    Place.Fade0 = Wave.Fade(Cursor.Pass, State.Phase0 != 0);
    Place.Fade1 = Wave.Fade(Cursor.Pass, State.Phase1 != 0);
}

void StartSweep(const TSignalSetup& Setup, TSignalPlace& Place)
{
    Place = {true, TSignalKind::Sweep, Setup.Signal.Sweep, Setup.Serial, 0, Setup.Signal.Sweep.From, 1, 1, false};
}

// The tone takes over from a sweep where it stands: its phase and frequency are in State, its fades scale the
// levels (to nothing after a sweep played once).
void ToneAfterSweep(TRenderState& State, const TSignalPlace& Place)
{
    State.Amp0 *= Place.Fade0;
    State.Amp1 *= Place.Fade1;
}

void RenderTone(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State, TSignalPlace& Place,
                bool ToSilence)
{
    if (Place.Started && Place.Kind == TSignalKind::Sweep)
        ToneAfterSweep(State, Place);
    (ToSilence ? RenderGlideOut : RenderSine)(Setup.Tone, Memory, Frames, State);
    Place = {true, TSignalKind::Tone, {}, Setup.Serial, 0, Setup.Tone.Frequency, 1, 1, false};
}

// What played glides to silence while the new sweep glides in from its first frame.
void CrossToSweep(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State, TSignalPlace& Place)
{
    const TPCMFormat& Mode = Setup.Tone.Mode;
    if (Place.Kind == TSignalKind::Sweep)
        RenderSweep<false>(Mode, Memory, Frames, State, Place, LevelTargets(Setup.Tone, true));
    else
        RenderGlideOut(Setup.Tone, Memory, Frames, State);
    TRenderState Incoming = LevelTargets(Setup.Tone, false);
    Incoming.Amp0 = 0;
    Incoming.Amp1 = 0;
    StartSweep(Setup, Place);
    RenderSweep<true>(Mode, Memory, Frames, Incoming, Place, LevelTargets(Setup.Tone, false));
    State = Incoming;
}

}  // namespace

void RenderSineSignal(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State,
                      TSignalPlace& Place, bool ToSilence)
{
    const TPCMFormat& Mode = Setup.Tone.Mode;
    const bool SweepPlays = Place.Started && Place.Kind == TSignalKind::Sweep;
    if (Setup.Signal.Kind == TSignalKind::Tone || (ToSilence && !SweepPlays)) {
        RenderTone(Setup, Memory, Frames, State, Place, ToSilence);
        return;
    }
    if (ToSilence || (SweepPlays && Place.Serial == Setup.Serial)) {
        RenderSweep<false>(Mode, Memory, Frames, State, Place, LevelTargets(Setup.Tone, ToSilence));
        return;
    }
    if (Place.Started) {
        CrossToSweep(Setup, Memory, Frames, State, Place);
        return;
    }
    const TRenderState Levels = LevelTargets(Setup.Tone, false);
    State = Levels;
    StartSweep(Setup, Place);
    RenderSweep<false>(Mode, Memory, Frames, State, Place, Levels);
}

void SeekSweep(const TSignalSetup& Setup, uint64_t Frame, TRenderState& State, TSignalPlace& Place)
{
    State = LevelTargets(Setup.Tone, false);
    StartSweep(Setup, Place);
    Place.Frame = Frame;
    Place.Clock = Frame;  // the sweep started with the ring
}

namespace {

void RenderUndithered(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State,
                      TSignalPlace& Place, bool ToSilence)
{
    if (InvolvesValues(Setup, Place))
        RenderWithValues(Setup, Memory, Frames, State, Place, ToSilence, Place.Clock, RenderSineSignal);
    else
        RenderSineSignal(Setup, Memory, Frames, State, Place, ToSilence);
}

}  // namespace

void RenderSignal(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State, TSignalPlace& Place,
                  bool ToSilence)
{
    const uint64_t Clock = Place.Clock;
    if (Setup.Signal.Dither && DithersWidth(Setup.Tone.Mode.Bits))
        RenderDithered(Setup, Memory, Frames, State, Place, ToSilence, Clock, RenderUndithered);
    else
        RenderUndithered(Setup, Memory, Frames, State, Place, ToSilence);
    Place.Clock = Clock + Frames;
}

namespace {

void AdvanceUndithered(const TSignalSetup& Setup, uint32_t Frames, TRenderState& State, TSignalPlace& Place)
{
    if (IsValueSignal(Setup.Signal.Kind)) {
        AdvanceValues(Setup, State, Place);
        return;
    }
    AdvanceSine(Setup.Tone, Frames, State);
    Place = {true, TSignalKind::Tone, {}, Setup.Serial, 0, Setup.Tone.Frequency, 1, 1, false};
}

}  // namespace

// The same arithmetic as RenderSignal's on State, dither's scaling included, so that the state lands on the same bits.
void AdvanceSignal(const TSignalSetup& Setup, uint32_t Frames, TRenderState& State, TSignalPlace& Place)
{
    const uint64_t Clock = Place.Clock;
    if (Setup.Signal.Dither && DithersWidth(Setup.Tone.Mode.Bits)) {
        TSignalSetup Wide = Setup;
        Wide.Tone.Mode.Bits = 32;
        const double Scale = WideScale(Setup.Tone.Mode);
        State.Amp0 *= Scale;
        State.Amp1 *= Scale;
        AdvanceUndithered(Wide, Frames, State, Place);
        State.Amp0 /= Scale;
        State.Amp1 /= Scale;
    } else {
        AdvanceUndithered(Setup, Frames, State, Place);
    }
    Place.Clock = Clock + Frames;
}
