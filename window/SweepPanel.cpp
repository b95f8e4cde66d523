// The sweep's own controls, bound to the sweep's values through its descriptor.
#include "SweepPanel.h"

#include "SignalTexts.h"
#include "ui_SweepPanel.h"

TSweepPanel::TSweepPanel(QWidget* Parent) : TSignalPanel(Parent), ui(std::make_unique<Ui::TSweepPanel>())
{
    ui->setupUi(this);
    const TSignalDescriptor& Sweep = DescriptorOf(TSignalKind::Sweep);
    // The indices follow the descriptor's order of the sweep's numbers and choices; a wrong index
    // would bind the box to another value.
    BindNumber(ui->EditSweepFrom, Sweep.Numbers[0]);
    BindNumber(ui->EditSweepTo, Sweep.Numbers[1]);
    BindNumber(ui->EditSweepLength, Sweep.Numbers[2]);
    BindChoice(ui->SweepLawBox, Sweep.Choices[0]);
    BindChoice(ui->SweepRepeatBox, Sweep.Choices[1]);
    SetRefusalLabel(ui->LabelSweepRefusal);
}

TSweepPanel::~TSweepPanel() = default;

void TSweepPanel::ShowOwn()
{
    // ShowOwn runs at the end of each ShowSignal, so the length shown follows every applied change
    // to the sweep.
    ui->LabelSweepPlays->SetCaption(SweepPlaysText(SweepLength(Shown().Sweep), LocaleDecimalSeparator()));
}
