// A number box of a signal's panel: its text applies once it stands, never at each key.
#include "NumberEntry.h"

TNumberEntry::TNumberEntry(TEditBox& Box) : QObject(&Box), Box(Box)
{
    PauseTimer.setSingleShot(true);
    PauseTimer.setInterval(Pause);
    // Typed only: a text set by the window itself starts no pause.
    connect(&Box, &QLineEdit::textEdited, &PauseTimer, qOverload<>(&QTimer::start));
    connect(&PauseTimer, &QTimer::timeout, this, &TNumberEntry::Stand);
    connect(&Box, &QLineEdit::returnPressed, this, &TNumberEntry::Stand);
    connect(&Box, &TEditBox::Exit, this, [this] {
        Stand();
        emit Left(&this->Box);
    });
}

void TNumberEntry::Stand()
{
    PauseTimer.stop();
    emit Commit(&Box);
}
