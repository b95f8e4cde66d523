// Two tones' own controls: a standard pair sets both tones and the ratio; "Any two" keeps them for the boxes.
#include "TwoTonePanel.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "SignalTexts.h"
#include "UpdatingGuard.h"
#include "ui_TwoTonePanel.h"

namespace {

constexpr const char* AnyTwoText = QT_TRANSLATE_NOOP("TMainForm", "Any two");

// The picture of two tones spans two periods of the slower of their pattern's rhythms: the lower tone, or their beat
// (SMPTE: 60 Hz with 7 kHz riding on it; CCIF: the 1 kHz beat of 19 and 20 kHz). Seconds, at most one.
double TwoTonePictureSeconds(const TTwoTone& Tones)
{
    const double Lower = std::min(Tones.Frequency0, Tones.Frequency1);
    const double Beat = std::abs(Tones.Frequency1 - Tones.Frequency0);
    const double Slowest = std::max(1 / Lower, Beat > 0 ? 1 / Beat : 0.0);
    return std::min(2 * Slowest, 1.0);
}

}  // namespace

TTwoTonePanel::TTwoTonePanel(QWidget* Parent) : TSignalPanel(Parent), ui(std::make_unique<Ui::TTwoTonePanel>())
{
    ui->setupUi(this);
    const TSignalDescriptor& TwoTone = DescriptorOf(TSignalKind::TwoTone);
    BindNumber(ui->EditTwoTone0, TwoTone.Numbers[0]);
    BindNumber(ui->EditTwoTone1, TwoTone.Numbers[1]);
    BindNumber(ui->EditTwoToneRatio, TwoTone.Numbers[2]);
    SetRefusalLabel(ui->LabelTwoToneRefusal);
    connect(ui->TwoToneBox, &TComboBox::Select, this, &TTwoTonePanel::PairBoxSelect);
}

TTwoTonePanel::~TTwoTonePanel() = default;

// The list follows the mode (CCIF only where half the rate lies above 20 kHz), then shows the pair in force.
void TTwoTonePanel::ShowOwn()
{
    if (Mode().Rate != ListedRate)
        FillPairBox();
    const auto Found = std::find(Pairs.begin(), Pairs.end(), std::optional<TTwoTone>(Shown().TwoTone));
    const auto Index = Found != Pairs.end() ? Found - Pairs.begin() : static_cast<std::ptrdiff_t>(Pairs.size()) - 1;
    const TUpdatingGuard Guard(Updating);
    ui->TwoToneBox->SetItemIndex(static_cast<int>(Index));
}

void TTwoTonePanel::FillPairBox()
{
    ListedRate = Mode().Rate;
    Pairs.clear();
    for (const TStandardTwoTone& Standard : StandardTwoTones)
        if (PlaysAt(Standard.Tones, ListedRate))
            Pairs.emplace_back(Standard.Tones);
    Pairs.emplace_back(std::nullopt);
    const TUpdatingGuard Guard(Updating);
    ui->TwoToneBox->Clear();
    for (const std::optional<TTwoTone>& Pair : Pairs)
        ui->TwoToneBox->AddItem(Pair ? TwoToneName(*StandardOf(*Pair))
                                     : QCoreApplication::translate("TMainForm", AnyTwoText));
}

// A standard pair sets both frequencies and the ratio; "Any two" keeps them, for the boxes to change.
void TTwoTonePanel::PairBoxSelect()
{
    const int Index = ui->TwoToneBox->ItemIndex();
    if (Updating || Index < 0 || static_cast<size_t>(Index) >= Pairs.size() || !Pairs[Index])
        return;
    TSignal Candidate = Shown();
    Candidate.TwoTone = *Pairs[Index];
    Offer(Candidate, ui->TwoToneBox);
}

TPictureValues TTwoTonePanel::PictureValues(const TSignal& Signal, int32_t Rate, int Width) const
{
    const auto Frames = static_cast<uint32_t>(std::ceil(TwoTonePictureSeconds(Signal.TwoTone) * Rate));
    TPictureValues Picture{std::vector<double>(std::max(static_cast<uint32_t>(std::max(Width, 0)), Frames)), 1};
    TwoToneValues(Signal.TwoTone, Rate, 0, static_cast<uint32_t>(Picture.Values.size()), Picture.Values.data());
    return Picture;
}
