// The push button that switches something on and off.
#include "SwitchButton.h"

#include <QAccessible>

#include "Accessibility.h"

TSwitchButton::TSwitchButton(QWidget* Parent) : QPushButton(Parent) { UseToolkitAccessibility(); }

void TSwitchButton::SetOn(bool Value)
{
    if (Value == FOn)
        return;
    FOn = Value;
    QAccessible::State Changed;
    Changed.checked = true;
    QAccessibleStateChangeEvent Event(this, Changed);
    QAccessible::updateAccessibility(&Event);
}
