// The push button that switches something on and off.
#pragma once

#include <QPushButton>

// Push button that switches something on and off. It looks like any push button; assistive technology hears it
// as a toggle, checked while On.
class TSwitchButton : public QPushButton {
    Q_OBJECT

public:
    explicit TSwitchButton(QWidget* Parent = nullptr);

    bool On() const { return FOn; }
    void SetOn(bool Value);

private:
    bool FOn = false;
};
