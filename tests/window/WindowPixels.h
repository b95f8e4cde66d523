// What a shown window puts on the screen, read back from the offscreen screen, for pixel checks.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

// The pixels of Rect (client coordinates) as the window last drew them: no repaint happens for the read,
// so a control that was not repainted shows what it showed before.
inline QImage WindowPixels(QWidget& Window, const QRect& Rect)
{
    return Window.screen()
        ->grabWindow(Window.winId(), Rect.x(), Rect.y(), Rect.width(), Rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline QRgb WindowPixel(QWidget& Window, const QPoint& At)
{
    return WindowPixels(Window, QRect(At, QSize(1, 1))).pixel(0, 0);
}
