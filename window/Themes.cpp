// Whether visual themes are in effect, which decides whether the main window shows its background art.
#include "Themes.h"

#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace {

bool IsBlack(const QColor& Color) { return Color.rgb() == qRgb(0, 0, 0); }
bool IsWhite(const QColor& Color) { return Color.rgb() == qRgb(255, 255, 255); }

// Only the exact pairs of pure black and pure white count as high contrast; a near-black window
// still counts as themed.
bool IsHighContrast(const QColor& WindowColor, const QColor& WindowTextColor)
{
    return (IsBlack(WindowColor) && IsWhite(WindowTextColor)) || (IsWhite(WindowColor) && IsBlack(WindowTextColor));
}

}  // namespace

bool ThemesInEffect(const QString& StyleName, const QColor& WindowColor, const QColor& WindowTextColor)
{
    // The style name "windows" is compared case-insensitively and is taken as the classic look.
    const bool Classic = StyleName.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
    return !Classic && !IsHighContrast(WindowColor, WindowTextColor);
}

bool ThemesInEffect(const QWidget& Window)
{
    // Reads the widget's own palette and style, so a widget styled apart from the application is
    // judged by its own look.
    const QPalette& Palette = Window.palette();
    return ThemesInEffect(Window.style()->name(), Palette.color(QPalette::Window), Palette.color(QPalette::WindowText));
}
