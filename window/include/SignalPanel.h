// A signal's own controls below the main area: one panel a signal in the main form's stack, which applies what the
// user changes as a whole signal and shows the signal as the engine holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

#include "FmtPCM.h"
#include "NumberEntry.h"
#include "Signal.h"
#include "SignalKinds.h"
#include "Toolkit.h"

// What the phase picture draws for a signal of values: the engine's own values in units of the level's peak, and
// how far from the centre a value of 1 reaches, in half heights of the box. No values: the picture draws the sine.
struct TPictureValues {
    std::vector<double> Values;
    double Scale = 1;
};

class TSignalPanel : public QWidget {
    Q_OBJECT

public:
    explicit TSignalPanel(QWidget* Parent = nullptr);

    // Shows Signal's settings for Mode; a box the user is typing in keeps the text typed.
    void ShowSignal(const TSignal& Signal, const TPCMFormat& Mode);
    virtual TPictureValues PictureValues(const TSignal& Signal, int32_t Rate, int Width) const;
    // The frequency controls follow what plays (a sweep), and a touch of one hands over to the tone.
    virtual bool FollowsFrequency() const { return false; }

signals:
    // The user changed a setting: the whole signal with it, to apply.
    void SignalChanged(const TSignal& Signal);

protected:
    // The panel's own part of ShowSignal, after the bound boxes show their values.
    virtual void ShowOwn() {}

    // Ties a box, a list or a check box to one of the signal's own values as its descriptor reads and writes it.
    void BindNumber(TEditBox* Box, const TSignalNumber& Number);
    void BindChoice(TComboBox* Box, const TSignalChoice& Choice);
    void BindSwitch(TCheckBox* Box, const TSignalSwitch& Switch);
    // Where a refusal is said: the label under the boxes, shown only while there is one.
    void SetRefusalLabel(TLabel* Label);

    // Applies Candidate unless the mode cannot play it; then says why at Box and changes nothing. True when applied.
    bool Offer(const TSignal& Candidate, QWidget* Box);

    const TSignal& Shown() const { return FShown; }
    const TPCMFormat& Mode() const { return FMode; }
    bool Updating = false;

private:
    struct TBoundNumber {
        TEditBox* Box;
        const TSignalNumber* Number;
    };
    void CommitNumber(TEditBox* Box);
    void ShowNumber(const TBoundNumber& Bound);
    const TBoundNumber* BoundOf(const TEditBox* Box) const;
    std::optional<std::string> RefusalOf(const TSignal& Signal) const;
    void SayRefusal(const QString& Text, QWidget* Box);

    TSignal FShown;
    TPCMFormat FMode{};
    std::vector<TBoundNumber> Numbers;
    std::vector<std::pair<TComboBox*, const TSignalChoice*>> Choices;
    std::vector<std::pair<TCheckBox*, const TSignalSwitch*>> Switches;
    TLabel* RefusalLabel = nullptr;
    QWidget* RefusedBox = nullptr;
    const TEditBox* Committing = nullptr;  // the box whose number is being applied
};
