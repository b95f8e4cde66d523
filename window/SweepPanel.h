// The sweep's own controls: its ends, length, law and repetition, and the length it plays.
#pragma once

#include <memory>

#include "SignalPanel.h"

namespace Ui {
class TSweepPanel;
}

class TSweepPanel : public TSignalPanel {
    Q_OBJECT

public:
    explicit TSweepPanel(QWidget* Parent = nullptr);
    ~TSweepPanel() override;

    bool FollowsFrequency() const override { return true; }

protected:
    void ShowOwn() override;

private:
    std::unique_ptr<Ui::TSweepPanel> ui;
};
