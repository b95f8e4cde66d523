// What the toolkit knows of the program as a whole: its title, icon and desktop name, the clock, the locale.
#pragma once

#include <cstdint>

#include <QString>

// Milliseconds since the system started, wrapped to a signed 32-bit value.
int32_t TickCount();

// The user's decimal separator as one character; "." where the locale's is not a single ASCII character.
char LocaleDecimalSeparator();

// The text of the program's task bar entry. Kept apart from QGuiApplication::applicationDisplayName, which
// the X11 platform would append to every window title.
void SetApplicationTitle(const QString& Title);
QString ApplicationTitle();

// The desktop's name for the program: its desktop entry and icon are called so.
inline constexpr char ApplicationId[] = "org.varnel.Varnel";
// Gives every window the program's icon (48 to 256 pixels, for the title and task bars) and tells the desktop
// which entry the windows belong to.
void UseApplicationIcon();
