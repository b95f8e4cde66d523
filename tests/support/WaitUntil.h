// Waiting for another thread in tests: polls a condition until it holds or a deadline far beyond any expected delay.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Only a hang reaches this.
inline constexpr std::chrono::seconds Patience{10};

// Polls Done until it holds or Patience runs out; true when it holds.
inline bool WaitUntil(const std::function<bool()>& Done)
{
    const auto Deadline = std::chrono::steady_clock::now() + Patience;
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
