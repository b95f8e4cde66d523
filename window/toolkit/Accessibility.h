// Thin toolkit layer over Qt Widgets: the controls and window behaviour that the forms rely on.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QWidget>

class QPainter;

// Number × Numerator / Denominator, rounded half away from zero; the rounding of the form scaling.
int MulDiv(int Number, int Numerator, int Denominator);

// A design coordinate scaled from the designed text height to the measured one.
int ScaleByTextHeight(int Value, int MeasuredTextHeight, int DesignedTextHeight);
QRect ScaleByTextHeight(const QRect& Rect, int MeasuredTextHeight, int DesignedTextHeight);

// Milliseconds since the system started, wrapped to a signed 32-bit value.
int32_t TickCount();

// The user's decimal separator as one character; "." where the locale's is not a single ASCII character.
char LocaleDecimalSeparator();

// The text of the program's task bar entry. Kept apart from QGuiApplication::applicationDisplayName, which
// the X11 platform would append to every window title.
void SetApplicationTitle(const QString& Title);
QString ApplicationTitle();

// The desktop's name for the program: its desktop entry and icon are called so.
inline constexpr char ApplicationId[] = "org.varnel.Varnel";
// Gives every window the program's icon (48 to 256 pixels, for the title and task bars) and tells the desktop
// which entry the windows belong to.
void UseApplicationIcon();

// What assistive technology reads and sets on a control with a value: the value in the units the window shows
// (Hz, dB, degrees, ms), not a raw position.
struct TValueScale {
    std::function<double(int Position)> Value;
    std::function<int(double Value)> Position;
    std::function<QString(int Position)> Text;  // the value with its unit, as the window would show it
    double Step = 1;                            // the smallest change, in the value's unit
};

// Horizontal or vertical track bar. Vertical bars have Min at the top; the arrow keys Left/Up and PageUp
// move toward Min, Right/Down and PageDown toward Max. Change fires once for every change of the stored
// position, by the user or by code, and never for a position set to the value it already has.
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
    void SetPosition(int Value) { setValue(Value); }  // clamped into [Min, Max]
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
    int FThumbLength = 20;
    std::vector<int> FTicks;
    TValueScale FValueScale;
};

// Edit box. Change fires on every change of the text, typed or set by code; Exit when the focus moves to
// another control (not when the whole window is deactivated or a context menu opens).
class TEditBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int tag READ Tag WRITE SetTag)

public:
    explicit TEditBox(QWidget* Parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& Value) { setText(Value); }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }

signals:
    void Change(TEditBox* Sender);
    void Exit(TEditBox* Sender);

protected:
    void focusOutEvent(QFocusEvent* Event) override;

private:
    int FTag = 0;
};

// Drop-down list without typing. Select fires only when the user picks an item; code that sets the item
// index reports nothing. Adding items never selects one. DropDown fires as the list is about to open, by mouse
// or keyboard; items changed then are the ones it shows.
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

private:
    int FItemHeight = 0;
};

// Check box. Click fires whenever the checked state changes, by the user or by code, and not when it is set
// to the state it already has. The whole box rectangle reacts to the mouse.
class TCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TCheckBox(QWidget* Parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool Value) { setChecked(Value); }

signals:
    void Click(TCheckBox* Sender);

protected:
    bool hitButton(const QPoint& Pos) const override;
};

// Push button that switches something on and off. It looks like any push button; assistive technology hears it
// as a toggle, checked while On.
class TSwitchButton : public QPushButton {
    Q_OBJECT

public:
    explicit TSwitchButton(QWidget* Parent = nullptr);

    bool On() const { return FOn; }
    void SetOn(bool Value);

private:
    bool FOn = false;
};

// Label. Transparent by default (the window background shows around the text); an opaque one fills with
// the button face. Auto-size labels take the size of their text: a right-aligned one keeps its right edge,
// any other its left edge. Labels take the mouse events over them, so they never reach the window.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool autoSize READ AutoSize WRITE SetAutoSize)

public:
    explicit TLabel(QWidget* Parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& Value);
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    void AdjustBounds();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

private:
    bool FAutoSize = true;
};

// Sizes every auto-size label that is a direct child of Form to its text.
void AutoSizeLabels(QWidget* Form);

// A single lowered vertical line on the left edge; takes the mouse events over it.
class TBevel : public QWidget {
    Q_OBJECT

public:
    explicit TBevel(QWidget* Parent = nullptr);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
};

// Line drawing in the screen's own pixels, so that a line stays one unbroken pixel wide on a scaled screen (a
// scale of 1.5 puts 1.5 screen pixels in each of the window's). LineTo draws from the pen position up to, not
// including, the end point, and leaves the pen there.
class TCanvas {
public:
    // A canvas over Size window pixels, at the scale Painter paints with.
    TCanvas(QPainter& Painter, const QSize& Size);

    // The area in screen pixels, the unit of every coordinate below.
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetPenColor(const QColor& Color);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);

