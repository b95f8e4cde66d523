// Every signal's panel, made once for the main form's stack: the one place that pairs a signal with its panel.
#pragma once

#include <vector>

#include "Signal.h"

class QWidget;
class TSignalPanel;

struct TPanelOf {
    TSignalKind Kind;
    TSignalPanel* Panel;  // owned by the parent given; white and pink noise share one
};

// A signal with no controls of its own (the steady tone) gets an empty panel.
std::vector<TPanelOf> MakeSignalPanels(QWidget* Parent);
