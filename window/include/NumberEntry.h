// A number box of a signal's panel: what is typed applies on Enter, on leaving the box and after a short pause in
// typing, never in the middle of a number.
#pragma once

#include <chrono>

#include <QObject>
#include <QTimer>

#include "Toolkit.h"

class TNumberEntry : public QObject {
    Q_OBJECT

public:
    // Long enough for the next key of a number typed at a person's pace, short enough to hear the change soon.
    static constexpr std::chrono::milliseconds Pause{800};

    explicit TNumberEntry(TEditBox& Box);

signals:
    // The text stands: Enter, the focus leaving, or a pause after a key.
    void Commit(TEditBox* Box);
    // The focus left the box, after its Commit: the box shows the value in force again.
    void Left(TEditBox* Box);

private:
    void Stand();

    TEditBox& Box;
    QTimer PauseTimer;
};