private:
    QPainter& Painter;
    int FWidth;
    int FHeight;
    QPoint PenPosition;
};

// Screen pixels per window pixel for what Painter paints now: the screen's scale factor, or the pixel ratio of
// the image it paints into.
double PaintScale(const QPainter& Painter);

// The pixels LineTo sets from (X0, Y0) toward (X1, Y1), the end point excluded.
std::vector<QPoint> LinePixels(int X0, int Y0, int X1, int Y1);

// What assistive technology reads and sets on a control that is not a track bar, in the units the window shows.
struct TAccessibleValue {
    std::function<double()> Current;
    std::function<void(double)> Set;
    std::function<QString()> Text;  // the value with its unit, as the window would show it
    double Minimum = 0;
    double Maximum = 0;
    double Step = 1;
};

// A control without a background of its own that its owner paints. Mouse positions are client
// coordinates. After a left-button press the moves and the release reach the box until that button is
// released, also outside its bounds; with other buttons only while the pointer is over it. A double click
// arrives as a second MouseDown. A box given a focus policy shows a focus frame while it has the focus and
// reports the keys pressed then; given a value, assistive technology sees it as a slider.
class TPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit TPaintBox(QWidget* Parent = nullptr);

    void SetAccessibleValue(TAccessibleValue Value) { FAccessibleValue = std::move(Value); }
    const TAccessibleValue& AccessibleValue() const { return FAccessibleValue; }
    // Tells assistive technology that the value changed.
    void ValueChanged();

signals:
    // The canvas pen starts in the window-text colour.
    void Paint(TPaintBox* Sender, TCanvas& Canvas);
    void MouseDown(TPaintBox* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseMove(TPaintBox* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseUp(TPaintBox* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // Key is a Qt::Key; the box has the focus. Keys that the box does not use go on to the window.
    void KeyDown(TPaintBox* Sender, int Key, Qt::KeyboardModifiers Shift, bool& Used);
    void Enter(TPaintBox* Sender);  // the box took the focus
    void Exit(TPaintBox* Sender);   // and lost it

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    bool Reaches(const QMouseEvent* Event) const;

    bool Captured = false;  // a left-button press is held
    TAccessibleValue FAccessibleValue;
};

// Sets the enabled state of each control, in list order.
void EnableControls(std::initializer_list<QWidget*> Controls, bool Enabled);

// Room the window manager's frame takes around a window, in window pixels, as far as a window has to leave it.
inline constexpr QSize FrameAllowance(8, 32);

// The font's pixel size for a form of DesignClient laid out at DesignTextHeight: Pixels, or as much smaller as
// the form needs to fit Area with its frame (a scaled screen may hold fewer window pixels than the form has).
// TextHeight gives the measured text height of a pixel size; an empty Area takes Pixels.
int FittingFontPixels(int Pixels, const QSize& DesignClient, int DesignTextHeight, const QSize& Area,
                      const std::function<int(int Pixels)>& TextHeight);

// The font the forms were laid out with: 11 pixels at 100 pixels per inch, 13 pixels of text height.
inline constexpr int DesignFontPixels = 11;
inline constexpr int DesignFontTextHeight = 13;

// A top-level window with a fixed single border, a system menu, a minimize and a close box, and no maximize
// box. The hooks below stand for the window's events; the background is painted by FormEraseBackground or, when that
// declines, filled with the button-face colour.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* Parent = nullptr);

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& Value) { setWindowTitle(Value); }
    // Outer position and size in screen pixels, border included once the window is on the screen.
    int Left() const { return frameGeometry().x(); }
    int Top() const { return frameGeometry().y(); }
    int Width() const { return frameGeometry().width(); }
    int Height() const { return frameGeometry().height(); }
    void MoveTo(int NewLeft, int NewTop) { move(NewLeft, NewTop); }
    // Paints the whole window now, background first.
    void Repaint() { repaint(); }

protected:
    // Gives the window and every control its design font (DesignPixels high at 100 pixels per inch, scaled
    // by the screen's, and smaller where the form would not fit the screen's available area), then scales all
    // positions and sizes by the font's measured text height over DesignTextHeight, and fixes the client size.
    // Call once, after the controls exist.
    void ApplyDesignFont(int DesignPixels, int DesignTextHeight);

    virtual void FormShow() {}
    // The window system has put its frame around the shown window, once per window: from now on Left, Top,
    // Width and Height are those of the frame. Never comes where windows have no frame.
    virtual void FormFramed() {}
    // The window is asked to close; the request is always granted.
    virtual void FormCloseQuery() {}
    virtual void FormDblClick() {}
    // Returns whether it painted the background.
    virtual bool FormEraseBackground(QPainter&) { return false; }
    virtual void FormSysColorChange() {}

    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    // Enter and Return click the focused push button, as Space does.
    void keyPressEvent(QKeyEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    void NoticeFrame();

    bool FrameReported = false;
};
