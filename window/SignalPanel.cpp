// The part every signal's panel shares: its boxes bound to the signal's own values through the descriptor, typed
// numbers applied once they stand, and the mode's refusals said at the box.
#include "SignalPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QCoreApplication>

#include "NumText.h"
#include "SignalRefusal.h"
#include "UpdatingGuard.h"

namespace {

QString General(double Value) { return QString::fromStdString(FormatGeneral(Value, LocaleDecimalSeparator())); }

QString Translated(std::string_view Text)
{
    return QCoreApplication::translate("TSignalKinds", std::string(Text).c_str());
}

bool InRange(double Value, const TValueRange& Range)
{
    return std::isfinite(Value) && Value >= static_cast<double>(Range.Min) && Value <= static_cast<double>(Range.Max);
}

}  // namespace

TSignalPanel::TSignalPanel(QWidget* Parent) : QWidget(Parent) {}

// The label keeps its line while hidden, so that a refusal said or taken back never changes the window's size.
void TSignalPanel::SetRefusalLabel(TLabel* Label)
{
    RefusalLabel = Label;
    QSizePolicy Policy = Label->sizePolicy();
    Policy.setRetainSizeWhenHidden(true);
    Label->setSizePolicy(Policy);
    Label->setVisible(false);
}

void TSignalPanel::ShowSignal(const TSignal& Signal, const TPCMFormat& Mode)
{
    FShown = Signal;
    FMode = Mode;
    {
        const TUpdatingGuard Guard(Updating);
        for (const TBoundNumber& Bound : Numbers)
            if (Bound.Box != Committing && !Bound.Box->hasFocus())
                ShowNumber(Bound);
        for (const auto& [Box, Choice] : Choices)
            Box->SetItemIndex(Choice->Get(Signal));
        for (const auto& [Box, Switch] : Switches)
            Box->SetChecked(Switch->Get(Signal));
    }
    // A signal kept from another mode may not play in this one: said before Power is pressed.
    const std::optional<std::string> Refusal = RefusalOf(Signal);
    SayRefusal(Refusal ? QString::fromStdString(*Refusal) : QString(), RefusedBox);
    ShowOwn();
}

TPictureValues TSignalPanel::PictureValues(const TSignal&, int32_t, int) const { return {}; }

void TSignalPanel::BindNumber(TEditBox* Box, const TSignalNumber& Number)
{
    Numbers.push_back({Box, &Number});
    auto* Entry = new TNumberEntry(*Box);
    connect(Entry, &TNumberEntry::Commit, this, &TSignalPanel::CommitNumber);
    connect(Entry, &TNumberEntry::Left, this, [this](TEditBox* Left) {
        if (const TBoundNumber* Bound = BoundOf(Left)) {
            const TUpdatingGuard Guard(Updating);
            ShowNumber(*Bound);
        }
    });
}

void TSignalPanel::BindChoice(TComboBox* Box, const TSignalChoice& Choice)
{
    Choices.emplace_back(Box, &Choice);
    {
        const TUpdatingGuard Guard(Updating);
        Box->Clear();
        for (const TChoiceWord& Word : Choice.Words)
            Box->AddItem(Translated(Word.Label));
    }
    connect(Box, &TComboBox::Select, this, [this, Box, &Choice] {
        const int Index = Box->ItemIndex();
        if (Updating || Index < 0 || Index == Choice.Get(FShown))
            return;
        TSignal Candidate = FShown;
        Choice.Set(Candidate, Index);
        Offer(Candidate, Box);
    });
}

void TSignalPanel::BindSwitch(TCheckBox* Box, const TSignalSwitch& Switch)
{
    Switches.emplace_back(Box, &Switch);
    connect(Box, &TCheckBox::Click, this, [this, Box, &Switch] {
        if (Updating)
            return;
        TSignal Candidate = FShown;
        Switch.Set(Candidate, Box->Checked());
        Offer(Candidate, Box);
    });
}

// A text that is no number within the value's range, or the value in force, changes nothing: the box shows the value
// again once left. Applying the same value again would start a sweep anew for nothing.
void TSignalPanel::CommitNumber(TEditBox* Box)
{
    const TBoundNumber* Bound = BoundOf(Box);
    const std::optional<double> Typed = ParseFloat(Box->Text().toStdString(), LocaleDecimalSeparator());
    if (Updating || !Bound || !Typed || !InRange(*Typed, Bound->Number->Range) || *Typed == Bound->Number->Get(FShown))
        return;
    TSignal Candidate = FShown;
    Bound->Number->Set(Candidate, *Typed);
    Committing = Box;  // keeps the text as typed ("1.2e3") until the box is left
    Offer(Candidate, Box);
    Committing = nullptr;
}

bool TSignalPanel::Offer(const TSignal& Candidate, QWidget* Box)
{
    if (const std::optional<std::string> Refusal = RefusalOf(Candidate)) {
        SayRefusal(QString::fromStdString(*Refusal), Box);
        return false;
    }
    SayRefusal({}, RefusedBox);
    emit SignalChanged(Candidate);
    return true;
}

// Without a mode (no device takes one) nothing is refused: nothing plays.
std::optional<std::string> TSignalPanel::RefusalOf(const TSignal& Signal) const
{
    return FMode.Rate > 0 ? SignalRefusal(Signal, FMode) : std::nullopt;
}

// The refusal where the eye is (the label under the boxes) and where a screen reader looks (the box's description and
// tool tip); an empty text takes it back.
void TSignalPanel::SayRefusal(const QString& Text, QWidget* Box)
{
    if (RefusedBox && RefusedBox != Box) {
        RefusedBox->setToolTip({});
        RefusedBox->setAccessibleDescription({});
    }
    RefusedBox = Text.isEmpty() ? nullptr : Box;
    if (Box) {
        Box->setToolTip(Text);
        Box->setAccessibleDescription(Text);
    }
    if (RefusalLabel && !Text.isEmpty())
        RefusalLabel->SetCaption(Text);
    if (RefusalLabel)
        RefusalLabel->setVisible(!Text.isEmpty());
}

void TSignalPanel::ShowNumber(const TBoundNumber& Bound) { Bound.Box->SetText(General(Bound.Number->Get(FShown))); }

const TSignalPanel::TBoundNumber* TSignalPanel::BoundOf(const TEditBox* Box) const
{
    const auto Found =
        std::find_if(Numbers.begin(), Numbers.end(), [Box](const TBoundNumber& Bound) { return Bound.Box == Box; });
    return Found != Numbers.end() ? &*Found : nullptr;
}
