// Height map of the background texture: a byte grid grown by two-by-two subdivision on a torus.
#pragma once

#include <cstdint>
#include <vector>

// A tile of Width x Height cells stored with a one-cell border on every side, row by row:
// cell (x, y) lies at (y + 1) * (Width + 2) + (x + 1). The border is scratch space and is stale afterwards.
struct THeightMap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Cells;
};

// Grows a Cols x Rows grid of 128 by Steps doublings into a (Cols * 2^Steps) x (Rows * 2^Steps) tile that
// joins itself seamlessly. Draws from the shared generator in a fixed order, 2 + 4 * w * h draws per level
// over a w x h grid, so one seed gives the same map on every run and machine.
THeightMap GenerateHeightMap(int32_t Cols, int32_t Rows, int32_t Steps);

// Low 8 bits of Sum / 14 (the weighted mean of a child's parents) plus a noise draw in
// Bias .. Bias + Range - 1. It wraps rather than clamps, which gives the texture its sharp contours.
uint8_t ChildValue(int32_t Sum, uint32_t Range, int32_t Bias);
