// Thin toolkit layer over Qt Widgets: the controls and window behaviour that the forms rely on.
#include "Toolkit.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>

int MulDiv(int Number, int Numerator, int Denominator)
{
    const int64_t Product = int64_t{Number} * Numerator;
    const int64_t Half = std::abs(int64_t{Denominator}) / 2;
    const bool Negative = (Product < 0) != (Denominator < 0);
    const int64_t Magnitude = (std::abs(Product) + Half) / std::abs(int64_t{Denominator});
    return static_cast<int>(Negative ? -Magnitude : Magnitude);
}

int ScaleByTextHeight(int Value, int MeasuredTextHeight, int DesignedTextHeight)
{
    return MulDiv(Value, MeasuredTextHeight, DesignedTextHeight);
}

QRect ScaleByTextHeight(const QRect& Rect, int MeasuredTextHeight, int DesignedTextHeight)
{
    // Edges are scaled, not sizes, so that controls that touched still touch.
    const int Left = ScaleByTextHeight(Rect.x(), MeasuredTextHeight, DesignedTextHeight);
    const int Top = ScaleByTextHeight(Rect.y(), MeasuredTextHeight, DesignedTextHeight);
    const int Right = ScaleByTextHeight(Rect.x() + Rect.width(), MeasuredTextHeight, DesignedTextHeight);
    const int Bottom = ScaleByTextHeight(Rect.y() + Rect.height(), MeasuredTextHeight, DesignedTextHeight);
    return QRect(Left, Top, Right - Left, Bottom - Top);
}

int32_t TickCount()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    const uint64_t Ms = static_cast<uint64_t>(Now.tv_sec) * 1000u + static_cast<uint64_t>(Now.tv_nsec) / 1000000u;
    return static_cast<int32_t>(static_cast<uint32_t>(Ms));
}

char LocaleDecimalSeparator()
{
    const QString Point = QLocale().decimalPoint();
    if (Point.size() != 1 || Point.at(0).unicode() >= 128)
        return '.';
    return static_cast<char>(Point.at(0).unicode());
}

namespace {

QString& ApplicationTitleText()
{
    static QString Title;
    return Title;
}

}  // namespace

void SetApplicationTitle(const QString& Title) { ApplicationTitleText() = Title; }

QString ApplicationTitle() { return ApplicationTitleText(); }

void UseApplicationIcon()
{
    QIcon Icon;
    for (const int Size : {48, 64, 128, 256})
        Icon.addFile(QStringLiteral(":/icons/%1x%1/apps/%2.png").arg(Size).arg(QLatin1String(ApplicationId)));
    QGuiApplication::setWindowIcon(Icon);
    QGuiApplication::setDesktopFileName(QLatin1String(ApplicationId));
}

// ---- assistive technology ----

namespace {

// A control with a value, as assistive technology reads and sets it. The value is asked for afresh each time:
// Qt makes the interface when assistive technology first looks at the control, which may come before the form
// has given the control its value.
class TAccessibleRange : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    using TSource = std::function<TAccessibleValue()>;

    TAccessibleRange(QWidget* Widget, TSource Source) : QAccessibleWidget(Widget), Source(std::move(Source)) {}

    // Without a value, a plain part of the window.
    QAccessible::Role role() const override { return Range().Current ? QAccessible::Slider : QAccessible::Client; }

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::ValueInterface && Range().Current)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Value && Range().Text)
            return Range().Text();
        return QAccessibleWidget::text(Kind);
    }

    QVariant currentValue() const override { return Range().Current(); }
    void setCurrentValue(const QVariant& Value) override
    {
        const TAccessibleValue Now = Range();
        if (widget()->isEnabled() && Now.Set)
            Now.Set(std::clamp(Value.toDouble(), Now.Minimum, Now.Maximum));
    }
    QVariant maximumValue() const override { return Range().Maximum; }
    QVariant minimumValue() const override { return Range().Minimum; }
    QVariant minimumStepSize() const override { return Range().Step; }

private:
    TAccessibleValue Range() const { return Source(); }

    TSource Source;
};

// A track bar's value through its scale, or its position while it has none.
TAccessibleValue TrackBarValue(TTrackBar* Track)
{
    const TValueScale& Scale = Track->ValueScale();
    auto ToValue = [Track](int Position) {
        const TValueScale& Now = Track->ValueScale();
        return Now.Value ? Now.Value(Position) : static_cast<double>(Position);
    };
    TAccessibleValue Value;
    Value.Current = [Track, ToValue] { return ToValue(Track->Position()); };
    Value.Set = [Track](double To) {
        const TValueScale& Now = Track->ValueScale();
        Track->SetPosition(Now.Position ? Now.Position(To) : static_cast<int>(std::lround(To)));
    };
    Value.Text = [Track] {
        const TValueScale& Now = Track->ValueScale();
        return Now.Text ? Now.Text(Track->Position()) : QString::number(Track->Position());
    };
    // A scale may run against the positions, as the levels do (0 dB at the top).
    Value.Minimum = std::min(ToValue(Track->Min()), ToValue(Track->Max()));
    Value.Maximum = std::max(ToValue(Track->Min()), ToValue(Track->Max()));
    Value.Step = Scale.Step;
    return Value;
}

