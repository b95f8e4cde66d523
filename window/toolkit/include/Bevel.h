// The bevel: a lowered line that parts groups of controls.
#pragma once

#include <QWidget>

// A single lowered vertical line on the left edge; takes the mouse events over it.
// No signal of its own. Unlike a QFrame line: drawn in the palette's dark and light colours whatever the style,
// and it swallows the mouse events over it.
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
