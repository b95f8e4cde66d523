// The window's backdrop: the art painted once in screen pixels and toned so that every text over it stays readable.
#include "Backdrop.h"

#include <QCheckBox>
#include <QPainter>
#include <QWidget>

#include "TextContrast.h"
#include "Toolkit.h"

// The art in screen pixels, toned behind each text that lies over it: what a label or a check box says stays
// readable in dark palettes too. Made again only when the art, the colours, the scale or the texts moved.
const QImage& TBackdrop::Image(TBackArt& Art, double Scale, int32_t Code)
{
    Art.Prepare();
    TKey Wanted{Window.size(), Scale, Code, Art.FaceColor(), Art.HighlightColor(), TextAreas()};
    if (Wanted == Key && !Made.isNull())
        return Made;
    FControl.SetScale(Scale);
    Made = QImage(FControl.ClientWidth(), FControl.ClientHeight(), QImage::Format_RGB32);
    {
        QPainter ToImage(&Made);
        TPainterArtSurface Surface(ToImage, Tiles);
        Art.Paint(Surface);
    }
    const QRgb Background = Window.palette().color(QPalette::Window).rgb();
    for (const TTextArea& Area : Wanted.Texts) {
        const QRectF Screen(Area.Rect.x() * Scale, Area.Rect.y() * Scale, Area.Rect.width() * Scale,
                            Area.Rect.height() * Scale);
        ToneForText(Made, Screen.toAlignedRect(), Area.Color, Background);
    }
    Key = std::move(Wanted);
    return Made;
}

// Every text drawn straight over the window background, the panels' included: the shown transparent labels and the
// check boxes, in window pixels.
std::vector<TBackdrop::TTextArea> TBackdrop::TextAreas() const
{
    std::vector<TTextArea> Areas;
    for (QWidget* Control : Window.findChildren<QWidget*>()) {
        const auto* Label = qobject_cast<TLabel*>(Control);
        const bool OverArt = (Label && Label->Transparent()) || qobject_cast<QCheckBox*>(Control);
        if (OverArt && Control->isVisibleTo(&Window))
            Areas.push_back({QRect(Control->mapTo(&Window, QPoint(0, 0)), Control->size()),
                             Control->palette().color(QPalette::WindowText).rgb()});
    }
    return Areas;
}
