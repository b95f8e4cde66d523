// The label, sized to its text, transparent or filled, taking the mouse events over it.
#include "Label.h"

#include <QMouseEvent>

TLabel::TLabel(QWidget* Parent) : QLabel(Parent)
{
    // Button is the role an opaque label fills with, because SetTransparent(false) turns
    // autoFillBackground on and that fill uses this role.
    setBackgroundRole(QPalette::Button);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString& Value)
{
    setText(Value);
    // Refits the label to the new text, but only when auto-size is on, since AdjustBounds returns
    // early otherwise.
    AdjustBounds();
}

void TLabel::SetTransparent(bool Value) { setAutoFillBackground(!Value); }

void TLabel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    const QSize Size = sizeHint();
    // A right-aligned label keeps its right edge. For example, with x 100 and width 50, right() is
    // 149; a new width of 30 gives NewLeft 149 + 1 - 30 = 120, so the right edge stays at 149.
    const int NewLeft = alignment() & Qt::AlignRight ? geometry().right() + 1 - Size.width() : x();
    setGeometry(NewLeft, y(), Size.width(), Size.height());
}

// Accepting the press keeps it from propagating to the parent window.
void TLabel::mousePressEvent(QMouseEvent* Event) { Event->accept(); }

void TLabel::mouseReleaseEvent(QMouseEvent* Event) { Event->accept(); }

void TLabel::mouseDoubleClickEvent(QMouseEvent* Event) { Event->accept(); }

void TLabel::mouseMoveEvent(QMouseEvent* Event) { Event->accept(); }

void AutoSizeLabels(QWidget* Form)
{
    // Only direct children are visited, so labels inside nested containers keep their size.
    for (QObject* Child : Form->children())
        if (auto* Label = qobject_cast<TLabel*>(Child))
            Label->AdjustBounds();
}
