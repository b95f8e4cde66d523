// The phase-offset picture: what it draws, how a drag and the keys move the offset, and what it says of it.
#include "PhasePicture.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "NumText.h"
#include "VarnelWave.h"
#include "WavePoints.h"

namespace {

constexpr int DegreesPerHalfTurn = 180;  // against pi radians
constexpr int OffsetKeyStep = 1;         // degrees of phase offset an arrow key moves
constexpr int OffsetPageStep = 10;       // and a page key
constexpr QChar DegreeSign(0x00B0);

double DegreesOf(double Radians) { return Radians * DegreesPerHalfTurn / std::numbers::pi; }
double RadiansOf(double Degrees) { return Degrees * std::numbers::pi / DegreesPerHalfTurn; }

}  // namespace

TPhasePicture::TPhasePicture(TPaintBox& Box, TLabel& Offset, TLabel& OffsetCaption, TEngineOf EngineOf,
                             TValuesOf ValuesOf)
    : QObject(&Box), Box(Box), Offset(Offset), OffsetCaption(OffsetCaption), EngineOf(std::move(EngineOf)),
      ValuesOf(std::move(ValuesOf))
{
    connect(&Box, &TPaintBox::Paint, this, &TPhasePicture::Paint);
    connect(&Box, &TPaintBox::MouseDown, this, &TPhasePicture::MouseDown);
    connect(&Box, &TPaintBox::MouseMove, this, &TPhasePicture::MouseMove);
    connect(&Box, &TPaintBox::MouseUp, this, &TPhasePicture::MouseUp);
    connect(&Box, &TPaintBox::KeyDown, this, &TPhasePicture::KeyDown);
    connect(&Box, &TPaintBox::Enter, this, [this] { ShowOffset(true); });
    connect(&Box, &TPaintBox::Exit, this, [this] { ShowOffset(DragEnabled); });
}

void TPhasePicture::SetApplies(bool Value, const QString& Reason)
{
    Applies = Value;
    Box.setEnabled(Value);
    Box.setToolTip(Value ? QString() : Reason);
    Box.setAccessibleDescription(Value ? QString() : Reason);
    if (!Value)
        ShowOffset(false);
    Box.repaint();
}

TAccessibleValue TPhasePicture::AccessibleValue()
{
    TAccessibleValue Value;
    Value.Current = [this] {
        const TVarnel* Engine = EngineOf();
        return Engine ? std::round(DegreesOf(Engine->PhaseOffset())) : 0.0;
    };
    Value.Set = [this](double Degrees) {
        if (Playing())
            ChangeOffset(RadiansOf(Degrees));
    };
    Value.Text = [this] { return OffsetText(); };
    Value.Minimum = std::numeric_limits<double>::lowest();
    Value.Maximum = std::numeric_limits<double>::max();
    Value.Step = OffsetKeyStep;
    return Value;
}

// Nothing while output is off: the window background shows through the box. Values fill the box with their peak at
// their scale; the rare higher ones are held at the edges.
void TPhasePicture::Paint(TPaintBox* Sender, TCanvas& Canvas)
{
    const TVarnel* Engine = EngineOf();
    if (!Engine || !Engine->Active())
        return;
    Canvas.SetPenColor(Sender->palette().color(QPalette::WindowText));
    const TPictureValues Picture = ValuesOf(Canvas.Width());
    if (!Picture.Values.empty()) {
        const std::vector<TColumnRows> Columns =
            ValueColumns(Canvas.Width(), Canvas.Height(), Picture.Values, Picture.Scale);
        for (size_t X = 0; X < Columns.size(); ++X) {
            Canvas.MoveTo(static_cast<int>(X), Columns[X].Top);
            Canvas.LineTo(static_cast<int>(X), Columns[X].Bottom + 1);
        }
        return;
    }
    const std::vector<int> Points = WavePoints(Canvas.Width(), Canvas.Height(), Engine->PhaseOffset());
    if (Points.empty())
        return;
    Canvas.MoveTo(0, Points[0]);
    for (size_t X = 1; X < Points.size(); ++X)
        Canvas.LineTo(static_cast<int>(X), Points[X]);
}

void TPhasePicture::MouseDown(TPaintBox*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int)
{
    if (!EngineOf())
        return;
    DragEnabled = Playing();
    DragX = X;
    ShowOffset(true);  // also while output is off, when moving changes nothing
}

void TPhasePicture::MouseMove(TPaintBox* Sender, Qt::KeyboardModifiers, int X, int)
{
    if (!DragEnabled || X == DragX || !Playing())
        return;
    // A drag across the whole box moves the wave by one period with the pointer.
    const double Width = Sender->width();
    const double Moved = EngineOf()->PhaseOffset() - ((X - DragX) / Width) * std::numbers::pi * 2;
    DragX = X;
    ChangeOffset(Moved);
}

void TPhasePicture::MouseUp(TPaintBox* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    ShowOffset(Sender->hasFocus());
    DragEnabled = false;
}

// The keyboard's way to the offset, keyed like the phase-difference track bar: Right and Down move it up by a
// degree, Left and Up down; the page keys by a larger step. Like a drag, it moves only while output runs.
void TPhasePicture::KeyDown(TPaintBox*, int Key, Qt::KeyboardModifiers, bool& Used)
{
    int Degrees = 0;
    switch (Key) {
    case Qt::Key_Right:
    case Qt::Key_Down: Degrees = OffsetKeyStep; break;
    case Qt::Key_Left:
    case Qt::Key_Up: Degrees = -OffsetKeyStep; break;
    case Qt::Key_PageDown: Degrees = OffsetPageStep; break;
    case Qt::Key_PageUp: Degrees = -OffsetPageStep; break;
    default: return;
    }
    Used = true;
    if (Playing())
        ChangeOffset(EngineOf()->PhaseOffset() + RadiansOf(Degrees));
}

bool TPhasePicture::Playing() const
{
    const TVarnel* Engine = EngineOf();
    return Engine && Engine->Active() && Applies;
}

void TPhasePicture::ChangeOffset(double Radians)
{
    EngineOf()->SetPhaseOffset(Radians);
    ShowOffset(true);
    Box.repaint();
    Box.ValueChanged();
}

QString TPhasePicture::OffsetText() const
{
    const TVarnel* Engine = EngineOf();
    const double Degrees = Engine ? DegreesOf(Engine->PhaseOffset()) : 0;
    return QString::fromStdString(FormatFixed(Degrees, 0, LocaleDecimalSeparator())) + DegreeSign;
}

void TPhasePicture::ShowOffset(bool Value)
{
    if (Value && EngineOf())
        Offset.SetCaption(OffsetText());
    Offset.setVisible(Value);
    OffsetCaption.setVisible(Value);
}
