// The form: a top-level window of fixed size whose hooks stand for its events.
#pragma once

#include <initializer_list>

#include <QString>
#include <QWidget>

class QPainter;

// Sets the enabled state of each control, in list order.
void EnableControls(std::initializer_list<QWidget*> Controls, bool Enabled);

// A top-level window with a fixed single border, a system menu, a minimize and a close box, and no maximize
// box. The hooks below stand for the window's events; the background is painted by FormEraseBackground or, when that
// declines, filled with the button-face colour.
// Qt's events behind the hooks: FormShow is showEvent (not for a restore from the task bar); FormFramed comes
// from the Show, Move and Resize events once the frame shows; FormCloseQuery is closeEvent; FormDblClick is
// mouseDoubleClickEvent on the free area; FormEraseBackground is paintEvent; FormSysColorChange is
// ApplicationPaletteChange. Unlike a QWidget window: Enter and Return click the focused push button (Qt does that
// only in dialogs, and for the default button), and the size is fixed by ApplyDesignFont.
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
