// The bevel: a lowered line that parts groups of controls.
#include "Bevel.h"

#include <QMouseEvent>
#include <QPainter>

TBevel::TBevel(QWidget* Parent) : QWidget(Parent) {}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.setPen(palette().color(QPalette::Dark));
    // A vertical groove: a dark line in column 0 and a light one in column 1, both the full
    // height.
    Painter.drawLine(0, 0, 0, height() - 1);
    Painter.setPen(palette().color(QPalette::Light));
    Painter.drawLine(1, 0, 1, height() - 1);
}

// Accepting the mouse here keeps clicks on the bevel from reaching the form, whose double-click
// hook would fire otherwise.
void TBevel::mousePressEvent(QMouseEvent* Event) { Event->accept(); }

void TBevel::mouseReleaseEvent(QMouseEvent* Event) { Event->accept(); }

void TBevel::mouseDoubleClickEvent(QMouseEvent* Event) { Event->accept(); }
