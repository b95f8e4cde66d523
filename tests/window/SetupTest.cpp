// The setup dialog: its layout, the opening from the main window, Default, and what a closing applies.
#include <functional>
#include <ostream>

#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

#include "MainFormFixture.h"
#include "VarnelFormSetup.h"

namespace {

// Named so that a failing comparison says what it compares; the tracks give whole milliseconds.
constexpr double SecondsTolerance = 1e-12;

// The list the Default button writes into the dialog and that a closing then puts in force, in
// order of preference; its text reads "24/96; 16/48; 16/44.1; 16/48 m", so the last entry is the
// only mono one.
const TPCMFormats DefaultModes{{24, 96000, 2}, {16, 48000, 2}, {16, 44100, 2}, {16, 48000, 1}};

// Failures name the case of a table rather than dumping its bytes.
template <class TCase>
requires requires(const TCase& Case) { Case.Name; }
// Googletest finds PrintTo by argument-dependent lookup when it prints a parameter; the constraint
// lets this one template serve every case struct here that has a Name member.
void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

// ---- centring ----

struct TCentreCase {
    const char* Name;
    // OwnerStart and OwnerSize are the main window's edge and outer extent along one axis,
    // OuterSize the dialog's extent, and Start the edge the dialog must get.
    int OwnerStart;
    int OwnerSize;
    int OuterSize;
    int Start;
};

class CentredOverTest : public testing::TestWithParam<TCentreCase> {};

TEST_P(CentredOverTest, HalvesTheDifferenceTowardZero)
{
    const TCentreCase& Case = GetParam();
    EXPECT_EQ(CentredOver(Case.OwnerStart, Case.OwnerSize, Case.OuterSize), Case.Start);
}

// Each expected edge is OwnerStart plus (OwnerSize - OuterSize) / 2 in integer division: Narrower
// gives 100 + 301 / 2 = 250, FivePixelsWider 100 + (-5) / 2 = 98 rather than 97, OddDifference 0 +
// 3 / 2 = 1, and OwnerOffScreenLeft -300 + 150 = -150, so a negative start is kept as it is.
INSTANTIATE_TEST_SUITE_P(Cases, CentredOverTest,
                         testing::Values(TCentreCase{"Narrower", 100, 646, 345, 250},
                                         TCentreCase{"FivePixelsWider", 100, 646, 651, 98},
                                         TCentreCase{"OddDifference", 0, 10, 7, 1},
                                         TCentreCase{"SameSize", -20, 345, 345, -20},
                                         TCentreCase{"OwnerOffScreenLeft", -300, 646, 345, -150}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- the dialog on its own ----

class SetupFormTest : public testing::Test {
protected:
    template <class T>
    T* Find(const char* Name) const
    {
        return FindNamed<T>(Dialog, Name);
    }

    // Googletest builds a fresh fixture for each test, so every test sees the dialog as its
    // constructor leaves it; no test here shows it.
    TSetupForm Dialog;
};

TEST_F(SetupFormTest, ControlsSitWhereTheFormPutsThem)
{
    struct TPlaced {
        const char* Name;
        QPoint At;
    };
    // Positions are pos(), so each is relative to the control's parent widget.
    const TPlaced Controls[] = {{"LabelDescFormats", {8, 8}},   {"EditFormats", {8, 24}},
                                {"LabelDescLatency", {24, 52}}, {"LabelDescPrebuffer", {144, 52}},
                                {"TrackLatency", {16, 68}},     {"TrackPrebuffer", {136, 68}},
                                {"ButtonDefault", {264, 64}}};
    // The centring test further down relies on the same 339 and 113.
    EXPECT_EQ(Dialog.size(), QSize(339, 113));
    EXPECT_EQ(Dialog.Caption(), "Setup Varnel");
    for (const TPlaced& Control : Controls)
        EXPECT_EQ(Find<QWidget>(Control.Name)->pos(), Control.At) << Control.Name;
    EXPECT_EQ(Find<QWidget>("EditFormats")->width(), 321);
    EXPECT_EQ(Find<QWidget>("TrackLatency")->size(), QSize(105, 37));
    EXPECT_EQ(Find<QWidget>("TrackPrebuffer")->size(), QSize(113, 37));
    EXPECT_EQ(Find<QWidget>("ButtonDefault")->size(), QSize(65, 25));
    EXPECT_EQ(Find<QPushButton>("ButtonDefault")->text(), "Default");
    EXPECT_EQ(Find<TLabel>("LabelDescFormats")->Caption(), "Modes (in order of preference)");
    EXPECT_EQ(Find<TLabel>("LabelDescPrebuffer")->Caption(), "Pre-buffer");
}

TEST_F(SetupFormTest, ValueLabelsAreRightAlignedUnderTheirTracksRightEdge)
{
    for (const char* Name : {"LabelLatency", "LabelPrebuffer"})
        EXPECT_TRUE(Find<TLabel>(Name)->alignment() & Qt::AlignRight) << Name;
    // Each ends where its track ends.
    EXPECT_EQ(Find<TLabel>("LabelLatency")->geometry().right(), 96 + 25 - 1);
    // QRect::right() is left + width - 1: 248 is TrackPrebuffer's last column, 136 + 113 - 1, just
    // as the 120 above is TrackLatency's, 16 + 105 - 1.
    EXPECT_EQ(Find<TLabel>("LabelPrebuffer")->geometry().right(), 224 + 25 - 1);
    // The left edge is taken while the label shows "500 ms", so the longer "2000 ms" must move it
    // left while the right edge stays at 248.
    const int PrebufferLeft = Find<TLabel>("LabelPrebuffer")->x();
    Find<TTrackBar>("TrackPrebuffer")->SetPosition(2000);  // a longer text grows to the left
    EXPECT_LT(Find<TLabel>("LabelPrebuffer")->x(), PrebufferLeft);
    EXPECT_EQ(Find<TLabel>("LabelPrebuffer")->geometry().right(), 224 + 25 - 1);
}

TEST_F(SetupFormTest, DialogBorderHasACloseBoxOnly)
{
    const Qt::WindowFlags Flags = Dialog.windowFlags();
    EXPECT_TRUE(Flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(Flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Flags & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(Dialog.minimumSize(), Dialog.maximumSize());
}

TEST_F(SetupFormTest, TracksSpanTheEngineRangesInTheirSteps)
{
    struct TTrackCase {
        const char* Name;
        int Min, Max, Page, Frequency;
    };
    // Latency runs 50 to 250 ms in steps of 50 and pre-buffer 500 to 2000 ms in steps of 250, page
    // and tick spacing alike; a new track sits at its minimum.
    for (const TTrackCase& Case :
         {TTrackCase{"TrackLatency", 50, 250, 50, 50}, TTrackCase{"TrackPrebuffer", 500, 2000, 250, 250}}) {
        const TTrackBar* Track = Find<TTrackBar>(Case.Name);
        EXPECT_EQ(Track->Min(), Case.Min) << Case.Name;
        EXPECT_EQ(Track->Max(), Case.Max) << Case.Name;
        EXPECT_EQ(Track->PageSize(), Case.Page) << Case.Name;
        EXPECT_EQ(Track->Frequency(), Case.Frequency) << Case.Name;
        EXPECT_EQ(Track->Position(), Case.Min) << Case.Name;
        EXPECT_EQ(Track->tickPosition(), QSlider::TicksBothSides) << Case.Name;
    }
}

TEST_F(SetupFormTest, CreationLabelsTheTracksAndEachChangeRelabels)
{
    EXPECT_EQ(Find<TLabel>("LabelLatency")->Caption(), "50 ms");
    EXPECT_EQ(Find<TLabel>("LabelPrebuffer")->Caption(), "500 ms");
    // PageDown moves latency one page of 50, from 50 to 100 ms, and End takes pre-buffer to its
    // maximum of 2000 ms; each label must follow its key with no other call in between.
    QTest::keyClick(Find<TTrackBar>("TrackLatency"), Qt::Key_PageDown);
    QTest::keyClick(Find<TTrackBar>("TrackPrebuffer"), Qt::Key_End);
    EXPECT_EQ(Find<TLabel>("LabelLatency")->Caption(), "100 ms");
    EXPECT_EQ(Find<TLabel>("LabelPrebuffer")->Caption(), "2000 ms");
}

TEST_F(SetupFormTest, TabOrderRunsFromTheModesToDefault)
{
    const std::vector<std::string> Expected{"EditFormats", "TrackLatency", "TrackPrebuffer", "ButtonDefault"};
    std::vector<std::string> Chain;
    // The walk starts after the dialog and stops when the focus chain comes back round to it; only
    // widgets taking Tab focus are kept, so the labels drop out.
    for (QWidget* W = Dialog.nextInFocusChain(); W != &Dialog; W = W->nextInFocusChain())
        if (W->focusPolicy() & Qt::TabFocus)
            Chain.push_back(W->objectName().toStdString());
    EXPECT_EQ(Chain, Expected);
}

// ---- opened from the main window ----

// The window system's close box.
void CloseBox(TSetupForm& Shown)
{
    QCloseEvent Close;
    // The close event goes to the native window handle, as the window system delivers it, rather
    // than through QWidget::close(); the handle exists because each use here comes while Setup
    // holds the dialog open.
    QCoreApplication::sendEvent(Shown.windowHandle(), &Close);
}

// Escape typed into the mode list.
void Escape(TSetupForm& Shown) { QTest::keyClick(Shown.findChild<TEditBox*>("EditFormats"), Qt::Key_Escape); }

class SetupTest : public MainFormFixture {
protected:
    // The first TSetupForm among the main window's children, null until a click on Setup has
    // created one.
    TSetupForm* Dialog() const { return Form->findChild<TSetupForm*>(); }
    TTrackBar* DialogTrack(const char* Name) const { return Dialog()->findChild<TTrackBar*>(Name); }
    TEditBox* DialogEdit() const { return Dialog()->findChild<TEditBox*>("EditFormats"); }
    QString DialogLabel(const char* Name) const { return Dialog()->findChild<TLabel*>(Name)->Caption(); }

    // Clicks "Setup..."; While runs once the dialog is open and must close it, as a user would.
    void Setup(const std::function<void(TSetupForm&)>& While)
    {
        // The click opens the dialog modally and returns only after it closes, so the zero timer
        // queued here fires inside that modal loop; Ran, checked right after the click, proves it
        // did.
        bool Ran = false;
        // When Setup returns, Guard is destroyed and Qt discards a call still queued for it, so
        // the lambda, which holds Ran and While by reference, cannot run later in another test.
        QObject Guard;  // drops the pending call should the dialog never open
        QTimer::singleShot(0, &Guard, [&] {
            TSetupForm* Shown = Dialog();
            ASSERT_NE(Shown, nullptr);
            Ran = true;
            EXPECT_TRUE(Shown->isVisible());
            EXPECT_TRUE(Shown->isModal());
            While(*Shown);
            // Hiding the dialog ends its modal loop, so a While that forgets to close it fails
            // this test instead of leaving the click waiting.
            if (Shown->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                Shown->hide();
            }
        });
        QTest::mouseClick(Button("ButtonSetup"), Qt::LeftButton);
        EXPECT_TRUE(Ran) << "the dialog did not open";
        // The dialog outlives its closing: it stays a hidden child of the main window for the next
        // click.
        EXPECT_FALSE(Dialog()->isVisible());
    }

    // German uses a comma as its decimal separator; QLocale::setDefault changes the locale that
    // default-constructed QLocale objects take from here on.
    void UseCommaLocale() const { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
};

TEST_F(SetupTest, DialogIsCreatedAtTheFirstClickAndKeptForTheNext)
{
    UseDevices({StereoDevice()});
    Open();
    EXPECT_EQ(Dialog(), nullptr);
    // First keeps the dialog of the first opening so the second can compare addresses: the same
    // object, not a new one.
    TSetupForm* First = nullptr;
    Setup([&](TSetupForm& Shown) {
        First = &Shown;
        CloseBox(Shown);
    });
    Setup([&](TSetupForm& Shown) {
        EXPECT_EQ(&Shown, First);
        CloseBox(Shown);
    });
}

TEST_F(SetupTest, OpeningShowsTheModesLatencyAndPreBufferInForce)
{
    UseDevices({StereoDevice()});
    // The settings are written before Open reads them; the modes text must come back exactly as
    // written, mono marker included.
    WriteIni("[Setup]\nmodes=16/44.1; 8/11.025 m\nlatency=100\npre-buffer=1250\n");
    Open();
    Setup([&](TSetupForm& Shown) {
        EXPECT_EQ(DialogEdit()->Text(), "16/44.1; 8/11.025 m");
        EXPECT_EQ(DialogTrack("TrackLatency")->Position(), 100);
        EXPECT_EQ(DialogTrack("TrackPrebuffer")->Position(), 1250);
        EXPECT_EQ(DialogLabel("LabelLatency"), "100 ms");
        EXPECT_EQ(DialogLabel("LabelPrebuffer"), "1250 ms");
        CloseBox(Shown);
    });
}

TEST_F(SetupTest, EveryOpeningRefillsWhatTheLastOneLeftBehind)
{
    UseDevices({StereoDevice()});
    Open();
    Setup([&](TSetupForm& Shown) {
        // 250 ms is the latency maximum; the engine, which counts seconds, must hold 0.25 after
        // this first closing.
        DialogTrack("TrackLatency")->SetPosition(250);
        CloseBox(Shown);
    });
    ASSERT_NEAR(Engine().Latency(), 0.25, SecondsTolerance);
    Setup([&](TSetupForm& Shown) {
        // This opening changes only the modes, so the next one must show both this typed text and
        // the latency from the first.
        Type(DialogEdit(), "16/48");
        CloseBox(Shown);
    });
    Setup([&](TSetupForm& Shown) {
        EXPECT_EQ(DialogEdit()->Text(), "16/48");
        EXPECT_EQ(DialogTrack("TrackLatency")->Position(), 250);
        CloseBox(Shown);
    });
}

struct TDefaultCase {
    const char* Name;
    // Comma selects the German locale; Text is the mode list Default must write with that locale's
    // separator.
    bool Comma;
    const char* Text;
};

class SetupDefaultTest : public SetupTest, public testing::WithParamInterface<TDefaultCase> {};

// The list appears in the user's decimal separator, so that the closing reads all four modes back.
TEST_P(SetupDefaultTest, DefaultFillsTheDialogAndTheClosingAppliesIt)
{
    if (GetParam().Comma)
        UseCommaLocale();
    UseDevices({StereoDevice()});
    // Each setting differs from its default, so every field the test checks shows a change made by
    // Default.
    WriteIni("[Setup]\nmodes=16/48 m\nlatency=200\npre-buffer=1750\n");
    Open();
    Setup([&](TSetupForm& Shown) {
        QTest::mouseClick(Shown.findChild<QPushButton*>("ButtonDefault"), Qt::LeftButton);
        EXPECT_EQ(DialogEdit()->Text().toStdString(), GetParam().Text);
        EXPECT_EQ(DialogTrack("TrackLatency")->Position(), 50);
        EXPECT_EQ(DialogTrack("TrackPrebuffer")->Position(), 500);
        EXPECT_EQ(DialogLabel("LabelLatency"), "50 ms");
        EXPECT_EQ(DialogLabel("LabelPrebuffer"), "500 ms");
        // Nothing is applied while the dialog is open.
        EXPECT_EQ(Form->CurrentFormats(), (TPCMFormats{{16, 48000, 1}}));
        // Engine values are in seconds: 200 ms is 0.2 and 1750 ms is 1.75.
        EXPECT_NEAR(Engine().Latency(), 0.2, SecondsTolerance);
        EXPECT_NEAR(Engine().PreBuffer(), 1.75, SecondsTolerance);
        CloseBox(Shown);
    });
    // Only after the close box do the four modes, 50 ms and 500 ms reach the window and engine;
    // the label then names 16-bit, 48 kHz, stereo rather than the list's first mode, 24/96.
    EXPECT_EQ(Form->CurrentFormats(), DefaultModes);
    EXPECT_NEAR(Engine().Latency(), 0.05, SecondsTolerance);
    EXPECT_NEAR(Engine().PreBuffer(), 0.5, SecondsTolerance);
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), "16-bit, 48 kHz, stereo");
}

// Only 44.1 kHz has a fraction, so it is the one entry whose text differs between the two
// separators.
INSTANTIATE_TEST_SUITE_P(Separators, SetupDefaultTest,
                         testing::Values(TDefaultCase{"Point", false, "24/96; 16/48; 16/44.1; 16/48 m"},
                                         TDefaultCase{"Comma", true, "24/96; 16/48; 16/44,1; 16/48 m"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TClosingCase {
    const char* Name;
    void (*Close)(TSetupForm&);
};

class SetupClosingTest : public SetupTest, public testing::WithParamInterface<TClosingCase> {};

TEST_P(SetupClosingTest, ClosingAppliesTheDialogAndSelectsTheDeviceAgain)
{
    // Two devices, so that choosing the second shows in DeviceID, which starts at 0.
    UseDevices({StereoDevice(), MonoDevice()});
    Open();
    ASSERT_EQ(Engine().DeviceID(), 0u);
    // Moved without a select event: only a new device selection takes it up.
    Combo("DevicesBox")->SetItemIndex(1);
    Setup([&](TSetupForm& Shown) {
        // The typed list puts 16/48 mono first; PageDown takes latency to 100 ms and End
        // pre-buffer to 2000 ms, which reach the engine as 0.1 s and 2.0 s.
        Type(DialogEdit(), "16/48 m; 16/48");
        QTest::keyClick(DialogTrack("TrackLatency"), Qt::Key_PageDown);
        QTest::keyClick(DialogTrack("TrackPrebuffer"), Qt::Key_End);
        GetParam().Close(Shown);
    });
    EXPECT_EQ(Form->CurrentFormats(), (TPCMFormats{{16, 48000, 1}, {16, 48000, 2}}));
    EXPECT_NEAR(Engine().Latency(), 0.1, SecondsTolerance);
    EXPECT_NEAR(Engine().PreBuffer(), 2.0, SecondsTolerance);
    // DeviceID 1 shows the closing selected the device again and took up the combo's silent move;
    // the mode played is the list's first, 16/48 mono.
    EXPECT_EQ(Engine().DeviceID(), 1u);
    EXPECT_EQ(Engine().Mode(), (TPCMFormat{16, 48000, 1}));
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), "16-bit, 48 kHz, mono");
    EXPECT_TRUE(Button("PowerButton")->isEnabled());
}

// All three ways of closing must apply the dialog alike; none of them discards it.
INSTANTIATE_TEST_SUITE_P(Ways, SetupClosingTest,
                         testing::Values(TClosingCase{"CloseBox", &CloseBox}, TClosingCase{"Escape", &Escape},
                                         TClosingCase{"Close", [](TSetupForm& Shown) { Shown.close(); }}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TUnchangedCase {
    const char* Name;
    bool Comma;
    const char* ModeLabel;
};

class SetupUnchangedTest : public SetupTest, public testing::WithParamInterface<TUnchangedCase> {};

TEST_P(SetupUnchangedTest, ClosingWithoutAChangeKeepsEverything)
{
    if (GetParam().Comma)
        UseCommaLocale();
    // A device with a single mode, 16/44.1 stereo, which is one of the four modes the settings
    // list.
    UseDevices({{"Sim 44.1", 0, {{16, 44100, 2}}}});
    WriteIni("[Setup]\nmodes=24/96; 16/44.1; 8/11.025 m; 16/48\nlatency=130\npre-buffer=1750\n");
    Open();
    const TPCMFormats Before = Form->CurrentFormats();
    // The driver's query count is taken after opening, so any increase comes from the dialog's
    // closing.
    const size_t QueriesBefore = Driver->Queries();
    Setup(&CloseBox);
    EXPECT_EQ(Form->CurrentFormats(), Before);
    // Four in either locale: the list survives the trip into the dialog and back without losing an
    // entry.
    EXPECT_EQ(Form->CurrentFormats().size(), 4u);
    EXPECT_NEAR(Engine().Latency(), 0.13, SecondsTolerance);
    EXPECT_NEAR(Engine().PreBuffer(), 1.75, SecondsTolerance);
    EXPECT_GT(Driver->Queries(), QueriesBefore);  // the device was asked for its modes again
    EXPECT_EQ(Label("LabelPCMParams")->Caption().toStdString(), GetParam().ModeLabel);
}

INSTANTIATE_TEST_SUITE_P(Separators, SetupUnchangedTest,
                         testing::Values(TUnchangedCase{"Point", false, "16-bit, 44.1 kHz, stereo"},
                                         TUnchangedCase{"Comma", true, "16-bit, 44,1 kHz, stereo"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Where no chosen mode plays unchanged, a sound server's output takes the first one by converting it: the label says
// so on a line of its own, since the mode alone fills the line up to "Setup...", and no line runs under the button.
TEST_F(SetupTest, AConvertedModeIsToldOnALineOfItsOwnBesideSetup)
{
    // The simulated device plays only 16/48 stereo while the settings ask for 24/44.1; Converts
    // lets it take that mode anyway.
    TSimDevice Server{"Sim server", 0, {{16, 48000, 2}}};
    Server.Converts = true;
    UseDevices({Server});
    WriteIni("[Setup]\nmodes=24/44.1\n");
    Open();
    const TLabel* Mode = Label("LabelPCMParams");
    EXPECT_EQ(Mode->Caption(), "24-bit, 44.1 kHz, stereo\nthe server converts it");
    EXPECT_FALSE(Mode->toolTip().isEmpty());
    // Room runs from the label's left edge to the Setup button's left edge; each line of the
    // caption, measured in the label's own font, must fit in it.
    const int Room = Button("ButtonSetup")->x() - Mode->x();
    for (const QString& Line : Mode->Caption().split(QLatin1Char('\n')))
        EXPECT_LE(Mode->fontMetrics().horizontalAdvance(Line), Room) << Line.toStdString();
}

struct TUnreadableCase {
    const char* Name;
    const char* Text;
};

class SetupUnreadableTest : public SetupTest, public testing::WithParamInterface<TUnreadableCase> {};

TEST_P(SetupUnreadableTest, ATextWithoutAReadableModeEmptiesTheListAndDisablesPower)
{
    // The comma locale is what makes "16/44.1" unreadable in the third case; the first two texts
    // hold no mode in any locale.
    UseCommaLocale();
    UseDevices({StereoDevice()});
    Open();
    ASSERT_TRUE(Button("PowerButton")->isEnabled());
    Setup([&](TSetupForm& Shown) {
        Type(DialogEdit(), GetParam().Text);
        // Escape closes and applies like any other closing, so the unreadable text is put in
        // force.
        Escape(Shown);
    });
    EXPECT_TRUE(Form->CurrentFormats().empty());
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), "Unknown mode.");
    EXPECT_FALSE(Button("PowerButton")->isEnabled());
    EXPECT_EQ(Engine().Mode(), (TPCMFormat{16, 48000, 2}));  // the engine keeps its mode
}

INSTANTIATE_TEST_SUITE_P(Texts, SetupUnreadableTest,
                         testing::Values(TUnreadableCase{"Empty", ""}, TUnreadableCase{"Words", "loud please"},
                                         TUnreadableCase{"PointWhereTheSeparatorIsAComma", "16/44.1"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SetupTest, DialogOpensCentredOverTheMainWindowWhereverItIs)
{
    UseDevices({StereoDevice()});
    Open();
    // Outer sizes: the frames count, also at the first opening, before the dialog was ever framed.
    const auto ExpectCentred = [&](TSetupForm& Shown) {
        // Both positions use outer sizes, so the last check, that the outer widths differ by
        // exactly the client widths' 646 - 339 = 307, shows the dialog's frame is counted at the
        // first opening too.
        EXPECT_EQ(Shown.Left(), CentredOver(Form->Left(), Form->Width(), Shown.Width()));
        EXPECT_EQ(Shown.Top(), CentredOver(Form->Top(), Form->Height(), Shown.Height()));
        EXPECT_EQ(Form->Width() - Shown.Width(), 646 - 339);
    };
    Form->MoveTo(100, 80);
    Setup([&](TSetupForm& Shown) {
        ExpectCentred(Shown);
        // 100 + 307 / 2 = 253 for the left edge at the first opening.
        EXPECT_EQ(Shown.Left(), 100 + (646 - 339) / 2);
        Shown.MoveTo(0, 0);  // the user drags it aside
        CloseBox(Shown);
    });
    // Moving the main window after the dialog was dragged to 0,0 shows each opening centres it
    // again instead of keeping its last place.
    Form->MoveTo(300, 200);
    Setup([&](TSetupForm& Shown) {
        ExpectCentred(Shown);
        // 200 + (312 - 113) / 2 = 200 + 99 = 299, with 312 the main window's client height.
        EXPECT_EQ(Shown.Top(), 200 + (312 - 113) / 2);
        CloseBox(Shown);
    });
}

TEST_F(SetupTest, AClickWhileOutputRunsOnlyCreatesTheDialog)
{
    UseDevices({StereoDevice()});
    WriteIni("[Setup]\nlatency=100\n");
    Open();
    Power();
    ASSERT_TRUE(Engine().Active());
    EXPECT_FALSE(Button("ButtonSetup")->isEnabled());
    const TPCMFormats Before = Form->CurrentFormats();
    const size_t QueriesBefore = Driver->Queries();
    emit Button("ButtonSetup")->clicked();  // a click that reaches the handler all the same
    ASSERT_NE(Dialog(), nullptr);
    // The handler creates the dialog but neither shows nor fills it: its edit is empty and the
    // latency track still at its minimum of 50 despite the setting of 100.
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_EQ(DialogEdit()->Text(), "");
    EXPECT_EQ(DialogTrack("TrackLatency")->Position(), 50);
    EXPECT_EQ(DialogLabel("LabelLatency"), "50 ms");
    EXPECT_EQ(DialogLabel("LabelPrebuffer"), "500 ms");
    EXPECT_TRUE(Engine().Active());
    // Nothing is applied and the driver is not queried, so the running output is left alone.
    EXPECT_EQ(Form->CurrentFormats(), Before);
    EXPECT_NEAR(Engine().Latency(), 0.1, SecondsTolerance);
    EXPECT_EQ(Driver->Queries(), QueriesBefore);
}

}  // namespace
