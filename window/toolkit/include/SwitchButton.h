// The push button that switches something on and off.
#pragma once

#include <QPushButton>

// Push button that switches something on and off. It looks like any push button; assistive technology hears it
// as a toggle, checked while On.
// Qt's signals behind it: QAbstractButton::clicked, used as it is. Unlike a checkable QPushButton: On never draws
// the button pressed, and only assistive technology hears the state (a toggle, with toggle and press actions).
class TSwitchButton : public QPushButton {
    Q_OBJECT

public:
    explicit TSwitchButton(QWidget* Parent = nullptr);

    bool On() const { return FOn; }
    void SetOn(bool Value);

private:
    bool FOn = false;
};
