// The drop-down list's opening event and item tool tips: what a handler puts in the list as it opens is what opens.
#include <QAbstractItemView>
#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Toolkit.h"

namespace {

struct TOpeningCase {
    const char* Name;
    Qt::Key Key;  // Qt::Key_unknown: a mouse click
    Qt::KeyboardModifiers Modifiers;
};

// Case names instead of raw bytes in test output.
void PrintTo(const TOpeningCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ComboDropDownTest : public testing::TestWithParam<TOpeningCase> {};

TEST_P(ComboDropDownTest, FiresBeforeTheListOpensWhichShowsWhatTheHandlerPutIn)
{
    TComboBox Box;
    Box.AddItem("old");
    Box.SetItemIndex(0);
    Box.show();
    QSignalSpy Select(&Box, &TComboBox::Select);
    int Items = -1;
    bool VisibleAtEvent = true;
    QObject::connect(&Box, &TComboBox::DropDown, [&](TComboBox* Sender) {
        VisibleAtEvent = Box.view()->isVisible();
        Sender->Clear();
        Sender->AddItem("new 1");
        Sender->AddItem("new 2");
        Items = Sender->count();
    });
    if (GetParam().Key == Qt::Key_unknown)
        QTest::mouseClick(&Box, Qt::LeftButton);
    else
        QTest::keyClick(&Box, GetParam().Key, GetParam().Modifiers);
    EXPECT_EQ(Items, 2);
    EXPECT_FALSE(VisibleAtEvent);
    EXPECT_TRUE(Box.view()->isVisible());
    EXPECT_EQ(Box.view()->model()->rowCount(), 2);
    EXPECT_EQ(Select.count(), 0);
    Box.hidePopup();
}

INSTANTIATE_TEST_SUITE_P(Ways, ComboDropDownTest,
                         testing::Values(TOpeningCase{"Mouse", Qt::Key_unknown, Qt::NoModifier},
                                         TOpeningCase{"F4", Qt::Key_F4, Qt::NoModifier},
                                         TOpeningCase{"AltDown", Qt::Key_Down, Qt::AltModifier}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A long list (the 132 notes) opens as a list of Qt's usual length around the selected item, in any style: never
// the screen's whole height, as a style that opens lists as menus would have it.
TEST(ComboOpenListTest, ShowsAtMostItsVisibleItemsAroundTheSelectedOne)
{
    const QString Before = QApplication::style()->name();
    for (const char* Style : {"fusion", "windows"}) {
        QApplication::setStyle(Style);
        TComboBox Box;
        for (int Index = 0; Index < 132; ++Index)
            Box.AddItem(QString::number(Index));
        Box.SetItemIndex(120);
        Box.show();
        Box.showPopup();
        QAbstractItemView* List = Box.view();
        ASSERT_TRUE(List->isVisible()) << Style;
        const int Row = List->sizeHintForRow(0);
        EXPECT_LE(List->window()->height(), Box.maxVisibleItems() * Row + 2 * Row) << Style;
        EXPECT_LT(List->window()->height(), Box.screen()->availableGeometry().height() / 2) << Style;
        EXPECT_TRUE(List->viewport()->rect().intersects(List->visualRect(List->model()->index(120, 0)))) << Style;
        Box.hidePopup();
    }
    QApplication::setStyle(Before);
}

TEST(ComboItemHintTest, IsTheToolTipOfItsEntryInTheOpenList)
{
    TComboBox Box;
    Box.AddItem("default");
    Box.AddItem("null");
    Box.SetItemHint(0, "The desktop's output");
    EXPECT_EQ(Box.ItemHint(0), "The desktop's output");
    EXPECT_EQ(Box.ItemHint(1), "");
    EXPECT_EQ(Box.view()->model()->index(0, 0).data(Qt::ToolTipRole).toString(), "The desktop's output");
}

}  // namespace
