// The sweeps' inverse filters, log and linear, up and down: deconvolved with their sweep, the impulse lies at the
// pass's last frame to a fraction of a frame and the product of the two spectra is flat and at the sweep's level;
// through a polynomial, the log sweep's harmonics come out at their places and levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SignalRender.h"
#include "SignalSamples.h"
#include "SweepMeasure.h"
#include "SweepRender.h"

namespace {

constexpr int32_t Rate = 48000;
constexpr double Level = -1;                 // dB, the sweep's level
constexpr double PlacementFrames = 0.02;     // an impulse from where the law puts it
constexpr double HarmonicToleranceDb = 0.1;  // a harmonic's level from the polynomial's
constexpr double HarmonicA = 0.2;            // y = x + a·x² + b·x³
constexpr double HarmonicB = 0.1;
constexpr size_t ImpulseReach = 4096;  // frames each side of an impulse cut out to measure it
constexpr double MeasureLow = 200;     // Hz, the band an impulse is measured over, inside every case's
constexpr double MeasureHigh = 5000;

struct TInverseCase {
    const char* Name;
    TSweep Sweep;
    double FlatFrom;    // Hz: the product is flat from here to half the highest frequency
    double FlatnessDb;  // each bin of it within ± this of the sweep's level
};

// A pass of the sweep at the level, one channel of 32 bits, in units of full scale.
std::vector<double> SweepPass(const TSweep& Sweep)
{
    const TPCMFormat Mode{32, Rate, 1};
    const uint64_t Frames = SweepFrames(Sweep, Rate);
    std::vector<uint8_t> Bytes(Frames * 4);
    TRenderState State{};
    TSignalPlace Place{};
    RenderSignal({{Mode, 1000, Level, Level, 0, 0}, {TSignalKind::Sweep, Sweep}, 1}, Bytes.data(),
                 static_cast<uint32_t>(Frames), State, Place, false);
    const std::vector<int32_t> Samples = DecodeSamples(Bytes, 32);
    std::vector<double> Pass(Samples.size());
    std::transform(Samples.begin(), Samples.end(), Pass.begin(), [](int32_t S) { return S / 2147483648.0; });
    return Pass;
}

std::vector<double> Filter(const TSweep& Sweep)
{
    const std::vector<float> Values = InverseFilter(Sweep, Rate);
    return {Values.begin(), Values.end()};
}

double Peak() { return std::exp2(Level / 6); }

class InverseFilterMeasure : public testing::TestWithParam<TInverseCase> {};

TEST_P(InverseFilterMeasure, ImpulseAtTheLastFrameAndAFlatProductAtTheSweepsLevel)
{
    const TSweep& Sweep = GetParam().Sweep;
    const std::vector<double> Pass = SweepPass(Sweep);
    const TDeconvolution Measured(Pass, Filter(Sweep), Rate);
    const double Last = static_cast<double>(Pass.size() - 1);
    const TImpulseBand Linear = MeasureImpulse(Measured.Impulses(), Last, ImpulseReach, Rate, MeasureLow, MeasureHigh);
    EXPECT_NEAR(Linear.Place, Last, PlacementFrames);

    const double High = std::max(Sweep.From, Sweep.To);
    const TSpread Spread = ProductSpread(Measured.Response, Measured, Peak(), GetParam().FlatFrom, High / 2);
    EXPECT_GE(Spread.Lowest, -GetParam().FlatnessDb) << "at " << Spread.LowestAt << " Hz";
    EXPECT_LE(Spread.Highest, GetParam().FlatnessDb) << "at " << Spread.HighestAt << " Hz";
}

// The log sweeps from twice their lowest frequency, as promised; a linear sweep passes its lowest octaves in a few
// milliseconds (and a downward one fades out over the last 50 ms, a cycle of 20 Hz, which reach up to 270 Hz), so
// it is flat from higher up.
const TInverseCase InverseCases[] = {
    {"LogUp", {20, 20000, 4, TSweepLaw::Log}, 40, 0.53},
    {"LogDown", {20000, 20, 4, TSweepLaw::Log}, 40, 0.53},
    {"LinearUp", {20, 20000, 4, TSweepLaw::Linear}, 200, 0.3},
    {"LinearDown", {20000, 20, 4, TSweepLaw::Linear}, 500, 0.05},
};

INSTANTIATE_TEST_SUITE_P(Laws, InverseFilterMeasure, testing::ValuesIn(InverseCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// y = x + a·x² + b·x³ of x = A·sin φ holds A + 3b·A³/4 at φ, a·A²/2 at 2φ and b·A³/4 at 3φ; the synchronized sweep
// puts each harmonic's impulse L·ln k before the linear one, at that level across the band.
TEST(InverseFilterHarmonics, PlacesAndLevelsOfThePolynomialsHarmonics)
{
    const TSweep Sweep{20, 20000, 4, TSweepLaw::Log};
    std::vector<double> Y = SweepPass(Sweep);
    std::transform(Y.begin(), Y.end(), Y.begin(),
                   [](double V) { return V + HarmonicA * V * V + HarmonicB * V * V * V; });
    const TDeconvolution Measured(Y, Filter(Sweep), Rate);
    const std::vector<double> Impulses = Measured.Impulses();
    const double A = Peak();
    const double Levels[] = {A + 0.75 * HarmonicB * A * A * A, HarmonicA * A * A / 2, HarmonicB * A * A * A / 4};
    const double Last = static_cast<double>(Y.size() - 1);
    const double L = static_cast<double>(SyncLogRate(Sweep)) * Rate;  // frames
    for (int K = 1; K <= 3; ++K) {
        const double Place = Last - L * std::log(K);
        const TImpulseBand Impulse = MeasureImpulse(Impulses, Place, ImpulseReach, Rate, MeasureLow, MeasureHigh);
        EXPECT_NEAR(Impulse.Place, Place, PlacementFrames) << "harmonic " << K;
        EXPECT_NEAR(20 * std::log10(Impulse.Level / Levels[K - 1]), 0, HarmonicToleranceDb) << "harmonic " << K;
    }
}

}  // namespace
