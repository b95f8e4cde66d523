// The signal the ring plays: the steady tone or a sweep, and the laws of the sweep as functions of time.
#pragma once

#include <cstdint>

enum class TSignalKind { Tone, Sweep };
enum class TSweepLaw { Log, Linear };
// Once, then silence; again and again from the start; up, then the same sweep backwards, again and again.
enum class TSweepRepeat { Once, Repeat, UpDown };

struct TSweep {
    double From = 20;     // Hz
    double To = 20000;    // Hz; below From, the sweep goes down
    double Seconds = 10;  // the length asked for; the log law plays one close to it (SweepLength)
    TSweepLaw Law = TSweepLaw::Log;
    TSweepRepeat Repeat = TSweepRepeat::Once;

    friend bool operator==(const TSweep&, const TSweep&) = default;
};

struct TSignal {
    TSignalKind Kind = TSignalKind::Tone;
    TSweep Sweep;

    friend bool operator==(const TSignal&, const TSignal&) = default;
};

// The synchronized log sweep (Novak et al., JAES 2015): phase(t) = 2π·f1·L·(exp(t/L) − 1) with L rounded so that
// f1·L is a whole number, which puts the k-th harmonic's image exactly L·ln k before the sweep's in time. L in
// seconds, negative for a sweep that goes down; 0 when the log law does not apply (From equal to To, which the
// linear law plays as a steady tone).
long double SyncLogRate(const TSweep& Sweep);

// Seconds of one pass: L·ln(To/From) for the log law, Seconds for the linear one.
double SweepLength(const TSweep& Sweep);

// Frames of one pass at Rate: the length in whole frames, at least one.
uint64_t SweepFrames(const TSweep& Sweep, int32_t Rate);

// The instantaneous frequency at Seconds from the start of a pass, in Hz.
double SweepFrequencyAt(const TSweep& Sweep, double Seconds);
