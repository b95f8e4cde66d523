// A flag held set while the window changes its own controls, so that their handlers ignore the change.
#pragma once

// Sets Updating for the length of a scope and clears it at the end.
class TUpdatingGuard {
public:
    explicit TUpdatingGuard(bool& Updating) : Flag(Updating) { Flag = true; }
    ~TUpdatingGuard() { Flag = false; }
    TUpdatingGuard(const TUpdatingGuard&) = delete;
    TUpdatingGuard& operator=(const TUpdatingGuard&) = delete;

private:
    bool& Flag;
};
