// The wave picture: one period of a sine as one y per pixel column, or any signal's values as the rows each pixel
// column spans.
#pragma once

#include <vector>

// Centre line of a box Height pixels high: the middle row, one row higher when the height is even, so that
// both peaks fit the same distance from it.
int WaveCentre(int Height);

// The y of each column 0 .. Width - 1 of one period that starts half a period before the box centre,
// shifted by PhaseOffset radians: a positive sine goes up, the centre line is WaveCentre(Height) and the
// peaks reach 0 and 2 × WaveCentre(Height). Rounded to the nearest row, halves to even. Empty for widths
// under 2, where no half period fits.
std::vector<int> WavePoints(int Width, int Height, double PhaseOffset);

// The rows a pixel column spans, top to bottom inclusive.
struct TColumnRows {
    int Top;
    int Bottom;
    bool operator==(const TColumnRows&) const = default;
};

// Values spread evenly over Width columns, as an oscilloscope draws them: each column spans the rows of its own values
// and of the previous column's last one, so the trace is unbroken. A value v (in units of the level's peak) times
// Scale lies at row WaveCentre(Height) - v × WaveCentre(Height), as the sine's peaks do; rows beyond the box are held
// at its edges. Empty for no values or no columns.
std::vector<TColumnRows> ValueColumns(int Width, int Height, const std::vector<double>& Values, double Scale);
