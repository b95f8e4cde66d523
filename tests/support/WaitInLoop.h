// Waiting in window tests: the window's events keep flowing while a condition is polled, as the window hears of
// the device's notifications there.
#pragma once

#include <QCoreApplication>

#include "WaitUntil.h"

// Processes the window's events until Done holds or Limit runs out; true when it holds.
inline bool WaitInLoopUntil(const std::function<bool()>& Done, std::chrono::seconds Limit = Patience)
{
    return WaitUntil(
        [&] {
            QCoreApplication::processEvents();
            return Done();
        },
        Limit);
}
