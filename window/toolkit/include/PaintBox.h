// The paint box: a control its owner paints, with the mouse, keys and focus reported.
#pragma once

#include <QWidget>

#include "AccessibleValue.h"
#include "Canvas.h"

// A control without a background of its own that its owner paints. Mouse positions are client
// coordinates. After a left-button press the moves and the release reach the box until that button is
// released, also outside its bounds; with other buttons only while the pointer is over it. A double click
// arrives as a second MouseDown. A box given a focus policy shows a focus frame while it has the focus and
// reports the keys pressed then; given a value, assistive technology sees it as a slider.
// Qt's events behind its signals: Paint is paintEvent (with a canvas in screen pixels); MouseDown is
// mousePressEvent and mouseDoubleClickEvent; MouseMove is mouseMoveEvent (tracked without a button too); MouseUp
// is mouseReleaseEvent; KeyDown is keyPressEvent, passed on to the window unless Used; Enter and Exit are
// focusInEvent and focusOutEvent. Unlike a QWidget: a left-button press captures the mouse until its release
// only (Qt grabs it for any button), and a double click is a second press rather than an event of its own.
class TPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit TPaintBox(QWidget* Parent = nullptr);

    void SetAccessibleValue(TAccessibleValue Value) { FAccessibleValue = std::move(Value); }
    const TAccessibleValue& AccessibleValue() const { return FAccessibleValue; }
    // Tells assistive technology that the value changed.
    void ValueChanged();

signals:
    // The canvas pen starts in the window-text colour.
    void Paint(TPaintBox* Sender, TCanvas& Canvas);
    void MouseDown(TPaintBox* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseMove(TPaintBox* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseUp(TPaintBox* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // Key is a Qt::Key; the box has the focus. Keys that the box does not use go on to the window.
    void KeyDown(TPaintBox* Sender, int Key, Qt::KeyboardModifiers Shift, bool& Used);
    void Enter(TPaintBox* Sender);  // the box took the focus
    void Exit(TPaintBox* Sender);   // and lost it

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    bool Reaches(const QMouseEvent* Event) const;

    bool Captured = false;  // a left-button press is held
    TAccessibleValue FAccessibleValue;
};
