// TPDF dither from the counter-based generator.
#include "Dither.h"

#include "CounterRandom.h"

namespace {

constexpr uint64_t DitherStreams = 1000;  // stream ids apart from the noise's

}  // namespace

double DitherAt(uint64_t Seed, int Channel, uint64_t Frame)
{
    const uint64_t Key = StreamKey(Seed, DitherStreams + static_cast<uint64_t>(Channel));
    return (UniformOf(StreamValue(Key, 2 * Frame)) + UniformOf(StreamValue(Key, 2 * Frame + 1))) / 2;
}
