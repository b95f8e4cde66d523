// The phase-offset picture's wave: one period of a sine as one y per pixel column.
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
