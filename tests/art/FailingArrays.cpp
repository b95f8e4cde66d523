// A replacement of the non-throwing operator new[] that can be told to fail.
#include "FailingArrays.h"

#include <new>

namespace {
bool FailArrays = false;
}

TFailingArrays::TFailingArrays() { FailArrays = true; }

TFailingArrays::~TFailingArrays() { FailArrays = false; }

// Otherwise it behaves as the standard one: the throwing form's memory, nullptr instead of bad_alloc.
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept
{
    if (FailArrays)
        return nullptr;
    try {
        return ::operator new[](Size);
    } catch (...) {
        return nullptr;
    }
}
