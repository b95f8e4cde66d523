// The measurement a sweep and its inverse filter are for: deconvolution by fast convolution, an impulse's place to
// a fraction of a frame and its spectrum's level, and the spread of the product of the two spectra over a band.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

#include "Fft.h"

// The spectra of a response and of the filter, zero-padded to one size that holds their whole convolution.
struct TDeconvolution {
    size_t Size;
    double Rate;  // Hz
    TSpectrum Response;
    TSpectrum Filter;

    TDeconvolution(const std::vector<double>& Recorded, const std::vector<double>& Inverse, double Rate)
        : Size(FftSize(Recorded.size() + Inverse.size())), Rate(Rate), Response(SpectrumOf(Recorded, Size)),
          Filter(SpectrumOf(Inverse, Size))
    {
    }

    double BinHz() const { return Rate / static_cast<double>(Size); }
    size_t BinOf(double Hz) const { return static_cast<size_t>(std::lround(Hz / BinHz())); }

    // The convolution of the two: the impulses, the linear one at the pass's last frame.
    std::vector<double> Impulses() const
    {
        TSpectrum Product(Size);
        for (size_t K = 0; K < Size; ++K)
            Product[K] = Response[K] * Filter[K];
        Fft(Product, true);
        std::vector<double> Result(Size);
        for (size_t I = 0; I < Size; ++I)
            Result[I] = Product[I].real();
        return Result;
    }
};

// One impulse of a deconvolution cut out around its expected place with a Hann window of 2·Reach frames, turned so
// that the place is the cut's frame 0, and transformed: its delay and level between Low and High Hz.
struct TImpulseBand {
    double Place;  // frames, from the phase's slope (the group delay): a fraction of a frame
    double Level;  // the mean magnitude of its spectrum over the band, in units of the response's
};

inline TImpulseBand MeasureImpulse(const std::vector<double>& Impulses, double Expected, size_t Reach, double Rate,
                                   double Low, double High)
{
    const auto Centre = static_cast<size_t>(std::llround(Expected));
    const size_t Size = FftSize(2 * Reach);
    TSpectrum Cut(Size);
    for (size_t I = 0; I < 2 * Reach; ++I) {
        const double Window = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(I) / Reach);
        Cut[(I + Size - Reach) % Size] = Window * Impulses[Centre - Reach + I];
    }
    Fft(Cut);
    // The phase of a delay d is -2π·f·d/Rate: a least-squares line through the unwrapped phase over the band.
    const double BinHz = Rate / static_cast<double>(Size);
    const auto From = static_cast<size_t>(std::ceil(Low / BinHz)), To = static_cast<size_t>(High / BinHz);
    double Phase = std::arg(Cut[From]), Previous = Phase;
    double SumX = 0, SumY = 0, SumXX = 0, SumXY = 0, Magnitude = 0;
    for (size_t K = From; K <= To; ++K) {
        const double Raw = std::arg(Cut[K]);
        const double Step = std::remainder(Raw - Previous, 2 * std::numbers::pi);
        Phase += K == From ? 0 : Step;
        Previous = Raw;
        const double X = 2 * std::numbers::pi * static_cast<double>(K) / static_cast<double>(Size);
        SumX += X;
        SumY += Phase;
        SumXX += X * X;
        SumXY += X * Phase;
        Magnitude += std::abs(Cut[K]);
    }
    const double Count = static_cast<double>(To - From + 1);
    const double Slope = (Count * SumXY - SumX * SumY) / (Count * SumXX - SumX * SumX);
    return {static_cast<double>(Centre) - Slope, Magnitude / Count};
}

// The lowest and highest level of the product of the two spectra over a band, in dB of Unit, and where they lie.
struct TSpread {
    double Lowest = 1e9, Highest = -1e9;  // dB
    double LowestAt = 0, HighestAt = 0;   // Hz
};

inline TSpread ProductSpread(const TSpectrum& Sweep, const TDeconvolution& Measured, double Unit, double Low,
                             double High)
{
    TSpread Spread;
    for (size_t K = Measured.BinOf(Low); K <= Measured.BinOf(High); ++K) {
        const double Db = 20 * std::log10(std::abs(Sweep[K] * Measured.Filter[K]) / Unit);
        const double Hz = static_cast<double>(K) * Measured.BinHz();
        if (Db < Spread.Lowest)
            Spread = {Db, Spread.Highest, Hz, Spread.HighestAt};
        if (Db > Spread.Highest)
            Spread = {Spread.Lowest, Db, Spread.LowestAt, Hz};
    }
    return Spread;
}
