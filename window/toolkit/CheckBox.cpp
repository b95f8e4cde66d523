// The check box, whose whole rectangle takes the mouse.
#include "CheckBox.h"

TCheckBox::TCheckBox(QWidget* Parent) : QCheckBox(Parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { emit Click(this); });
}

bool TCheckBox::hitButton(const QPoint& Pos) const { return rect().contains(Pos); }
