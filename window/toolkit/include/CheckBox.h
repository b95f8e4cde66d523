// The check box, whose whole rectangle takes the mouse.
#pragma once

#include <QCheckBox>

// Check box. Click fires whenever the checked state changes, by the user or by code, and not when it is set
// to the state it already has. The whole box rectangle reacts to the mouse.
// Qt's signals behind it: Click is QCheckBox::toggled, so SetChecked fires it too (QAbstractButton::clicked fires
// for the user only). Unlike a QCheckBox: the whole rectangle, text and empty room included, takes a click.
class TCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TCheckBox(QWidget* Parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool Value) { setChecked(Value); }

signals:
    void Click(TCheckBox* Sender);

protected:
    bool hitButton(const QPoint& Pos) const override;
};
