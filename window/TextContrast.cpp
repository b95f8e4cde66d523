// Readable text over the background art: contrast as WCAG measures it, and art toned toward the window colour.
#include "TextContrast.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <QImage>
#include <QRect>

namespace {

constexpr int ToneSteps = 16;  // a search in sixteenths of the way: finer than one 8-bit step needs

double Linear(int Channel)
{
    const double Value = Channel / 255.0;
    return Value <= 0.04045 ? Value / 12.92 : std::pow((Value + 0.055) / 1.055, 2.4);
}

QRgb Mixed(QRgb From, QRgb To, double Share)
{
    auto Channel = [Share](int A, int B) { return static_cast<int>(std::lround(A + (B - A) * Share)); };
    return qRgb(Channel(qRed(From), qRed(To)), Channel(qGreen(From), qGreen(To)), Channel(qBlue(From), qBlue(To)));
}

}  // namespace

double RelativeLuminance(QRgb Color)
{
    return 0.2126 * Linear(qRed(Color)) + 0.7152 * Linear(qGreen(Color)) + 0.0722 * Linear(qBlue(Color));
}

double ContrastRatio(QRgb First, QRgb Second)
{
    const double A = RelativeLuminance(First);
    const double B = RelativeLuminance(Second);
    return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05);
}

QRgb TonedForText(QRgb Back, QRgb Text, QRgb Window)
{
    if (ContrastRatio(Back, Text) >= ReadableContrast)
        return Back;
    for (int Step = 1; Step < ToneSteps; ++Step) {
        const QRgb Toned = Mixed(Back, Window, static_cast<double>(Step) / ToneSteps);
        if (ContrastRatio(Toned, Text) >= ReadableContrast)
            return Toned;
    }
    return qRgb(qRed(Window), qGreen(Window), qBlue(Window));
}

void ToneForText(QImage& Image, const QRect& Area, QRgb Text, QRgb Window)
{
    // The art has few colours: each is toned once.
    std::unordered_map<QRgb, QRgb> Toned;
    const QRect Inside = Area & Image.rect();
    for (int Y = Inside.top(); Y <= Inside.bottom(); ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = Inside.left(); X <= Inside.right(); ++X) {
            const QRgb Back = Line[X] | 0xFF000000u;
            auto Found = Toned.find(Back);
            if (Found == Toned.end())
                Found = Toned.emplace(Back, TonedForText(Back, Text, Window)).first;
            Line[X] = Found->second;
        }
    }
}
