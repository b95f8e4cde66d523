// Readable text over the background art: contrast as WCAG measures it, and art toned toward the window colour.
#pragma once

#include <QColor>

class QImage;
class QRect;

// The least contrast between a label's text and what lies behind it (WCAG's level AA for normal text).
inline constexpr double ReadableContrast = 4.5;

// WCAG's relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(QRgb Color);

// WCAG's contrast ratio, 1 to 21, the same either way round.
double ContrastRatio(QRgb First, QRgb Second);

// Back, moved toward Window just far enough that Text over it reaches ReadableContrast: unchanged where it
// already does, Window itself where nothing short of it does.
QRgb TonedForText(QRgb Back, QRgb Text, QRgb Window);

// TonedForText for every pixel of Area, in Image's own pixels.
void ToneForText(QImage& Image, const QRect& Area, QRgb Text, QRgb Window);
