// What the window says of each signal: its name in the title, its level law and highest level, the standard pairs of
// two tones by name.
#pragma once

#include <QString>

#include "Signal.h"
#include "TwoTone.h"

// The status title while output runs: "440.0 Hz, -12.0 dB - Varnel". Frequency in Hz, level in dB.
QString StatusTitle(double Frequency, double Level, const QString& BaseCaption, char Separator);

// The title while a signal plays: the tone's and the sweep's as StatusTitle, noise by its colour ("Pink noise, -20.0 dB
// - Varnel"), two tones by their standard's name or their frequencies ("SMPTE two tones, -6.0 dB - Varnel", "Two tones
// 1000 Hz + 1200 Hz, -12.0 dB - Varnel"). Frequency in Hz (the tone's, or where the sweep is), level in dB.
QString SignalTitle(const TSignal& Signal, double Frequency, double Level, const QString& BaseCaption, char Separator);

// The highest level offered for a signal, in dB: below 0 dB for noise, whose peaks could pass full scale above it.
double SignalLevelMax(TSignalKind Kind);

// What the level controls' tool tips say: the level law and what -12 dB is in dBFS, and for noise its highest level
// and why.
QString LevelHint(TSignalKind Kind, char Separator);

// What the noise's controls say of its highest level: "Up to -16 dB: louder could clip".
QString LevelLimitText(TSignalKind Kind, char Separator);

// A signal's label in the list, translated.
QString SignalLabel(TSignalKind Kind);

// Why a specified control does nothing for the signal, translated: the tool tip and accessible description of the
// disabled control.
QString UnusedReason(TSignalKind Kind);

// The standard pairs of two tones, in list order, and the name of one: "SMPTE"; empty for any other pair.
struct TStandardTwoTone {
    TTwoTone Tones;
    const char* Name;   // in the list
    const char* Title;  // in the title
};
extern const TStandardTwoTone StandardTwoTones[2];
const TStandardTwoTone* StandardOf(const TTwoTone& Tones);
QString TwoToneName(const TStandardTwoTone& Standard);

// The length a sweep plays, in four significant digits: "Plays 9.987 s". Seconds.
QString SweepPlaysText(double Seconds, char Separator);
