// A plain radix-2 FFT for the measurement tests: spectra and fast convolution.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

using TSpectrum = std::vector<std::complex<double>>;

// In place; the size a power of two. Inverse includes the 1/size.
inline void Fft(TSpectrum& Data, bool Inverse = false)
{
    const size_t N = Data.size();
    for (size_t I = 1, J = 0; I < N; ++I) {
        size_t Bit = N >> 1;
        for (; J & Bit; Bit >>= 1)
            J ^= Bit;
        J ^= Bit;
        if (I < J)
            std::swap(Data[I], Data[J]);
    }
    for (size_t Length = 2; Length <= N; Length <<= 1) {
        const double Angle = (Inverse ? 2 : -2) * std::numbers::pi / static_cast<double>(Length);
        for (size_t Start = 0; Start < N; Start += Length)
            for (size_t K = 0; K < Length / 2; ++K) {
                const std::complex<double> Turn = std::polar(1.0, Angle * static_cast<double>(K));
                const std::complex<double> Even = Data[Start + K];
                const std::complex<double> Odd = Data[Start + K + Length / 2] * Turn;
                Data[Start + K] = Even + Odd;
                Data[Start + K + Length / 2] = Even - Odd;
            }
    }
    if (Inverse)
        for (auto& Value : Data)
            Value /= static_cast<double>(N);
}

// The smallest power of two that holds Size.
inline size_t FftSize(size_t Size)
{
    size_t N = 1;
    while (N < Size)
        N <<= 1;
    return N;
}

// Signal zero-padded to Size and transformed.
inline TSpectrum SpectrumOf(const std::vector<double>& Signal, size_t Size)
{
    TSpectrum Data(Size);
    for (size_t I = 0; I < Signal.size() && I < Size; ++I)
        Data[I] = Signal[I];
    Fft(Data);
    return Data;
}
