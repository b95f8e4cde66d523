// The label, sized to its text, transparent or filled, taking the mouse events over it.
#pragma once

#include <QLabel>
#include <QString>

// Label. Transparent by default (the window background shows around the text); an opaque one fills with
// the button face. Auto-size labels take the size of their text: a right-aligned one keeps its right edge,
// any other its left edge. Labels take the mouse events over them, so they never reach the window.
// No signal of its own. Unlike a QLabel: it takes the size of its text by default, aligns to the top left, fills
// with the button face when opaque, and swallows the mouse events over it, which a QLabel passes on to the window.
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
