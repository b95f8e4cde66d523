// The wait-free byte ring between a stream's feeding thread and a real-time callback.
#include "ByteRing.h"

#include <algorithm>
#include <cstring>

// Size is fixed; the positions below are 64-bit counts that only grow, and a byte's slot is its
// position modulo Size.
TByteRing::TByteRing(size_t Capacity) : Size(Capacity), Bytes(new char[Capacity]) {}

size_t TByteRing::Room() const
{
    // Write minus Read is what the ring holds: Size 8, Write 14 and Read 10 leave 4. The acquire
    // on Read pairs with Take's release, so a slot is reused only after its bytes were copied out.
    return Size - static_cast<size_t>(Write.load(std::memory_order_relaxed) - Read.load(std::memory_order_acquire));
}

size_t TByteRing::Put(const char* Data, size_t Count)
{
    const uint64_t At = Write.load(std::memory_order_relaxed);
    const size_t Fitted = std::min(Count, Room());
    const size_t Offset = static_cast<size_t>(At % Size);
    // Copies in at most two pieces: with Write 14 and Size 8, Offset is 6, so of 4 fitted bytes 2
    // go at the end and 2 from slot 0.
    const size_t First = std::min(Fitted, Size - Offset);
    std::memcpy(Bytes.get() + Offset, Data, First);
    std::memcpy(Bytes.get(), Data + First, Fitted - First);
    Write.store(At + Fitted, std::memory_order_release);  // the bytes before the position that tells of them
    return Fitted;
}

void TByteRing::Drop()
{
    // Marks everything written so far as discarded; Take skips to it on its next call.
    DropTo.store(Write.load(std::memory_order_relaxed), std::memory_order_relaxed);
    DropCount.fetch_add(1, std::memory_order_release);
}

size_t TByteRing::Take(char* Memory, size_t Count, bool& Dropped)
{
    uint64_t At = Read.load(std::memory_order_relaxed);
    const uint64_t Drops = DropCount.load(std::memory_order_acquire);
    // DropsApplied is the taker's own count, so Dropped is reported once for any number of drops
    // since the last take, and max keeps a reader already past DropTo from going back.
    Dropped = Drops != DropsApplied;
    if (Dropped) {
        DropsApplied = Drops;
        At = std::max(At, DropTo.load(std::memory_order_relaxed));
    }
    const uint64_t End = Write.load(std::memory_order_acquire);
    const size_t Taken = static_cast<size_t>(std::min<uint64_t>(Count, End - At));
    const size_t Offset = static_cast<size_t>(At % Size);
    const size_t First = std::min(Taken, Size - Offset);
    std::memcpy(Memory, Bytes.get() + Offset, First);
    std::memcpy(Memory + First, Bytes.get(), Taken - First);
    Read.store(At + Taken, std::memory_order_release);  // the bytes read before their room is given back
    return Taken;
}
