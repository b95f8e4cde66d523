// Spectra of rendered audio for the signal tests: a mixed-radix FFT (any length whose prime factors are small, as
// 48000 and 2^16 are), averaged power spectra, band powers with fractional bin edges, and a line's amplitude.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

using TComplex = std::complex<double>;

namespace spectrum_detail {

inline size_t SmallestFactor(size_t N)
{
    for (size_t P = 2; P * P <= N; ++P)
        if (N % P == 0)
            return P;
    return N;
}

// Out[0..N) = DFT of In[0], In[Stride], ...; Twiddles[j] = e^(-2πij/Total), N divides Total.
inline void Transform(const TComplex* In, TComplex* Out, size_t N, size_t Stride, const std::vector<TComplex>& Twiddles)
{
    if (N == 1) {
        Out[0] = In[0];
        return;
    }
    const size_t P = SmallestFactor(N);
    const size_t M = N / P;
    for (size_t R = 0; R < P; ++R)
        Transform(In + R * Stride, Out + R * M, M, Stride * P, Twiddles);
    const size_t Total = Twiddles.size();
    const size_t Step = Total / N;  // W_N^e = Twiddles[(e mod N) × Step]
    std::vector<TComplex> Column(P);
    for (size_t K = 0; K < M; ++K) {
        for (size_t Q = 0; Q < P; ++Q) {
            TComplex Sum = 0;
            for (size_t R = 0; R < P; ++R)
                Sum += Out[R * M + K] * Twiddles[(R * (K + M * Q)) % N * Step];
            Column[Q] = Sum;
        }
        for (size_t Q = 0; Q < P; ++Q)
            Out[K + M * Q] = Column[Q];
    }
}

}  // namespace spectrum_detail

// The discrete Fourier transform of Samples, unscaled: X[k] = Σ x[n] e^(-2πikn/N).
inline std::vector<TComplex> Dft(const std::vector<double>& Samples)
{
    const size_t N = Samples.size();
    std::vector<TComplex> In(Samples.begin(), Samples.end()), Out(N);
    std::vector<TComplex> Twiddles(N);
    for (size_t J = 0; J < N; ++J)
        Twiddles[J] = std::polar(1.0, static_cast<double>(-2 * std::numbers::pi_v<long double> * J / N));
    if (N > 0)
        spectrum_detail::Transform(In.data(), Out.data(), N, 1, Twiddles);
    return Out;
}

// Power of each bin 0..Size/2 of Hann-windowed segments of Size samples, half overlapping, averaged: a bin's
// value is the mean square the signal has in it, so that the bins of a band add up to the band's mean square.
inline std::vector<double> AveragedPower(const std::vector<double>& Samples, size_t Size)
{
    std::vector<double> Window(Size);
    double WindowSquares = 0;
    for (size_t I = 0; I < Size; ++I) {
        Window[I] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(I) / static_cast<double>(Size));
        WindowSquares += Window[I] * Window[I];
    }
    std::vector<double> Power(Size / 2 + 1, 0.0);
    size_t Segments = 0;
    for (size_t Start = 0; Start + Size <= Samples.size(); Start += Size / 2, ++Segments) {
        std::vector<double> Segment(Size);
        for (size_t I = 0; I < Size; ++I)
            Segment[I] = Samples[Start + I] * Window[I];
        const std::vector<TComplex> Bins = Dft(Segment);
        for (size_t K = 0; K < Power.size(); ++K)
            Power[K] += std::norm(Bins[K]) * (K == 0 || K == Size / 2 ? 1 : 2) / (WindowSquares * Size);
    }
    for (double& Value : Power)
        Value /= static_cast<double>(Segments);
    return Power;
}

// The power between Low and High Hz: bin k covers (k ± 1/2) × BinHz, counted by the part of it inside the band.
inline double BandPower(const std::vector<double>& Power, double BinHz, double Low, double High)
{
    double Sum = 0;
    for (size_t K = 0; K < Power.size(); ++K) {
        const double From = (static_cast<double>(K) - 0.5) * BinHz;
        const double To = From + BinHz;
        const double Inside = std::min(To, High) - std::max(From, Low);
        if (Inside > 0)
            Sum += Power[K] * Inside / BinHz;
    }
    return Sum;
}

// Peak amplitude of the line at bin K of an unwindowed DFT of N samples (a whole number of its cycles).
inline double LineAmplitude(const std::vector<TComplex>& Bins, size_t K)
{
    return 2 * std::abs(Bins[K]) / static_cast<double>(Bins.size());
}
