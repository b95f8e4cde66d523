// What the toolkit knows of the program as a whole: its title, icon and desktop name, the clock, the locale.
#include "Application.h"

#include <time.h>

#include <QGuiApplication>
#include <QIcon>
#include <QLocale>

// Milliseconds on the monotonic clock, cut to their low 32 bits and read as signed; the value
// wraps, but the difference of two readings less than about 24 days apart stays right.
int32_t TickCount()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    const uint64_t Ms = static_cast<uint64_t>(Now.tv_sec) * 1000u + static_cast<uint64_t>(Now.tv_nsec) / 1000000u;
    return static_cast<int32_t>(static_cast<uint32_t>(Ms));
}

char LocaleDecimalSeparator()
{
    // A decimal point of more than one character, or one outside ASCII, falls back to '.', so
    // callers always get one plain character.
    const QString Point = QLocale().decimalPoint();
    if (Point.size() != 1 || Point.at(0).unicode() >= 128)
        return '.';
    return static_cast<char>(Point.at(0).unicode());
}

namespace {

QString& ApplicationTitleText()
{
    // Built at its first use, so the title exists whenever it is set or read.
    static QString Title;
    return Title;
}

}  // namespace

void SetApplicationTitle(const QString& Title) { ApplicationTitleText() = Title; }

QString ApplicationTitle() { return ApplicationTitleText(); }

void UseApplicationIcon()
{
    QIcon Icon;
    // One resource image for each size, named after the application id.
    for (const int Size : {48, 64, 128, 256})
        Icon.addFile(QStringLiteral(":/icons/%1x%1/apps/%2.png").arg(Size).arg(QLatin1String(ApplicationId)));
    QGuiApplication::setWindowIcon(Icon);
    QGuiApplication::setDesktopFileName(QLatin1String(ApplicationId));
}
