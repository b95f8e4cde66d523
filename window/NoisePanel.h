// White and pink noise's own controls: independent channels, the highest level offered and the seed that plays.
#pragma once

#include <memory>

#include "SignalPanel.h"

namespace Ui {
class TNoisePanel;
}

class TNoisePanel : public TSignalPanel {
    Q_OBJECT

public:
    explicit TNoisePanel(QWidget* Parent = nullptr);
    ~TNoisePanel() override;

    // One frame a column: white noise shows jagged, pink wanders with its deeper tones. Noise's RMS reaches a third of
    // the way to the edge, so that white noise's peaks (√3 times its RMS) and nearly all of pink's fit.
    TPictureValues PictureValues(const TSignal& Signal, int32_t Rate, int Width) const override;

protected:
    void ShowOwn() override;

private:
    std::unique_ptr<Ui::TNoisePanel> ui;
};
