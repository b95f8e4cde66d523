// The track bar: a slider with tick marks of its own and a thumb of a given size.
#pragma once

#include <algorithm>
#include <limits>
#include <vector>

#include <QSlider>

#include "AccessibleValue.h"

// Horizontal or vertical track bar. Vertical bars have Min at the top; the arrow keys Left/Up and PageUp
// move toward Min, Right/Down and PageDown toward Max. Change fires once for every change of the stored
// position, by the user or by code, and never for a position set to the value it already has.
// Qt's signals behind it: Change is QSlider::valueChanged. Unlike a QSlider: a vertical bar has Min at the top
// (Qt puts Max there), the keys and the wheel move as said above whatever the orientation; the tick marks (the
// ends, every Frequency and the manual ones) are drawn here, not by the style; the thumb takes ThumbLength in
// Qt's Fusion and Windows styles; assistive technology reads the value scale.
class TTrackBar : public QSlider {
    Q_OBJECT
    Q_PROPERTY(int tag READ Tag WRITE SetTag)
    Q_PROPERTY(int thumbLength READ ThumbLength WRITE SetThumbLength)

public:
    explicit TTrackBar(QWidget* Parent = nullptr);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Position() const { return value(); }
    int PageSize() const { return pageStep(); }
    int Frequency() const { return tickInterval(); }  // automatic tick spacing; 0: only the ends and SetTick
    int Tag() const { return FTag; }
    void SetMin(int Value) { setMinimum(Value); }
    void SetMax(int Value) { setMaximum(Value); }
    void SetPosition(int Value) { setValue(Value); }  // clamped into [Min, Max], then to OfferedMin
    // The lowest position offered, Min until set: a position below it, set by the user, a key, the wheel, code or
    // assistive technology, is taken as OfferedMin before Change fires, and assistive technology reads the range
    // from it. The scale keeps its ends, so that labels beside the bar stay true.
    int OfferedMin() const { return std::max(FOfferedMin, Min()); }
    void SetOfferedMin(int Value);
    void SetPageSize(int Value) { setPageStep(Value); }
    void SetFrequency(int Value);
    void SetTag(int Value) { FTag = Value; }
    // The thumb's extent across the track, in pixels; along the track it is about half as wide.
    int ThumbLength() const { return FThumbLength; }
    void SetThumbLength(int Value);

    // Manual tick marks, drawn besides the ends and the automatic ones.
    void SetTick(int Position);
    void ClearTicks();
    const std::vector<int>& Ticks() const { return FTicks; }
    // Every position that carries a mark: the ends, the automatic ticks and the manual ones, ascending.
    std::vector<int> TickPositions() const;

    // The value assistive technology reads and sets; until set, the position itself.
    void SetValueScale(TValueScale Scale) { FValueScale = std::move(Scale); }
    const TValueScale& ValueScale() const { return FValueScale; }

signals:
    void Change(TTrackBar* Sender);

protected:
    void initStyleOption(QStyleOptionSlider* Option) const override;
    void keyPressEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    int PixelOf(const QStyleOptionSlider& Option, int Value) const;
    void DrawTick(QPainter& Painter, const QStyleOptionSlider& Option, int Value, int Length) const;

    int FTag = 0;
    int FOfferedMin = std::numeric_limits<int>::min();  // none below Min
    int FThumbLength = 20;
    std::vector<int> FTicks;
    TValueScale FValueScale;
};
