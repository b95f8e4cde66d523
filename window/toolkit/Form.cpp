// The form: a top-level window of fixed size whose hooks stand for its events.
#include "Form.h"

#include <algorithm>
#include <cmath>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "Accessibility.h"
#include "ComboBox.h"
#include "Label.h"
#include "Scaling.h"
#include "TrackBar.h"

void EnableControls(std::initializer_list<QWidget*> Controls, bool Enabled)
{
    for (QWidget* Control : Controls)
        Control->setEnabled(Enabled);
}

TForm::TForm(QWidget* Parent) : QWidget(Parent)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The whole client area is painted here, by the background hook or with the button face.
    setAttribute(Qt::WA_OpaquePaintEvent);
    UseToolkitAccessibility();  // a window or a dialog to assistive technology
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
