// Text over the background art stays readable: the contrast rule, and every label of the window in a light and a
// dark palette, at scale 1 and 1.5.
#include <ostream>
#include <string>

#include <QApplication>
#include <QPalette>

#include "MainFormFixture.h"
#include "TextContrast.h"

namespace {

constexpr double RatioTolerance = 0.005;

// ---- the rule ----

struct TToneCase {
    const char* Name;
    QRgb Back, Text, Window;
    bool Unchanged;
};

void PrintTo(const TToneCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ToneTest : public testing::TestWithParam<TToneCase> {};

TEST_P(ToneTest, ReadableBacksStayOthersMoveTowardTheWindowJustEnough)
{
    const TToneCase& Case = GetParam();
    const QRgb Toned = TonedForText(Case.Back, Case.Text, Case.Window);
    if (Case.Unchanged) {
        EXPECT_EQ(Toned, Case.Back);
        return;
    }
    EXPECT_GE(ContrastRatio(Toned, Case.Text), ReadableContrast);
    // Between the art and the window colour, and not all the way where part of it is enough.
    EXPECT_LT(std::abs(qRed(Toned) - qRed(Case.Window)), std::abs(qRed(Case.Back) - qRed(Case.Window)));
    EXPECT_NE(Toned, Case.Window | 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToneTest,
    testing::Values(TToneCase{"LightArtBlackText", qRgb(239, 239, 239), qRgb(0, 0, 0), qRgb(239, 239, 239), true},
                    TToneCase{"GreyPatchWhiteText", qRgb(149, 149, 149), qRgb(255, 255, 255), qRgb(53, 53, 53), false},
                    TToneCase{"DarkArtWhiteText", qRgb(40, 40, 40), qRgb(255, 255, 255), qRgb(53, 53, 53), true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ContrastRatioTest, BlackOnWhiteIs21AndTheGreyOfADarkSchemeAbout3)
{
    EXPECT_NEAR(ContrastRatio(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21, RatioTolerance);
    EXPECT_NEAR(ContrastRatio(qRgb(255, 255, 255), qRgb(0x95, 0x95, 0x95)), 3.0, 0.05);
    EXPECT_NEAR(ContrastRatio(qRgb(9, 9, 9), qRgb(9, 9, 9)), 1, RatioTolerance);
}

// ---- the window ----

struct TLookCase {
    const char* Name;
    bool Dark;
    double Scale;
};

void PrintTo(const TLookCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A dark scheme whose light colour, a grey near #959595, left white text at about 3:1 over the art's patches.
QPalette DarkPalette()
{
    QPalette Dark(QColor(53, 53, 53));
    Dark.setColor(QPalette::Window, QColor(53, 53, 53));
    Dark.setColor(QPalette::Button, QColor(53, 53, 53));
    Dark.setColor(QPalette::Light, QColor(0x95, 0x95, 0x95));
    Dark.setColor(QPalette::WindowText, Qt::white);
    Dark.setColor(QPalette::ButtonText, Qt::white);
    return Dark;
}

class LabelContrastTest : public MainFormFixture, public testing::WithParamInterface<TLookCase> {
protected:
    void SetUp() override { KeptPalette = QApplication::palette(); }
    void TearDown() override
    {
        MainFormFixture::TearDown();
        QApplication::setPalette(KeptPalette);
    }

    QPalette KeptPalette;
};

// The window's background alone, as a screen of the case's scale shows it, under each text that lies over it.
TEST_P(LabelContrastTest, EveryPixelBehindALabelsTextLeavesItReadable)
{
    if (GetParam().Dark)
        QApplication::setPalette(DarkPalette());
    WriteIni("[Visual]\nbk_code=12345\n");
    UseDevices({StereoDevice()});
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(Form->ThemesShown());
    const double Scale = GetParam().Scale;
    QImage Back(Form->size() * Scale, QImage::Format_RGB32);
    Back.setDevicePixelRatio(Scale);
    Form->render(&Back, QPoint(), QRegion(), QWidget::DrawWindowBackground);

    int Checked = 0;
    for (QObject* Child : Form->children()) {
        auto* Text = qobject_cast<QWidget*>(Child);
        auto* Label = qobject_cast<TLabel*>(Child);
        if (!Text || !Text->isVisible() || !((Label && Label->Transparent()) || qobject_cast<TCheckBox*>(Child)))
            continue;
        const QRgb Ink = Text->palette().color(QPalette::WindowText).rgb();
        const QRect Screen(Text->geometry().topLeft() * Scale, Text->geometry().size() * Scale);
        double Worst = 21;
        for (int Y = Screen.top() + 1; Y < Screen.bottom(); ++Y)
            for (int X = Screen.left() + 1; X < Screen.right(); ++X)
                Worst = std::min(Worst, ContrastRatio(Back.pixel(X, Y), Ink));
        EXPECT_GE(Worst, ReadableContrast) << Text->objectName().toStdString();
        ++Checked;
    }
    EXPECT_GE(Checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Looks, LabelContrastTest,
                         testing::Values(TLookCase{"Light", false, 1}, TLookCase{"Dark", true, 1},
                                         TLookCase{"DarkScaled", true, 1.5}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
