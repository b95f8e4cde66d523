// Every signal's panel: a new signal with controls of its own adds its row here.
#include "SignalPanels.h"

#include "NoisePanel.h"
#include "SweepPanel.h"
#include "TwoTonePanel.h"

std::vector<TPanelOf> MakeSignalPanels(QWidget* Parent)
{
    auto* Noise = new TNoisePanel(Parent);
    return {{TSignalKind::Tone, new TSignalPanel(Parent)},
            {TSignalKind::Sweep, new TSweepPanel(Parent)},
            {TSignalKind::WhiteNoise, Noise},
            {TSignalKind::PinkNoise, Noise},
            {TSignalKind::TwoTone, new TTwoTonePanel(Parent)}};
}
