// The push button that switches something on and off.
#include "SwitchButton.h"

#include <QAccessible>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "Accessibility.h"

TSwitchButton::TSwitchButton(QWidget* Parent) : QPushButton(Parent) { UseToolkitAccessibility(); }

void TSwitchButton::SetOn(bool Value)
{
    if (Value == FOn)
        return;
    FOn = Value;
    update();
    QAccessible::State Changed;
    Changed.checked = true;
    QAccessibleStateChangeEvent Event(this, Changed);
    QAccessible::updateAccessibility(&Event);
}

// As QPushButton paints, with the style's checked state while on.
void TSwitchButton::paintEvent(QPaintEvent*)
{
    QStylePainter Painter(this);
    QStyleOptionButton Option;
    initStyleOption(&Option);
    if (FOn)
        Option.state |= QStyle::State_On;
    Painter.drawControl(QStyle::CE_PushButton, Option);
}
