// What assistive technology reads and sets on the controls with a value, in the units the window shows.
#pragma once

#include <functional>

#include <QString>

// What assistive technology reads and sets on a control with a value: the value in the units the window shows
// (Hz, dB, degrees, ms), not a raw position.
struct TValueScale {
    std::function<double(int Position)> Value;
    std::function<int(double Value)> Position;
    std::function<QString(int Position)> Text;  // the value with its unit, as the window would show it
    double Step = 1;                            // the smallest change, in the value's unit
};

// What assistive technology reads and sets on a control that is not a track bar, in the units the window shows.
struct TAccessibleValue {
    std::function<double()> Current;
    std::function<void(double)> Set;
    std::function<QString()> Text;  // the value with its unit, as the window would show it
    double Minimum = 0;
    double Maximum = 0;
    double Step = 1;
};
