// Waiting for another thread in tests: polls a condition until it holds or a deadline far beyond any expected delay.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Only a hang reaches this.
inline constexpr std::chrono::seconds Patience{10};

// Polls Done until it holds or Limit runs out, calling Between after each miss; true when it holds.
inline bool PollUntil(const std::function<bool()>& Done, std::chrono::seconds Limit,
                      const std::function<void()>& Between)
{
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        Between();
    }
    return true;
}

// Polls Done in short naps until it holds or Limit runs out; true when it holds.
inline bool WaitUntil(const std::function<bool()>& Done, std::chrono::seconds Limit = Patience)
{
    return PollUntil(Done, Limit, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
}

// As WaitUntil, but only yields between polls: for stress tests, where a nap would let the race it drives go.
inline bool SpinUntil(const std::function<bool()>& Done, std::chrono::seconds Limit = Patience)
{
    return PollUntil(Done, Limit, [] { std::this_thread::yield(); });
}
