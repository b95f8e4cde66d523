// Speed of the main window's background: the art painted through Qt, and the whole window for comparison.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "ArtPainter.h"
#include "VarnelForm.h"

namespace {

// A main window whose background hook the benchmarks may call; it reads no settings file.
class TBenchForm final : public TMainForm {
public:
    TBenchForm() : TMainForm("/nonexistent/varnel-bench.ini") {}
    using TMainForm::FormEraseBackground;
};

QImage ClientImage(const QWidget& Form) { return QImage(Form.size(), QImage::Format_RGB32); }

// One erase of the whole client area (646 x 240) with the art ready: what every expose of the window costs.
void BM_FormBackgroundPaint(benchmark::State& State)
{
    TBenchForm Form;
    QImage Target = ClientImage(Form);
    for (auto _ : State) {
        QPainter Painter(&Target);
        benchmark::DoNotOptimize(Form.FormEraseBackground(Painter));
    }
}
BENCHMARK(BM_FormBackgroundPaint)->Unit(benchmark::kMicrosecond);

// The background under the wave picture (91 x 49), what each step of a phase-offset drag erases.
void BM_PictureBackgroundPaint(benchmark::State& State)
{
    TBenchForm Form;
    QImage Target = ClientImage(Form);
    for (auto _ : State) {
        QPainter Painter(&Target);
        Painter.setClipRect(374, 82, 91, 49);
        benchmark::DoNotOptimize(Form.FormEraseBackground(Painter));
    }
}
BENCHMARK(BM_PictureBackgroundPaint)->Unit(benchmark::kMicrosecond);

// Turning a new tile (512 x 256) into screen pixels: once after each new picture or colour change.
void BM_ArtTileConversion(benchmark::State& State)
{
    constexpr int Width = 512;
    constexpr int Height = 256;
    std::vector<uint8_t> Tiles[2] = {std::vector<uint8_t>(Width * Height * 3, 0x40),
                                     std::vector<uint8_t>(Width * Height * 3, 0x80)};
    TArtTileImage Image;
    int Next = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Image.From(Tiles[Next].data(), Width, Height).constBits());
        Next ^= 1;
    }
}
BENCHMARK(BM_ArtTileConversion)->Unit(benchmark::kMicrosecond);

// The whole window with every control, for comparison with its background alone.
void BM_WholeWindowRender(benchmark::State& State)
{
    TBenchForm Form;
    QImage Target = ClientImage(Form);
    for (auto _ : State) {
        Form.render(&Target);
        benchmark::DoNotOptimize(Target.constBits());
    }
}
BENCHMARK(BM_WholeWindowRender)->Unit(benchmark::kMicrosecond);

}  // namespace

// Qt widgets need an application object; the offscreen platform needs no display.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    LoadTextTables();
    QApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
