// The window at home on the desktop: Enter on buttons, the icon, the border boxes, and closes that come from
// signals or the session's end.
#include <csignal>

#include <QAbstractItemView>
#include <QIcon>
#include <QKeyEvent>
#include <QStyleOptionSlider>
#include <QTimer>

#include "CloseRequests.h"
#include "MainFormFixture.h"
#include "ProfileFile.h"
#include "Random.h"
#include "VarnelFormSetup.h"

namespace {

// ---- Enter and Return on buttons ----

struct TEnterCase {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
};

// Each test presses the parameter's key with its modifiers on the given control, so the same test
// runs for Return and for keypad Enter, which arrives with the keypad modifier.
class EnterTest : public MainFormFixture, public testing::WithParamInterface<TEnterCase> {
protected:
    void Press(QWidget* Control) const { QTest::keyClick(Control, GetParam().Key, GetParam().Modifiers); }
};

// The two presses on the focused button must first start and then stop the engine, so Enter
// toggles Power just as a click does.
TEST_P(EnterTest, ClicksTheFocusedPowerButton)
{
    UseDevices({StereoDevice()});
    Open();
    Button("PowerButton")->setFocus();
    Press(Button("PowerButton"));
    EXPECT_TRUE(Engine().Active());
    Press(Button("PowerButton"));
    EXPECT_FALSE(Engine().Active());
}

TEST_P(EnterTest, ClicksTheFocusedRandomButton)
{
    Open();
    // The seed is set, the expected draw is taken, and the seed is set back to the same value. The
    // button's own draw then repeats that number, and the frequency track must land on exactly
    // that position. Without the second assignment, the button would get the next number in the
    // sequence.
    RandomSeed = 12345;
    const int Expected = static_cast<int>(RandomInt(9904));
    RandomSeed = 12345;
    Button("ButtonRandom")->setFocus();
    Press(Button("ButtonRandom"));
    EXPECT_EQ(Track("TrackFrequency")->Position(), Expected);
}

TEST_P(EnterTest, ClicksTheFocusedDefaultButtonOfTheSetupDialog)
{
    UseDevices({StereoDevice()});
    WriteIni("[Setup]\nmodes=16/48 m\nlatency=200\n");
    Open();
    bool Ran = false;
    // The check is queued before the click because the click on ButtonSetup is expected to return
    // only once the dialog has closed. The zero-delay timer runs while the dialog is up, tests it
    // and closes it. Ran shows afterwards that the check really ran.
    QTimer::singleShot(0, Form.get(), [&] {
        auto* Dialog = Form->findChild<TSetupForm*>();
        ASSERT_NE(Dialog, nullptr);
        auto* Default = Dialog->findChild<QPushButton*>("ButtonDefault");
        Default->setFocus();
        Press(Default);
        // The settings file held a different mode list and latency 200. Only the Default button
        // can have produced this list and latency 50.
        EXPECT_EQ(Dialog->EditFormats()->Text(), "24/96; 16/48; 16/44.1; 16/48 m");
        EXPECT_EQ(Dialog->TrackLatency()->Position(), 50);
        Ran = true;
        Dialog->close();
    });
    QTest::mouseClick(Button("ButtonSetup"), Qt::LeftButton);
    EXPECT_TRUE(Ran);
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterTest,
                         testing::Values(TEnterCase{"Return", Qt::Key_Return, Qt::NoModifier},
                                         TEnterCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

class EnterLimitsTest : public MainFormFixture {};

// The first event is a bare key press with no release, and it starts the engine. The second press
// is marked as an auto-repeat by the last constructor argument. The engine staying active shows
// that the repeat did not click Power again, which would have stopped it.
TEST_F(EnterLimitsTest, AHeldKeyClicksOnce)
{
    UseDevices({StereoDevice()});
    Open();
    QPushButton* Power = Button("PowerButton");
    Power->setFocus();
    QTest::keyPress(Power, Qt::Key_Return);
    ASSERT_TRUE(Engine().Active());
    QKeyEvent Repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(Power, &Repeat);
    EXPECT_TRUE(Engine().Active());
}

// Return in the frequency edit, and Ctrl+Return on the focused Power button, both reach the
// window. The engine staying off shows that neither of them clicked Power.
TEST_F(EnterLimitsTest, ReturnInAnEditBoxOrWithAModifierClicksNothing)
{
    UseDevices({StereoDevice()});
    Open();
    Edit("EditFrequency")->setFocus();
    QTest::keyClick(Edit("EditFrequency"), Qt::Key_Return);
    Button("PowerButton")->setFocus();
    QTest::keyClick(Button("PowerButton"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(Engine().Active());
}

// ---- icon and border ----

class DesktopLookTest : public MainFormFixture {};

TEST_F(DesktopLookTest, WindowsCarryTheIconInEverySizeAndNameTheDesktopEntry)
{
    // The application icon must offer exactly the four sizes 48, 64, 128 and 256. The desktop file
    // name must equal ApplicationId, and the opened form must carry the same sizes.
    UseApplicationIcon();
    const QList<QSize> Sizes = QApplication::windowIcon().availableSizes();
    EXPECT_EQ(Sizes, (QList<QSize>{{48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    EXPECT_EQ(QGuiApplication::desktopFileName(), ApplicationId);
    Open();
    EXPECT_EQ(Form->windowIcon().availableSizes(), Sizes);
}

TEST_F(DesktopLookTest, MainBorderHasSystemMenuMinimizeAndCloseButNoMaximize)
{
    Open();
    const Qt::WindowFlags Flags = Form->windowFlags();
    EXPECT_TRUE(Flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(Flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(Flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(Flags & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(Form->minimumSize(), Form->maximumSize());
}

// ---- design details the toolkit keeps ----

// The thumb as the track bar's style lays it out.
QRect ThumbRect(const TTrackBar* Bar)
{
    // The option is filled with the bar's own orientation, range, position and tick position. The
    // style then places the handle where it would draw it, rather than at a default position.
    QStyleOptionSlider Option;
    Option.initFrom(Bar);
    Option.orientation = Bar->orientation();
    Option.minimum = Bar->Min();
    Option.maximum = Bar->Max();
    Option.sliderPosition = Bar->Position();
    Option.tickPosition = Bar->tickPosition();
    return Bar->style()->subControlRect(QStyle::CC_Slider, &Option, QStyle::SC_SliderHandle, Bar);
}

struct TThumbCase {
    const char* Name;
    bool InSetupDialog;
    int Length;  // across the track
    int Width;   // along it
};

class ThumbLengthTest : public MainFormFixture, public testing::WithParamInterface<TThumbCase> {
protected:
    void ExpectThumb(const TTrackBar* Bar) const
    {
        // Length runs across the track and Width along it. A horizontal bar with Length 24 and
        // Width 13 therefore expects a 13×24 size, and a vertical bar swaps the two.
        const QSize Expected = Bar->orientation() == Qt::Horizontal ? QSize(GetParam().Width, GetParam().Length)
                                                                    : QSize(GetParam().Length, GetParam().Width);
        EXPECT_EQ(Bar->ThumbLength(), GetParam().Length);
        EXPECT_EQ(ThumbRect(Bar).size(), Expected);
        // The thumb must also lie wholly inside the bar's own rectangle.
        EXPECT_TRUE(Bar->rect().contains(ThumbRect(Bar)));
    }
};

TEST_P(ThumbLengthTest, ThumbIsAsLongAsTheDesignSaysAndAboutHalfAsWide)
{
    // Setup-dialog tracks are looked up in a freshly built TSetupForm. Main-window tracks are
    // looked up in the opened form.
    if (GetParam().InSetupDialog) {
        const TSetupForm Dialog;
        ExpectThumb(Dialog.findChild<TTrackBar*>(GetParam().Name));
        return;
    }
    Open();
    ExpectThumb(Track(GetParam().Name));
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, ThumbLengthTest,
    testing::Values(TThumbCase{"TrackFrequency", false, 24, 13}, TThumbCase{"TrackLevel0", false, 22, 11},
                    TThumbCase{"TrackLevel1", false, 22, 11}, TThumbCase{"TrackPhaseDif", false, 20, 11},
                    TThumbCase{"TrackLatency", true, 16, 9}, TThumbCase{"TrackPrebuffer", true, 16, 9}),
    [](const auto& Info) { return std::string(Info.param.Name); });

class ItemHeightTest : public MainFormFixture, public testing::WithParamInterface<const char*> {};

TEST_P(ItemHeightTest, OpenListItemsAreThirteenPixelsHigh)
{
    // Two devices are added so the list has a second row whose laid-out height can be measured.
    // The assertion stops the test if either list has fewer rows.
    UseDevices({StereoDevice("One"), StereoDevice("Two")});
    Open();
    TComboBox* Box = Combo(GetParam());
    ASSERT_GE(Box->count(), 2);
    Box->showPopup();
    // Both the row size hint and the real rectangle of row 1 must be 13 pixels high.
    EXPECT_EQ(Box->view()->sizeHintForRow(0), 13);
    EXPECT_EQ(Box->view()->visualRect(Box->model()->index(1, 0)).height(), 13);
    Box->hidePopup();
}

INSTANTIATE_TEST_SUITE_P(Lists, ItemHeightTest, testing::Values("DevicesBox", "TonesBox"),
                         [](const auto& Info) { return std::string(Info.param); });

// ---- closes that do not come from the close box ----

class CloseRequestTest : public MainFormFixture {
protected:
    // This reads the settings file after the close. The typed frequency 440 and a latency of 50
    // must both be stored there.
    void ChangeAndExpectSaved() const
    {
        const TProfileFile Saved(IniPath());
        EXPECT_EQ(Saved.ReadString("Settings", "freq"), "440");
        EXPECT_EQ(Saved.ReadString("Setup", "latency"), "50");
    }
};

TEST_F(CloseRequestTest, ASignalOnlyWakesTheWindowThreadWhichThenClosesAndSaves)
{
    Open();
    Type(Edit("EditFrequency"), "440");
    {
        // Requests is scoped to this block. While it lives, SIGTERM must not close the form inside
        // the handler. qWaitFor runs events for up to 5000 ms until the form hides. Once the block
        // ends, the loop below checks that SIGTERM, SIGINT and SIGHUP are back at their default
        // handlers.
        const TCloseRequests Requests(*Form);
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(Form->isVisible());  // nothing closes inside the handler
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->isVisible(); }, 5000));
    }
    // After the close, the form holds no engine.
    EXPECT_EQ(Form->CurrentEngine(), nullptr);
    ChangeAndExpectSaved();
    for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Passing null as the new action only reads the current one into Action.
        struct sigaction Action {};
        ::sigaction(Signal, nullptr, &Action);
        EXPECT_EQ(Action.sa_handler, SIG_DFL) << "handler left behind for " << Signal;
    }
}

// The session manager's last word reaches the application as a quit.
TEST_F(CloseRequestTest, QuittingTheApplicationClosesTheWindowWhichSaves)
{
    Open();
    Type(Edit("EditFrequency"), "440");
    // Requests must live through exec. The quit is queued with a zero timer, so it runs only once
    // exec's loop is turning. Exec returns after the quit, and by then the form must be hidden and
    // the settings saved.
    const TCloseRequests Requests(*Form);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->CurrentEngine(), nullptr);
    ChangeAndExpectSaved();
}

}  // namespace
