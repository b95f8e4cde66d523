// The main window's background art: the theme rule, the art on screen, reseeding by double click, colours.
#include <map>

#include <QPalette>
#include <QStyle>

#include "ArtPainter.h"
#include "MainFormFixture.h"
#include "Random.h"
#include "Themes.h"
#include "WindowPixels.h"

namespace {

// ---- the theme rule ----

struct TThemeCase {
    const char* Name;
    const char* Style;
    QColor Window;
    QColor WindowText;
    bool InEffect;
};

// Google Test prints a parameter through this overload, so a failing case is reported by its name
// and not as raw bytes.
void PrintTo(const TThemeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ThemesInEffectTest : public testing::TestWithParam<TThemeCase> {};

TEST_P(ThemesInEffectTest, ClassicStyleAndBlackWhitePalettesTurnThemesOff)
{
    const TThemeCase& Case = GetParam();
    // ThemesInEffect gets the style's name and the palette's window and window-text colours as
    // separate arguments, so each case here needs no window at all.
    EXPECT_EQ(ThemesInEffect(QString::fromLatin1(Case.Style), Case.Window, Case.WindowText), Case.InEffect);
}

// The classic "windows" style turns themes off whatever its case. The exact black-on-white or
// white-on-black pairs turn them off too. Text of QColor(1, 0, 0) on white is not an exact pair,
// so themes stay on.
INSTANTIATE_TEST_SUITE_P(
    Looks, ThemesInEffectTest,
    testing::Values(TThemeCase{"FusionLight", "fusion", QColor(239, 239, 239), Qt::black, true},
                    TThemeCase{"FusionDark", "fusion", QColor(53, 53, 53), Qt::white, true},
                    TThemeCase{"NearlyBlackOnWhite", "fusion", Qt::white, QColor(1, 0, 0), true},
                    TThemeCase{"VistaStyle", "windowsvista", QColor(240, 240, 240), Qt::black, true},
                    TThemeCase{"ClassicStyle", "windows", QColor(239, 239, 239), Qt::black, false},
                    TThemeCase{"ClassicStyleAnyCase", "Windows", QColor(239, 239, 239), Qt::black, false},
                    TThemeCase{"HighContrastBlack", "fusion", Qt::black, Qt::white, false},
                    TThemeCase{"HighContrastWhite", "fusion", Qt::white, Qt::black, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ArtColorTest, RedInTheLowByteBlueInTheThird)
{
    // Worked: red 236 is 0xEC in the low byte, green 233 is 0xE9 in the second, blue 216 is 0xD8
    // in the third, and the top byte stays zero.
    EXPECT_EQ(ArtColor(QColor(236, 233, 216)), 0x00D8E9ECu);
    EXPECT_EQ(ArtColor(Qt::white), 0x00FFFFFFu);
}

// ---- the window ----

// The art's own control for reference maps: the colours do not change the map.
class TPlainControl final : public TArtControl {
public:
    // A fixed client size and zero scroll keep the reference map independent of the real window's
    // size.
    int ClientWidth() const override { return 646; }
    int ClientHeight() const override { return 240; }
    int ScrollX() const override { return 0; }
    int ScrollY() const override { return 0; }
    uint32_t FaceColor() const override { return 0; }
    uint32_t HighlightColor() const override { return 0x00FFFFFF; }
};

// The map the window's art generates from Seed; the shared generator is left as it was.
std::vector<uint8_t> MapFromSeed(int32_t Seed)
{
    // Prepare draws from the shared RandomSeed, so the seed is kept and put back afterwards; the
    // fixture's generator state is the same after the call as before it.
    const uint32_t Kept = RandomSeed;
    TPlainControl Control;
    TBackArt Art(Control);
    // Two columns match the window's art, which ArtFromTheSavedSeedCoversTheBackground checks with
    // Cols() == 2.
    Art.SetCols(2);
    RandomSeed = static_cast<uint32_t>(Seed);
    Art.Prepare();
    RandomSeed = Kept;
    return Art.Map();
}

// Points of the designed window that no control covers, one in the second tile.
const QPoint FreePoints[] = {{250, 80}, {530, 5}, {640, 120}};

class ArtWindowTest : public MainFormFixture {
protected:
    // The application's palette and style are kept here so that TearDown can restore them after
    // tests that change the look. The saved seed 12345 is what every map comparison below is built
    // from.
    void SetUp() override
    {
        KeptPalette = QApplication::palette();
        KeptStyle = QApplication::style()->name();
        WriteIni("[Visual]\nbk_code=12345\n");
    }

    void TearDown() override
    {
        // The base TearDown runs before the style and palette are put back, so the next test
        // starts with the application's own look.
        MainFormFixture::TearDown();
        QApplication::setStyle(KeptStyle);
        QApplication::setPalette(KeptPalette);
    }

    void OpenShown()
    {
        Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // Each free point must hit no child widget, or the pixel checks would read a control
        // instead of the background.
        for (const QPoint& P : FreePoints)
            ASSERT_EQ(Form->childAt(P), nullptr) << P.x() << "," << P.y();
    }

    const TBackArt& Art() const { return *Form->CurrentArt(); }

    // The art's colour at a client point: tiles from the top-left corner, each drawn bottom-up.
    QRgb ArtPixel(const QPoint& At) const
    {
        // Worked for (530, 5) with 512×256 tiles: X = 530 % 512 = 18, and MapRow = 255 − 5 = 250,
        // because rows are stored bottom-up. The byte offset is then (250·512 + 18)·3.
        const int X = At.x() % Art().TileWidth();
        const int MapRow = Art().TileHeight() - 1 - At.y() % Art().TileHeight();
        const uint8_t* Bgr = Art().Pixels() + (static_cast<size_t>(MapRow) * Art().TileWidth() + X) * 3;
        // Pixels are stored blue, green, red, so the bytes are read in reverse into qRgb.
        return qRgb(Bgr[2], Bgr[1], Bgr[0]);
    }

    void DoubleClickAt(const QPoint& At) const { QTest::mouseDClick(Form->windowHandle(), Qt::LeftButton, {}, At); }

    void ExpectArtOnScreen() const
    {
        for (const QPoint& P : FreePoints)
            EXPECT_EQ(WindowPixel(*Form, P), ArtPixel(P)) << P.x() << "," << P.y();
    }

    void ExpectPlainBackground() const
    {
        // With no art, the background is expected in the palette's Button colour at every free
        // point.
        const QRgb Face = Form->palette().color(QPalette::Button).rgb();
        for (const QPoint& P : FreePoints)
            EXPECT_EQ(WindowPixel(*Form, P), Face) << P.x() << "," << P.y();
    }

    // The form is destroyed and a new one is built from the saved settings, so the checks after it
    // see what was written, not state left in memory.
    void Reopen()
    {
        Form->close();
        Form.reset();
        OpenShown();
    }

    QPalette KeptPalette;
    QString KeptStyle;
};

TEST_F(ArtWindowTest, ArtFromTheSavedSeedCoversTheBackground)
{
    OpenShown();
    ASSERT_NE(Form->CurrentArt(), nullptr);
    EXPECT_TRUE(Form->ThemesShown());
    EXPECT_EQ(Art().Cols(), 2);
    EXPECT_EQ(Art().TileWidth(), 512);
    EXPECT_EQ(Art().TileHeight(), 256);
    EXPECT_EQ(Art().Map(), MapFromSeed(12345));
    EXPECT_EQ(Art().FaceColor(), ArtColor(Form->palette().color(QPalette::Button)));
    EXPECT_EQ(Art().HighlightColor(), ArtColor(Form->palette().color(QPalette::Light)));
    ExpectArtOnScreen();
}

TEST_F(ArtWindowTest, CloseDropsTheArtAndTheBackgroundTurnsPlain)
{
    OpenShown();
    Form->close();
    // Closing drops both the art and the engine.
    EXPECT_EQ(Form->CurrentArt(), nullptr);
    EXPECT_EQ(Form->CurrentEngine(), nullptr);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->Repaint();
    ExpectPlainBackground();
    DoubleClickAt(FreePoints[0]);
    // The reshown form has no art, so a double click leaves the seed as it was.
    EXPECT_EQ(Form->CurrentBkCode(), 12345);
}

struct TClickCase {
    const char* Name;
    const char* Control;  // the double click lands on its centre; none: on a free point
    bool Reseeds;
};

void PrintTo(const TClickCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ArtDoubleClickTest : public ArtWindowTest, public testing::WithParamInterface<TClickCase> {};

TEST_P(ArtDoubleClickTest, OnlyTheFreeAreaDrawsANewArtThatTheNextStartShows)
{
    const TClickCase& Case = GetParam();
    OpenShown();
    // The generator's state and the tick count are taken on both sides of the click to bound the
    // seed the click computes.
    const uint32_t SeedBefore = RandomSeed;
    const QPoint At = Case.Control ? Find<QWidget>(Case.Control)->geometry().center() : FreePoints[0];
    const auto TicksBefore = static_cast<uint32_t>(TickCount());
    DoubleClickAt(At);
    const auto TicksAfter = static_cast<uint32_t>(TickCount());
    if (!Case.Reseeds) {
        EXPECT_EQ(Form->CurrentBkCode(), 12345);
        EXPECT_EQ(RandomSeed, SeedBefore);
        EXPECT_EQ(Art().Map(), MapFromSeed(12345));
        return;
    }
    // The new seed is the generator's state plus the tick count of the moment.
    const int32_t NewCode = Form->CurrentBkCode();
    // Unsigned subtraction wraps modulo 2³², so the bound holds even if the sum overflowed.
    // Worked: SeedBefore 100 with ticks 5000 before and 5003 after allows NewCode from 5100 to
    // 5103.
    const uint32_t Added = static_cast<uint32_t>(NewCode) - SeedBefore;
    EXPECT_GE(Added, TicksBefore);
    EXPECT_LE(Added, TicksAfter);
    const std::vector<uint8_t> NewMap = MapFromSeed(NewCode);
    // The new seed must give a different pattern, or the repaint check below could pass without
    // any change.
    EXPECT_NE(NewMap, MapFromSeed(12345));
    EXPECT_EQ(Art().Map(), NewMap);
    ExpectArtOnScreen();  // repainted at once

    // A fresh window must show the new seed and map, so the double click also saved the code.
    Reopen();
    EXPECT_EQ(Form->CurrentBkCode(), NewCode);
    EXPECT_EQ(Art().Map(), NewMap);
}

// A label, the picture and a bevel each take the double click themselves; only the free area
// reseeds.
INSTANTIATE_TEST_SUITE_P(Places, ArtDoubleClickTest,
                         testing::Values(TClickCase{"Label", "LabelFrequency", false},
                                         TClickCase{"Picture", "SineImage", false},
                                         TClickCase{"Bevel", "Bevel1", false}, TClickCase{"FreeArea", nullptr, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TPlainLookCase {
    const char* Name;
    const char* Style;  // the style to run, or none to keep it
    bool HighContrast;
    bool AtStart;  // the look is in effect before the window opens, else it comes while the window is open
};

void PrintTo(const TPlainLookCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ArtThemesOffTest : public ArtWindowTest, public testing::WithParamInterface<TPlainLookCase> {
protected:
    void ApplyLook() const
    {
        // With no style named, the running style is kept and only the palette may change.
        if (GetParam().Style)
            QApplication::setStyle(QString::fromLatin1(GetParam().Style));
        if (GetParam().HighContrast) {
            QPalette Palette = QApplication::palette();
            // Black window and button with white text form the exact pair that ThemesInEffect
            // treats as high contrast.
            Palette.setColor(QPalette::Window, Qt::black);
            Palette.setColor(QPalette::Button, Qt::black);
            Palette.setColor(QPalette::WindowText, Qt::white);
            QApplication::setPalette(Palette);
        }
        QApplication::processEvents();  // the colour change reaches the window
    }
};

TEST_P(ArtThemesOffTest, PlainBackgroundAndDoubleClickChangesNothing)
{
    // AtStart picks whether the look is applied before the window opens or after it is already
    // shown; both orders must end plain.
    if (GetParam().AtStart)
        ApplyLook();
    OpenShown();
    if (!GetParam().AtStart)
        ApplyLook();
    EXPECT_FALSE(Form->ThemesShown());
    Form->Repaint();
    ExpectPlainBackground();
    // Themes being off must also stop the double click from reseeding or touching the generator.
    const uint32_t SeedBefore = RandomSeed;
    DoubleClickAt(FreePoints[0]);
    EXPECT_EQ(Form->CurrentBkCode(), 12345);
    EXPECT_EQ(RandomSeed, SeedBefore);
    EXPECT_EQ(Art().Map(), MapFromSeed(12345));
}

INSTANTIATE_TEST_SUITE_P(Looks, ArtThemesOffTest,
                         testing::Values(TPlainLookCase{"ClassicStyleAtStart", "windows", false, true},
                                         TPlainLookCase{"HighContrastAtStart", nullptr, true, true},
                                         TPlainLookCase{"HighContrastLater", nullptr, true, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ArtWindowTest, ArtReturnsWhenTheHighContrastColoursGo)
{
    // Only window and window-text are changed here. Restoring the kept palette later must bring
    // the art back without reopening the window.
    QPalette HighContrast = QApplication::palette();
    HighContrast.setColor(QPalette::Window, Qt::black);
    HighContrast.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(HighContrast);
    OpenShown();
    ASSERT_FALSE(Form->ThemesShown());
    QApplication::setPalette(KeptPalette);
    QApplication::processEvents();
    EXPECT_TRUE(Form->ThemesShown());
    Form->Repaint();
    ExpectArtOnScreen();
}

// Counts the paint events each watched control receives.
class TPaintCounter final : public QObject {
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Counts[Watched];
        // Returning false lets every paint event still reach the control; the filter only counts.
        return false;
    }

    // operator[] yields zero for a control that was never painted, so the check below fails
    // instead of throwing.
    std::map<QObject*, int> Counts;
};

TEST_F(ArtWindowTest, NewColoursRecolourTheSamePatternAndRepaintTheSeeThroughControls)
{
    OpenShown();
    const uint32_t SeedBefore = RandomSeed;
    const std::vector<uint8_t> MapBefore = Art().Map();
    TPaintCounter Counter;
    // These controls let the art show through, so a colour change must repaint them as well as the
    // window.
    const char* SeeThrough[] = {"TrackFrequency", "TrackLevel0", "TrackLevel1", "TrackPhaseDif", "CheckBoxLinked"};
    for (const char* Name : SeeThrough)
        Find<QWidget>(Name)->installEventFilter(&Counter);

    QPalette Palette = QApplication::palette();
    Palette.setColor(QPalette::Button, QColor(200, 180, 160));
    Palette.setColor(QPalette::Light, QColor(250, 240, 230));
    QApplication::setPalette(Palette);
    // Only the colour change itself: repaints that the loop would do later are not counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);

    for (const char* Name : SeeThrough)
        EXPECT_GE(Counter.Counts[Find<QWidget>(Name)], 1) << Name;
    EXPECT_TRUE(Form->ThemesShown());
    Form->Repaint();
    // Worked: Button (200, 180, 160) gives C8 in the low byte, B4 in the second and A0 in the
    // third. Light (250, 240, 230) gives FA, F0 and E6 in the same order.
    EXPECT_EQ(Art().FaceColor(), 0x00A0B4C8u);
    EXPECT_EQ(Art().HighlightColor(), 0x00E6F0FAu);
    // New colours recolour the same pattern: the map, the saved code and the generator all stay
    // unchanged.
    EXPECT_EQ(Art().Map(), MapBefore);
    EXPECT_EQ(Form->CurrentBkCode(), 12345);
    EXPECT_EQ(RandomSeed, SeedBefore);
    ExpectArtOnScreen();
}

}  // namespace
