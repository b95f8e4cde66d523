// The track bar: a slider with tick marks of its own and a thumb of a given size.
#include "TrackBar.h"

#include <algorithm>
#include <cstdint>

#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionSlider>

#include "Accessibility.h"

namespace {

// The application's style with the thumb of each track bar sized by its ThumbLength. Styles ask for the
// metric with or without the widget, so the track bar is also found through the option. Only Qt's own Fusion
// and Windows styles draw a thumb of the size they are given; another (a desktop's own, such as Adwaita) draws
// its thumb to its own measure inside that size, a sliver at ours, and keeps its own sizes.
class TThumbStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override
    {
        const TTrackBar* Track = TrackOf(Option, Widget);
        if (!Track || !SizesThumbs())
            return QProxyStyle::pixelMetric(Metric, Option, Widget);
        switch (Metric) {
        case PM_SliderThickness:
        case PM_SliderControlThickness: return Track->ThumbLength();
        case PM_SliderLength: return Track->ThumbLength() / 2 | 1;  // odd, so that the thumb has a middle pixel
        default: return QProxyStyle::pixelMetric(Metric, Option, Widget);
        }
    }

private:
    bool SizesThumbs() const
    {
        const QString Base = baseStyle()->name();
        return Base.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
               || Base.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
    }

    static const TTrackBar* TrackOf(const QStyleOption* Option, const QWidget* Widget)
    {
        if (const auto* Track = qobject_cast<const TTrackBar*>(Widget))
            return Track;
        return Option ? qobject_cast<const TTrackBar*>(Option->styleObject) : nullptr;
    }
};

}  // namespace

TTrackBar::TTrackBar(QWidget* Parent) : QSlider(Parent)
{
    UseToolkitAccessibility();
    // Wheel up moves toward Min, like the arrow keys Left/Up.
    setInvertedControls(true);
    auto* Style = new TThumbStyle;
    Style->setParent(this);
    setStyle(Style);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (Position() < OfferedMin()) {
            SetPosition(OfferedMin());  // which fires Change itself
            return;
        }
        emit Change(this);
    });
}

void TTrackBar::SetOfferedMin(int Value)
{
    FOfferedMin = Value;
    if (Position() < OfferedMin())
        SetPosition(OfferedMin());
}

void TTrackBar::SetThumbLength(int Value)
{
    FThumbLength = std::max(1, Value);
    update();
}

void TTrackBar::SetFrequency(int Value)
{
    setTickInterval(Value);
    update();
}

void TTrackBar::SetTick(int Position)
{
    FTicks.push_back(Position);
    update();
}

void TTrackBar::ClearTicks()
{
    FTicks.clear();
    update();
}

std::vector<int> TTrackBar::TickPositions() const
{
    std::vector<int> Result{Min(), Max()};
    if (Frequency() > 0)
        for (int64_t Pos = int64_t{Min()} + Frequency(); Pos < Max(); Pos += Frequency())
            Result.push_back(static_cast<int>(Pos));
    for (const int Pos : FTicks)
        if (Pos >= Min() && Pos <= Max())
            Result.push_back(Pos);
    std::sort(Result.begin(), Result.end());
    Result.erase(std::unique(Result.begin(), Result.end()), Result.end());
    return Result;
}

void TTrackBar::initStyleOption(QStyleOptionSlider* Option) const
{
    QSlider::initStyleOption(Option);
    if (orientation() == Qt::Vertical)
        Option->upsideDown = false;  // Min at the top
}

void TTrackBar::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: SetPosition(Position() - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Down: SetPosition(Position() + 1); break;
    case Qt::Key_PageUp: SetPosition(Position() - PageSize()); break;
    case Qt::Key_PageDown: SetPosition(Position() + PageSize()); break;
    case Qt::Key_Home: SetPosition(Min()); break;
    case Qt::Key_End: SetPosition(Max()); break;
    default: QSlider::keyPressEvent(Event); return;
    }
    Event->accept();
}

void TTrackBar::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    QStyleOptionSlider Option;
    initStyleOption(&Option);
    // The style lays the groove out for the tick sides, but the marks are ours.
    Option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (isSliderDown()) {
        Option.activeSubControls = QStyle::SC_SliderHandle;
        Option.state |= QStyle::State_Sunken;
    }
    style()->drawComplexControl(QStyle::CC_Slider, &Option, &Painter, this);

    Painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    for (const int Pos : TickPositions())
        DrawTick(Painter, Option, Pos, Pos == Min() || Pos == Max() ? 4 : 3);
}

int TTrackBar::PixelOf(const QStyleOptionSlider& Option, int Value) const
{
    QStyleOptionSlider At = Option;
    At.sliderPosition = Value;
    At.sliderValue = Value;
    const QRect Handle = style()->subControlRect(QStyle::CC_Slider, &At, QStyle::SC_SliderHandle, this);
    return orientation() == Qt::Horizontal ? Handle.center().x() : Handle.center().y();
}

void TTrackBar::DrawTick(QPainter& Painter, const QStyleOptionSlider& Option, int Value, int Length) const
{
    const QRect Handle = style()->subControlRect(QStyle::CC_Slider, &Option, QStyle::SC_SliderHandle, this);
    const int At = PixelOf(Option, Value);
    const bool Horizontal = orientation() == Qt::Horizontal;
    const int Before = (Horizontal ? Handle.top() : Handle.left()) - 2;
    const int After = (Horizontal ? Handle.bottom() : Handle.right()) + 2;
    auto Line = [&](int From, int To) {
        if (Horizontal)
            Painter.drawLine(At, From, At, To);
        else
            Painter.drawLine(From, At, To, At);
    };
    if (tickPosition() & QSlider::TicksAbove)
        Line(Before - Length + 1, Before);
    if (tickPosition() & QSlider::TicksBelow)
        Line(After, After + Length - 1);
}
