// The movement rule written the plain way, line by line: the definition of what step_world does,
// which the tests, the step fuzzer and the benchmarks hold the fast step against.
#pragma once

#include "core/particle_world.h"
#include "core/pixel_encoding.h"

// The rule. One call visits the particles from the last slot down, and for each:
//
//   1. Slot check: a slot whose particle names another slot is skipped (no draw, no plot).
//   2. Pick-up: on a colour marker (flow value 214 to 255) the particle takes the marker's colour.
//   3. Fixed: a particle of threshold 255 goes straight to the plot.
//   4. Neighbourhood: the counts c0..c7 of its eight neighbour cells in direction order; the
//      neighbourhood wraps round the world's edges. The crowd is their sum.
//   5. Push: h = left column - right column, v = upper row - lower row (corners count in both).
//   6. Threshold: a crowd below the particle's threshold cancels the push, with no draw.
//   7. Tie-break: otherwise a push of (0, 0) becomes (+-1, +-1) from two draws, odd +1, even -1.
//   8. Drift: a flow value of 0 to 7 adds that direction's offsets to (h, v).
//   9. Direction: the direction whose offsets have the signs of (h, v); at (0, 0) the particle
//      stays and draws nothing more.
//  10. Turn: one draw; its low two bits 1 turn one step counter-clockwise, 3 one step clockwise.
//  11. Move: only into an empty cell (count 0). A target on the border (column 0, column 639,
//      row 0, row 479, tested in that order) sends the particle to that border's start pixel
//      with its start colour instead. The counts follow the particle at once.
//  12. Plot: at its position, in its colour, as they are now.
//
// The random draws run on from particle to particle and frame to frame through draw_random_byte.
void reference_step_world(ParticleWorld& world, const FrameTarget& target,
                          const PixelFormatInfo& format);

// Clears the target's width x height pixels row by row, then takes one reference step into it.
void reference_render_frame(ParticleWorld& world, const FrameTarget& target,
                            const PixelFormatInfo& format);
