// The phase-offset picture: while output runs, the sine at the engine's offset, which a drag or the arrow keys move,
// or the values of a signal that has them; the offset shown beside it while it is in use.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "AccessibleValue.h"
#include "SignalPanel.h"
#include "Toolkit.h"

class TVarnel;

class TPhasePicture : public QObject {
    Q_OBJECT

public:
    using TEngineOf = std::function<TVarnel*()>;           // null once the window has let its engine go
    using TValuesOf = std::function<TPictureValues(int)>;  // what plays, for a box so many pixels wide

    TPhasePicture(TPaintBox& Box, TLabel& Offset, TLabel& OffsetCaption, TEngineOf EngineOf, TValuesOf ValuesOf);

    // Whether the offset moves what plays; where it does not, the box takes no drag or key and says Reason to the
    // pointer and to a screen reader.
    void SetApplies(bool Value, const QString& Reason);
    // The offset in degrees as the label shows it, within no fixed range: a drag may go round several times.
    TAccessibleValue AccessibleValue();

private:
    void Paint(TPaintBox* Sender, TCanvas& Canvas);
    void MouseDown(TPaintBox* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseMove(TPaintBox* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseUp(TPaintBox* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void KeyDown(TPaintBox* Sender, int Key, Qt::KeyboardModifiers Shift, bool& Used);
    bool Playing() const;
    void ChangeOffset(double Radians);
    QString OffsetText() const;
    void ShowOffset(bool Value);

    TPaintBox& Box;
    TLabel& Offset;
    TLabel& OffsetCaption;
    TEngineOf EngineOf;
    TValuesOf ValuesOf;
    bool Applies = true;
    bool DragEnabled = false;  // a drag is in progress
    int DragX = 0;             // the drag's last x, in box pixels
};
