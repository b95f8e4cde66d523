// A counter-based random generator: the n-th value of a stream is a function of the stream's key and n alone,
// so any sample can be computed without those before it (SplitMix64, Steele, Lea and Flood, 2014).
#pragma once

#include <cstdint>

// SplitMix64's output function: a bijection of 64-bit words whose outputs pass the usual statistical tests.
constexpr uint64_t MixBits(uint64_t Z)
{
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9u;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBu;
    return Z ^ (Z >> 31);
}

// The key of one stream of a seed: streams of different Ids are unrelated.
constexpr uint64_t StreamKey(uint64_t Seed, uint64_t Id) { return MixBits(Seed ^ MixBits(Id + 1)); }

// Value Index of the stream Key: SplitMix64's sequence seeded with Key, its state advanced Index + 1 times.
constexpr uint64_t StreamValue(uint64_t Key, uint64_t Index)
{
    return MixBits(Key + (Index + 1) * 0x9E3779B97F4A7C15u);
}

// A 64-bit word as a uniform value of (-1, 1): its top 53 bits, centred, so the values are symmetric about zero.
inline double UniformOf(uint64_t Word)
{
    constexpr double Step = 1.0 / 4503599627370496.0;  // 2^-52
    // Converted as a signed number, which the processor does in one instruction (the value is below 2^53 anyway).
    return (static_cast<double>(static_cast<int64_t>(Word >> 11)) + 0.5) * Step - 1.0;
}
