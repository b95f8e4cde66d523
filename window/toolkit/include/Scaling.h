// The forms' scaling: design coordinates scaled by the measured text height, and a font that fits the screen.
#pragma once

#include <functional>

#include <QRect>
#include <QSize>

// Number × Numerator / Denominator, rounded half away from zero; the rounding of the form scaling.
int MulDiv(int Number, int Numerator, int Denominator);

// A design coordinate scaled from the designed text height to the measured one.
int ScaleByTextHeight(int Value, int MeasuredTextHeight, int DesignedTextHeight);
QRect ScaleByTextHeight(const QRect& Rect, int MeasuredTextHeight, int DesignedTextHeight);

// Room the window manager's frame takes around a window, in window pixels, as far as a window has to leave it.
inline constexpr QSize FrameAllowance(8, 32);

// The font's pixel size for a form of DesignClient laid out at DesignTextHeight: Pixels, or as much smaller as
// the form needs to fit Area with its frame (a scaled screen may hold fewer window pixels than the form has).
// TextHeight gives the measured text height of a pixel size; an empty Area takes Pixels.
int FittingFontPixels(int Pixels, const QSize& DesignClient, int DesignTextHeight, const QSize& Area,
                      const std::function<int(int Pixels)>& TextHeight);

// The font the forms were laid out with: 11 pixels at 100 pixels per inch, 13 pixels of text height.
inline constexpr int DesignFontPixels = 11;
inline constexpr int DesignFontTextHeight = 13;
