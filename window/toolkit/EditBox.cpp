// The edit box: a one-line text field that reports changes and the focus leaving it.
#include "EditBox.h"

#include <QFocusEvent>

TEditBox::TEditBox(QWidget* Parent) : QLineEdit(Parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { emit Change(this); });
}

void TEditBox::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason)
        emit Exit(this);
}
