// The push button that switches something on and off.
#pragma once

#include <QPushButton>

// Push button that switches something on and off: drawn checked while On, as the style draws a checked button
// (pressed in), in its place and size; assistive technology hears it as a toggle, checked while On.
// Qt's signals behind it: QAbstractButton::clicked, used as it is. Unlike a checkable QPushButton: a click does not
// switch it (the code says whether it is on), and assistive technology hears a toggle with toggle and press actions.
class TSwitchButton : public QPushButton {
    Q_OBJECT

public:
    explicit TSwitchButton(QWidget* Parent = nullptr);

    bool On() const { return FOn; }
    void SetOn(bool Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    bool FOn = false;
};