// Qt's own interface for a toggling push button, kept to how this one looks: a push button that is never
// drawn pressed.
class TAccessibleSwitch : public QAccessibleWidget {
public:
    explicit TAccessibleSwitch(TSwitchButton* Button) : QAccessibleWidget(Button, QAccessible::CheckBox) {}

    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.checkable = true;
        State.checked = Button()->On();
        return State;
    }

    QString text(QAccessible::Text Kind) const override
    {
        const QString Own = QAccessibleWidget::text(Kind);
        if (Kind == QAccessible::Name && Own.isEmpty())
            return QString(Button()->text()).remove(QLatin1Char('&'));
        return Own;
    }

    QStringList actionNames() const override
    {
        return QStringList{toggleAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& Name) override
    {
        if (Name == toggleAction() || Name == pressAction())
            Button()->click();
        else
            QAccessibleWidget::doAction(Name);
    }

private:
    TSwitchButton* Button() const { return static_cast<TSwitchButton*>(widget()); }
};

QAccessibleInterface* ToolkitAccessible(const QString&, QObject* Object)
{
    if (auto* Track = qobject_cast<TTrackBar*>(Object))
        return new TAccessibleRange(Track, [Track] { return TrackBarValue(Track); });
    if (auto* Button = qobject_cast<TSwitchButton*>(Object))
        return new TAccessibleSwitch(Button);
    if (auto* Box = qobject_cast<TPaintBox*>(Object))
        return new TAccessibleRange(Box, [Box] { return Box->AccessibleValue(); });
    return nullptr;
}

// Qt asks the factories for each control once, when assistive technology first looks at it: installed before
// the first control of the toolkit exists.
void UseToolkitAccessibility()
{
    static const bool Installed = (QAccessible::installFactory(&ToolkitAccessible), true);
    (void)Installed;
}

}  // namespace

// ---- TTrackBar ----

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
    connect(this, &QSlider::valueChanged, this, [this] { emit Change(this); });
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

// ---- TEditBox ----

TEditBox::TEditBox(QWidget* Parent) : QLineEdit(Parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { emit Change(this); });
}

void TEditBox::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason)
        emit Exit(this);
}

// ---- TComboBox ----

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

}  // namespace

TComboBox::TComboBox(QWidget* Parent) : QComboBox(Parent)
{
    setEditable(false);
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

// ---- TCheckBox ----

TCheckBox::TCheckBox(QWidget* Parent) : QCheckBox(Parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { emit Click(this); });
}

bool TCheckBox::hitButton(const QPoint& Pos) const { return rect().contains(Pos); }

// ---- TSwitchButton ----

TSwitchButton::TSwitchButton(QWidget* Parent) : QPushButton(Parent) { UseToolkitAccessibility(); }

void TSwitchButton::SetOn(bool Value)
{
    if (Value == FOn)
        return;
    FOn = Value;
    QAccessible::State Changed;
    Changed.checked = true;
    QAccessibleStateChangeEvent Event(this, Changed);
    QAccessible::updateAccessibility(&Event);
}

// ---- TLabel ----

TLabel::TLabel(QWidget* Parent) : QLabel(Parent)
{
    setBackgroundRole(QPalette::Button);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString& Value)
{
    setText(Value);
    AdjustBounds();
}

void TLabel::SetTransparent(bool Value) { setAutoFillBackground(!Value); }

void TLabel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    const QSize Size = sizeHint();
    const int NewLeft = alignment() & Qt::AlignRight ? geometry().right() + 1 - Size.width() : x();
    setGeometry(NewLeft, y(), Size.width(), Size.height());
}

void TLabel::mousePressEvent(QMouseEvent* Event) { Event->accept(); }

void TLabel::mouseReleaseEvent(QMouseEvent* Event) { Event->accept(); }

void TLabel::mouseDoubleClickEvent(QMouseEvent* Event) { Event->accept(); }

void TLabel::mouseMoveEvent(QMouseEvent* Event) { Event->accept(); }

void AutoSizeLabels(QWidget* Form)
{
    for (QObject* Child : Form->children())
        if (auto* Label = qobject_cast<TLabel*>(Child))
            Label->AdjustBounds();
}

// ---- TBevel ----

