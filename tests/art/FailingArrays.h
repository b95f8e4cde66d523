// Lets a test make non-throwing array allocations fail, as they would on a machine out of memory.
#pragma once

// Replaces the program's non-throwing operator new[]: while one of these lives, it returns nullptr.
class TFailingArrays {
public:
    TFailingArrays();
    ~TFailingArrays();
    TFailingArrays(const TFailingArrays&) = delete;
    TFailingArrays& operator=(const TFailingArrays&) = delete;
};
