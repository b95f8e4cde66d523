// The setup dialog: the mode list, the latency and the pre-buffer, edited while the output is off.
#pragma once

#include <memory>

#include "Toolkit.h"

class QEventLoop;

namespace Ui {
class TSetupForm;
}

// Left (or top) of a window OuterSize wide centred over one OwnerSize wide at OwnerStart, in screen pixels; the
// half is truncated toward zero, so a dialog 5 pixels wider than its owner at 100 lands at 98.
int CentredOver(int OwnerStart, int OwnerSize, int OuterSize);

class TSetupForm : public TForm {
    Q_OBJECT

public:
    explicit TSetupForm(QWidget* Parent = nullptr);
    ~TSetupForm() override;

    // The controls the main window fills before an opening and reads after it.
    TEditBox* EditFormats() const;
    TTrackBar* TrackLatency() const;
    TTrackBar* TrackPrebuffer() const;

    // Outer size in screen pixels. Until its first showing the window system has not framed the dialog, and
    // the frame of Owner, decorated alike, stands in for its own.
    QSize OuterSize(const QWidget& Owner) const;

    // Shows the dialog application-modal and returns once it is closed, however that happened.
    void ShowModal();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void ConnectHandlers();
    void FormCreate();
    void TrackLatencyChange();
    void TrackPrebufferChange();
    void ButtonDefaultClick();

    std::unique_ptr<Ui::TSetupForm> ui;
    QEventLoop* ModalLoop = nullptr;  // set while ShowModal waits
};