TBevel::TBevel(QWidget* Parent) : QWidget(Parent) {}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.setPen(palette().color(QPalette::Dark));
    Painter.drawLine(0, 0, 0, height() - 1);
    Painter.setPen(palette().color(QPalette::Light));
    Painter.drawLine(1, 0, 1, height() - 1);
}

void TBevel::mousePressEvent(QMouseEvent* Event) { Event->accept(); }

void TBevel::mouseReleaseEvent(QMouseEvent* Event) { Event->accept(); }

void TBevel::mouseDoubleClickEvent(QMouseEvent* Event) { Event->accept(); }

// ---- TCanvas ----

double PaintScale(const QPainter& Painter) { return Painter.deviceTransform().m11(); }

TCanvas::TCanvas(QPainter& Painter, const QSize& Size)
    : Painter(Painter), FWidth(static_cast<int>(std::lround(Size.width() * PaintScale(Painter)))),
      FHeight(static_cast<int>(std::lround(Size.height() * PaintScale(Painter))))
{
    const double Scale = PaintScale(Painter);
    Painter.setWorldTransform(QTransform::fromScale(1 / Scale, 1 / Scale));
}

void TCanvas::SetPenColor(const QColor& Color)
{
    QPen Pen(Color, 1, Qt::SolidLine);
    Pen.setCosmetic(true);
    Painter.setPen(Pen);
}

void TCanvas::MoveTo(int X, int Y) { PenPosition = QPoint(X, Y); }

void TCanvas::LineTo(int X, int Y)
{
    const std::vector<QPoint> Pixels = LinePixels(PenPosition.x(), PenPosition.y(), X, Y);
    if (!Pixels.empty())
        Painter.drawPoints(Pixels.data(), static_cast<int>(Pixels.size()));
    PenPosition = QPoint(X, Y);
}

std::vector<QPoint> LinePixels(int X0, int Y0, int X1, int Y1)
{
    // Bresenham, stopping one pixel short of the end.
    std::vector<QPoint> Pixels;
    const int Dx = std::abs(X1 - X0);
    const int Dy = -std::abs(Y1 - Y0);
    const int Sx = X0 < X1 ? 1 : -1;
    const int Sy = Y0 < Y1 ? 1 : -1;
    int Error = Dx + Dy;
    int X = X0;
    int Y = Y0;
    while (X != X1 || Y != Y1) {
        Pixels.emplace_back(X, Y);
        const int Twice = 2 * Error;
        if (Twice >= Dy) {
            Error += Dy;
            X += Sx;
        }
        if (Twice <= Dx) {
            Error += Dx;
            Y += Sy;
        }
    }
    return Pixels;
}

// ---- TPaintBox ----

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent)
{
    UseToolkitAccessibility();
    setMouseTracking(true);
}

void TPaintBox::ValueChanged()
{
    QAccessibleValueChangeEvent Event(this, FAccessibleValue.Current ? FAccessibleValue.Current() : 0.0);
    QAccessible::updateAccessibility(&Event);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    {
        Painter.save();
        TCanvas Canvas(Painter, size());
        Canvas.SetPenColor(palette().color(QPalette::WindowText));
        emit Paint(this, Canvas);
        Painter.restore();
    }
    if (hasFocus()) {
        QStyleOptionFocusRect Frame;
        Frame.initFrom(this);
        Frame.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Frame, &Painter, this);
    }
}

void TPaintBox::keyPressEvent(QKeyEvent* Event)
{
    bool Used = false;
    emit KeyDown(this, Event->key(), Event->modifiers(), Used);
    if (Used)
        Event->accept();
    else
        QWidget::keyPressEvent(Event);
}

void TPaintBox::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    update();
    emit Enter(this);
}

void TPaintBox::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    update();
    emit Exit(this);
}

bool TPaintBox::Reaches(const QMouseEvent* Event) const
{
    return Captured || rect().contains(Event->position().toPoint());
}

void TPaintBox::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton)
        Captured = true;
    const QPoint At = Event->position().toPoint();
    emit MouseDown(this, Event->button(), Event->modifiers(), At.x(), At.y());
    Event->accept();
}

void TPaintBox::mouseMoveEvent(QMouseEvent* Event)
{
    if (Reaches(Event)) {
        const QPoint At = Event->position().toPoint();
        emit MouseMove(this, Event->modifiers(), At.x(), At.y());
    }
    Event->accept();
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* Event)
{
    const bool Reached = Reaches(Event);
    if (Event->button() == Qt::LeftButton)
        Captured = false;
    if (Reached) {
        const QPoint At = Event->position().toPoint();
        emit MouseUp(this, Event->button(), Event->modifiers(), At.x(), At.y());
    }
    Event->accept();
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* Event) { mousePressEvent(Event); }

