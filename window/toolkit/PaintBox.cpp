// The paint box: a control its owner paints, with the mouse, keys and focus reported.
#include "PaintBox.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "Accessibility.h"

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent)
{
    UseToolkitAccessibility();
    // Tracking lets MouseMove fire while no button is held.
    setMouseTracking(true);
}

void TPaintBox::ValueChanged()
{
    // With no Current getter set, the reported value is 0.0.
    QAccessibleValueChangeEvent Event(this, FAccessibleValue.Current ? FAccessibleValue.Current() : 0.0);
    QAccessible::updateAccessibility(&Event);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    {
        // Saving and restoring keeps the owner's pen, brush and transform changes away from the
        // focus frame drawn next.
        Painter.save();
        TCanvas Canvas(Painter, size());
        Canvas.SetPenColor(palette().color(QPalette::WindowText));
        emit Paint(this, Canvas);
        Painter.restore();
    }
    // The focus frame is drawn after the owner's picture, so it lies on top of it.
    if (hasFocus()) {
        QStyleOptionFocusRect Frame;
        Frame.initFrom(this);
        Frame.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Frame, &Painter, this);
    }
}

void TPaintBox::keyPressEvent(QKeyEvent* Event)
{
    bool Used = false;
    // Used starts false, and a handler sets it to consume the key. Otherwise
    // QWidget::keyPressEvent ignores the key so it propagates to the parent.
    emit KeyDown(this, Event->key(), Event->modifiers(), Used);
    if (Used)
        Event->accept();
    else
        QWidget::keyPressEvent(Event);
}

void TPaintBox::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    // A repaint is needed so that paintEvent adds the focus frame, or drops it on focus out.
    update();
    emit Enter(this);
}

void TPaintBox::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    update();
    emit Exit(this);
}

bool TPaintBox::Reaches(const QMouseEvent* Event) const
{
    // While a left press is held, any position counts, even outside the box; otherwise only points
    // inside rect() reach the owner.
    return Captured || rect().contains(Event->position().toPoint());
}

void TPaintBox::mousePressEvent(QMouseEvent* Event)
{
    // Only the left button captures, so a move outside the box during a right-button drag is
    // filtered out by Reaches.
    if (Event->button() == Qt::LeftButton)
        Captured = true;
    const QPoint At = Event->position().toPoint();
    emit MouseDown(this, Event->button(), Event->modifiers(), At.x(), At.y());
    Event->accept();
}

void TPaintBox::mouseMoveEvent(QMouseEvent* Event)
{
    if (Reaches(Event)) {
        const QPoint At = Event->position().toPoint();
        emit MouseMove(this, Event->modifiers(), At.x(), At.y());
    }
    Event->accept();
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* Event)
{
    // Reaches is taken before Captured is cleared, so a left release outside the box still sends
    // MouseUp to end the drag.
    const bool Reached = Reaches(Event);
    if (Event->button() == Qt::LeftButton)
        Captured = false;
    if (Reached) {
        const QPoint At = Event->position().toPoint();
        emit MouseUp(this, Event->button(), Event->modifiers(), At.x(), At.y());
    }
    Event->accept();
}

// A double click repeats the press path, including setting Captured for the left button.
void TPaintBox::mouseDoubleClickEvent(QMouseEvent* Event) { mousePressEvent(Event); }
