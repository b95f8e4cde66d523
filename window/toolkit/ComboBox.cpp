// The drop-down list: a list without typing whose selection belongs to the code.
#include "ComboBox.h"

#include <algorithm>

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QProxyStyle>

namespace {

// Gives every item of a list the same height and leaves the painting to the delegate the combo box chose
// for its style (a menu-like one in some).
class TItemHeightDelegate : public QAbstractItemDelegate {
public:
    TItemHeightDelegate(QAbstractItemDelegate* Painter, QObject* Parent)
        : QAbstractItemDelegate(Parent), Wrapped(Painter)
    {
    }

    void SetHeight(int Value) { Height = Value; }  // 0: the painter's own

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        Wrapped->paint(Painter, Option, Index);
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const QSize Natural = Wrapped->sizeHint(Option, Index);
        return Height > 0 ? QSize(Natural.width(), Height) : Natural;
    }

private:
    QAbstractItemDelegate* Wrapped;  // owned by the combo box
    int Height = 0;
};

// The application's style, but an open list is a list, never a menu: a style that opens it as a menu over the box
// (Fusion) ignores maxVisibleItems and gives a long list, such as the 132 notes, the screen's whole height.
class TListStyle : public QProxyStyle {
public:
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override
    {
        if (Hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

}  // namespace

TComboBox::TComboBox(QWidget* Parent) : QComboBox(Parent)
{
    setEditable(false);
    auto* Style = new TListStyle;
    Style->setParent(this);
    setStyle(Style);
    connect(this, &QComboBox::activated, this, [this] { emit Select(this); });
}

void TComboBox::SetItemHeight(int Value)
{
    FItemHeight = std::max(0, Value);
    auto* Sizer = dynamic_cast<TItemHeightDelegate*>(itemDelegate());
    if (!Sizer && FItemHeight > 0) {
        Sizer = new TItemHeightDelegate(itemDelegate(), this);
        setItemDelegate(Sizer);
    }
    if (Sizer)
        Sizer->SetHeight(FItemHeight);
}

void TComboBox::SetItemIndex(int Index) { setCurrentIndex(Index >= 0 && Index < count() ? Index : -1); }

void TComboBox::AddItem(const QString& Text)
{
    // QComboBox selects the first item added to an empty list; the selection is code's business here.
    const int Kept = currentIndex();
    addItem(Text);
    setCurrentIndex(Kept);
}

void TComboBox::showPopup()
{
    emit DropDown(this);
    QComboBox::showPopup();
}

bool TComboBox::event(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip)
        emit Hint(this);
    return QComboBox::event(Event);
}