// ---- helpers ----

void EnableControls(std::initializer_list<QWidget*> Controls, bool Enabled)
{
    for (QWidget* Control : Controls)
        Control->setEnabled(Enabled);
}

// ---- TForm ----

TForm::TForm(QWidget* Parent) : QWidget(Parent)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The whole client area is painted here, by the background hook or with the button face.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {

// Position, size, thumb length and item height of one control, scaled like the form.
void ScaleControl(QObject* Child, int MeasuredTextHeight, int DesignTextHeight)
{
    if (auto* Control = qobject_cast<QWidget*>(Child))
        Control->setGeometry(ScaleByTextHeight(Control->geometry(), MeasuredTextHeight, DesignTextHeight));
    if (auto* Track = qobject_cast<TTrackBar*>(Child))
        Track->SetThumbLength(ScaleByTextHeight(Track->ThumbLength(), MeasuredTextHeight, DesignTextHeight));
    if (auto* Combo = qobject_cast<TComboBox*>(Child))
        Combo->SetItemHeight(ScaleByTextHeight(Combo->ItemHeight(), MeasuredTextHeight, DesignTextHeight));
}

}  // namespace

int FittingFontPixels(int Pixels, const QSize& DesignClient, int DesignTextHeight, const QSize& Area,
                      const std::function<int(int Pixels)>& TextHeight)
{
    auto Fits = [&](int Size) {
        const int Measured = TextHeight(Size);
        return ScaleByTextHeight(DesignClient.width(), Measured, DesignTextHeight) + FrameAllowance.width()
                   <= Area.width()
               && ScaleByTextHeight(DesignClient.height(), Measured, DesignTextHeight) + FrameAllowance.height()
                      <= Area.height();
    };
    if (Area.isEmpty())
        return Pixels;
    while (Pixels > 1 && !Fits(Pixels))
        --Pixels;
    return Pixels;
}

void TForm::ApplyDesignFont(int DesignPixels, int DesignTextHeight)
{
    const QSize DesignClient = size();
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const int PixelsPerInch = Screen ? static_cast<int>(std::lround(Screen->logicalDotsPerInch())) : 96;
    QFont Font(QStringLiteral("Sans Serif"));
    Font.setStyleHint(QFont::SansSerif);
    auto TextHeight = [Font](int Pixels) mutable {
        Font.setPixelSize(Pixels);
        return QFontMetrics(Font).height();
    };
    const QSize Area = Screen ? Screen->availableGeometry().size() : QSize();
    Font.setPixelSize(FittingFontPixels(std::max(1, MulDiv(DesignPixels, PixelsPerInch, 100)), DesignClient,
                                        DesignTextHeight, Area, TextHeight));
    setFont(Font);

    const int Measured = QFontMetrics(Font).height();
    if (Measured != DesignTextHeight)
        for (QObject* Child : children())
            ScaleControl(Child, Measured, DesignTextHeight);
    setFixedSize(ScaleByTextHeight(DesignClient.width(), Measured, DesignTextHeight),
                 ScaleByTextHeight(DesignClient.height(), Measured, DesignTextHeight));
    AutoSizeLabels(this);
}

void TForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    if (!Event->spontaneous())  // not a restore from the task bar
        FormShow();
}

void TForm::closeEvent(QCloseEvent* Event)
{
    FormCloseQuery();
    Event->accept();
}

// Qt clicks a button on Enter only in dialogs, and only its default one; here the focused one is clicked.
// An edit box passes its Return on to the window too; that one is left alone.
void TForm::keyPressEvent(QKeyEvent* Event)
{
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    auto* Button = qobject_cast<QPushButton*>(focusWidget());
    if (!Enter || !Button || Event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(Event);
        return;
    }
    if (!Event->isAutoRepeat())  // holding the key clicks once, as with Space
        Button->click();
    Event->accept();
}

void TForm::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Controls that take the mouse accept their events; what arrives here fell on the free area.
    Event->accept();
    FormDblClick();
}

void TForm::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    if (!FormEraseBackground(Painter))
        Painter.fillRect(rect(), palette().color(QPalette::Button));
}

bool TForm::event(QEvent* Event)
{
    const bool Result = QWidget::event(Event);
    switch (Event->type()) {
    case QEvent::ApplicationPaletteChange: FormSysColorChange(); break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize: NoticeFrame(); break;
    default: break;
    }
    return Result;
}

// The window manager frames a window after it is mapped and then moves it; the frame shows as a difference
// between the outer and the client geometry.
void TForm::NoticeFrame()
{
    if (FrameReported || !isVisible() || frameGeometry().size() == size())
        return;
    FrameReported = true;
    FormFramed();
}
