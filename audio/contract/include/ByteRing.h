// A wait-free ring of bytes between one producer thread and one consumer thread: how a stream hands audio to a
// real-time callback that must neither lock nor wait.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// One thread writes, one other thread reads; neither ever waits for the other. Positions count bytes since the
// ring was made and never wrap (64 bits), so the bytes between Read and Write are the ring's content. The consumer
// alone moves Read; a producer that must empty the ring asks for it with Drop, which the consumer applies on its
// next Take (a reset cannot move the consumer's position from outside).
class TByteRing {
public:
    // Capacity in bytes; allocated here, never on the consumer's thread.
    explicit TByteRing(size_t Capacity);

    size_t Capacity() const { return Size; }

    // The producer's. Copies up to Bytes of Data in; returns how many fitted.
    size_t Put(const char* Data, size_t Bytes);
    // Bytes the producer may still put.
    size_t Room() const;
    // The position the next put writes at: where the bytes put so far end.
    uint64_t WritePosition() const { return Write.load(std::memory_order_relaxed); }
    // Everything put so far is to be dropped unread, and the consumer told of it (Take's Dropped).
    void Drop();

    // The consumer's. Copies up to Bytes out to Memory; returns how many came. Dropped turns true when a Drop came
    // since the last Take (whatever the ring held then is skipped).
    size_t Take(char* Memory, size_t Bytes, bool& Dropped);
    // Where the consumer has read to; any thread.
    uint64_t ReadPosition() const { return Read.load(std::memory_order_acquire); }

private:
    const size_t Size;
    const std::unique_ptr<char[]> Bytes;
    std::atomic<uint64_t> Write{0};
    std::atomic<uint64_t> Read{0};
    std::atomic<uint64_t> DropTo{0};     // the write position at the last Drop
    std::atomic<uint64_t> DropCount{0};  // Drops asked; the consumer compares with the ones it applied
    uint64_t DropsApplied = 0;           // the consumer's own
};
