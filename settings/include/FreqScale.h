// Pure frequency arithmetic of the window: the logarithmic track scale, significant digits and notes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Track position to Hz: 15 × 10^(Pos × 3.30103 / Max).
double PosToFreq(int32_t Pos, int32_t Max);
// Hz to track position, halves to even; -2147483647 for Freq <= 0. Not limited to 0..Max.
int32_t FreqToPos(double Freq, int32_t Max);
// Power of ten of the last of Digits significant digits of Value; -2147483647 for 0.
int32_t FracDigits(int32_t Digits, double Value);
// Freq rounded to a multiple of 10^Power, halves to even.
double RoundToPower(double Freq, int32_t Power);

inline constexpr int32_t NoteCount = 132;  // C0 .. B10
inline constexpr int32_t NoteA4 = 57;
// 440 × 2^((Index - 57) / 12).
double NoteToFreq(int32_t Index);
// Nearest note index, halves to even; may lie outside 0..131.
int32_t FreqToNote(double Freq);
// "C0", "C#0", ... "B10".
std::string NoteName(int32_t Index);

// Positions of the 28 tick marks (20, 30, ... 20000 Hz).
std::vector<int32_t> FrequencyTicks(int32_t Max);
