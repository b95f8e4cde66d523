// The edit box: a one-line text field that reports changes and the focus leaving it.
#pragma once

#include <QLineEdit>
#include <QString>

// Edit box. Change fires on every change of the text, typed or set by code; Exit when the focus moves to
// another control (not when the whole window is deactivated or a context menu opens).
// Qt's signals behind it: Change is QLineEdit::textChanged (so SetText fires it too, unlike textEdited); Exit has
// no Qt signal of its own: it is the focus-out event less the window's deactivation and pop-ups
// (QLineEdit::editingFinished would fire on Return as well).
class TEditBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int tag READ Tag WRITE SetTag)

public:
    explicit TEditBox(QWidget* Parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& Value) { setText(Value); }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }

signals:
    void Change(TEditBox* Sender);
    void Exit(TEditBox* Sender);

protected:
    void focusOutEvent(QFocusEvent* Event) override;

private:
    int FTag = 0;
};
