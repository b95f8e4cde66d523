// Whether visual themes are in effect, which decides whether the main window shows its background art.
#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Themes are in effect unless the user runs an unthemed or a high-contrast look:
// - the style is Qt's classic "windows" style (name compared without regard to case), or
// - the window colour and the window-text colour are pure black and pure white, either way round.
bool ThemesInEffect(const QString& StyleName, const QColor& WindowColor, const QColor& WindowTextColor);

// The rule above for the style and palette that Window runs with now.
bool ThemesInEffect(const QWidget& Window);
