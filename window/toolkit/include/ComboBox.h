// The drop-down list: a list without typing whose selection belongs to the code.
#pragma once

#include <QComboBox>
#include <QString>

// Drop-down list without typing. Select fires only when the user picks an item; code that sets the item
// index reports nothing. Adding items never selects one. DropDown fires as the list is about to open, by mouse
// or keyboard; items changed then are the ones it shows. The open list shows at most maxVisibleItems (Qt's own
// limit, 10) around the selected item and scrolls for the rest, in every style. Hint fires as the box's tool tip is
// about to show; a tool tip set then is the one shown.
// Qt's signals behind it: Select is QComboBox::activated (the user's pick, never currentIndexChanged, which code
// would fire too); DropDown is showPopup, which has no signal in Qt; Hint is the ToolTip event. Unlike a QComboBox:
// the first item added to an empty list is not selected, nothing can be typed, SetItemHeight sizes every item of the
// open list, and no style opens the list as a menu.
class TComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ ItemHeight WRITE SetItemHeight)

public:
    explicit TComboBox(QWidget* Parent = nullptr);

    // Height of each item of the open list, in pixels; 0 leaves it to the style.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int Index);  // an index outside the items selects none (-1)
    void AddItem(const QString& Text);
    void Clear() { clear(); }
    // The tool tip of an item in the open list; empty: none.
    QString ItemHint(int Index) const { return itemData(Index, Qt::ToolTipRole).toString(); }
    void SetItemHint(int Index, const QString& Hint) { setItemData(Index, Hint, Qt::ToolTipRole); }

    void showPopup() override;

signals:
    void Select(TComboBox* Sender);
    void DropDown(TComboBox* Sender);
    void Hint(TComboBox* Sender);

protected:
    bool event(QEvent* Event) override;

private:
    int FItemHeight = 0;
};
