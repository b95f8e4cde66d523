// Two tones' own controls: the standard pair or any two, each tone's frequency and their amplitude ratio.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "SignalPanel.h"

namespace Ui {
class TTwoTonePanel;
}

class TTwoTonePanel : public TSignalPanel {
    Q_OBJECT

public:
    explicit TTwoTonePanel(QWidget* Parent = nullptr);
    ~TTwoTonePanel() override;

    // Two periods of the slower of the pattern's rhythms, at least one frame a column.
    TPictureValues PictureValues(const TSignal& Signal, int32_t Rate, int Width) const override;

protected:
    void ShowOwn() override;

private:
    void FillPairBox();
    void PairBoxSelect();

    std::unique_ptr<Ui::TTwoTonePanel> ui;
    int32_t ListedRate = -1;  // Hz, the rate the pair list was made for
    // The pairs the list offers in the mode, in list order; none: any two frequencies.
    std::vector<std::optional<TTwoTone>> Pairs;
};
