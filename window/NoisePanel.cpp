// White and pink noise's own controls; the seed is shown so that the command line's --seed plays the same noise.
#include "NoisePanel.h"

#include <algorithm>
#include <numbers>

#include "Noise.h"
#include "SignalTexts.h"
#include "ui_NoisePanel.h"

namespace {

constexpr double NoisePictureScale = std::numbers::sqrt2 / 3;  // noise's RMS, 1/√2 of the peak, to a third

}  // namespace

TNoisePanel::TNoisePanel(QWidget* Parent) : TSignalPanel(Parent), ui(std::make_unique<Ui::TNoisePanel>())
{
    ui->setupUi(this);
    BindSwitch(ui->CheckBoxIndependent, DescriptorOf(TSignalKind::WhiteNoise).Switches[0]);
}

TNoisePanel::~TNoisePanel() = default;

void TNoisePanel::ShowOwn()
{
    const TSignalKind Kind = Shown().Kind;
    const char Separator = LocaleDecimalSeparator();
    ui->LabelNoiseLimit->SetCaption(LevelLimitText(Kind, Separator));
    ui->LabelNoiseLimit->setToolTip(LevelHint(Kind, Separator));
    ui->EditNoiseSeed->SetText(QString::number(Shown().Seed));
}

TPictureValues TNoisePanel::PictureValues(const TSignal& Signal, int32_t Rate, int Width) const
{
    const auto Columns = static_cast<uint32_t>(std::max(Width, 0));
    TPictureValues Picture{std::vector<double>(Columns), NoisePictureScale};
    NoiseValues({DescriptorOf(Signal.Kind).Colour, Signal.Seed, Signal.IndependentChannels}, Rate, 0, 0, Columns,
                Picture.Values.data());
    return Picture;
}
