// The wait-free byte ring between a stream's feeding thread and a real-time callback: order across the wrap, room,
// and a drop asked by the producer and applied by the consumer.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "ByteRing.h"

namespace {

// Bytes that tell their place in the stream: byte I is I mod 251 (a prime, so no piece size lines up with it).
char PatternAt(uint64_t Position) { return static_cast<char>(Position % 251); }

struct TRingCase {
    const char* Name;
    size_t Capacity;
    size_t PutPiece;
    size_t TakePiece;
};

class ByteRingTest : public testing::TestWithParam<TRingCase> {};

// A producer and a consumer on two threads, pieces of sizes that wrap the ring at every offset: every byte arrives
// once, in order.
TEST_P(ByteRingTest, BytesArriveOnceInOrderAcrossTheWrap)
{
    constexpr uint64_t Total = 1 << 20;
    TByteRing Ring(GetParam().Capacity);
    std::thread Producer([&] {
        std::vector<char> Piece(GetParam().PutPiece);
        for (uint64_t Sent = 0; Sent < Total;) {
            const size_t Count = static_cast<size_t>(std::min<uint64_t>(Piece.size(), Total - Sent));
            for (size_t I = 0; I < Count; ++I)
                Piece[I] = PatternAt(Sent + I);
            Sent += Ring.Put(Piece.data(), Count);
        }
    });
    std::vector<char> Piece(GetParam().TakePiece);
    uint64_t Received = 0;
    uint64_t Wrong = 0;
    while (Received < Total) {
        bool Dropped = false;
        const size_t Count = Ring.Take(Piece.data(), Piece.size(), Dropped);
        ASSERT_FALSE(Dropped);
        for (size_t I = 0; I < Count; ++I)
            Wrong += Piece[I] != PatternAt(Received + I);
        Received += Count;
    }
    Producer.join();
    EXPECT_EQ(Wrong, 0u);
    EXPECT_EQ(Ring.ReadPosition(), Total);
    EXPECT_EQ(Ring.Room(), GetParam().Capacity);
}

const TRingCase RingCases[] = {
    {"PiecesSmallerThanTheRing", 1000, 97, 131},
    {"PutsAsLargeAsTheRing", 997, 997, 64},
    {"TakesLargerThanTheRing", 509, 13, 4096},
};

INSTANTIATE_TEST_SUITE_P(Pieces, ByteRingTest, testing::ValuesIn(RingCases),
                         [](const auto& Case) { return std::string(Case.param.Name); });

TEST(ByteRing, PutTakesWhatFitsAndTakeGivesWhatIsThere)
{
    TByteRing Ring(8);
    const char Data[] = "0123456789";
    EXPECT_EQ(Ring.Put(Data, 10), 8u);
    EXPECT_EQ(Ring.Room(), 0u);
    char Out[16] = {};
    bool Dropped = true;
    EXPECT_EQ(Ring.Take(Out, 16, Dropped), 8u);
    EXPECT_FALSE(Dropped);
    EXPECT_EQ(std::string(Out, 8), "01234567");
    EXPECT_EQ(Ring.Take(Out, 16, Dropped), 0u);
}

// What was put before a drop is skipped at the next take, which tells of the drop once; what is put after it comes.
TEST(ByteRing, DropSkipsWhatWasPutBeforeItAndIsToldOnce)
{
    TByteRing Ring(16);
    EXPECT_EQ(Ring.Put("old", 3), 3u);
    Ring.Drop();
    EXPECT_EQ(Ring.Put("new", 3), 3u);
    char Out[16] = {};
    bool Dropped = false;
    EXPECT_EQ(Ring.Take(Out, 16, Dropped), 3u);
    EXPECT_TRUE(Dropped);
    EXPECT_EQ(std::string(Out, 3), "new");
    EXPECT_EQ(Ring.Put("more", 4), 4u);
    EXPECT_EQ(Ring.Take(Out, 16, Dropped), 4u);
    EXPECT_FALSE(Dropped);
    EXPECT_EQ(std::string(Out, 4), "more");
}

}  // namespace
