// The device scale a surface is drawn at, from what the compositor tells of the output it is on,
// and the buffer size that follows. Pure arithmetic, without the connection.
#pragma once

namespace device_scale {

struct Output {
    int scale;            // wl_output.scale (1 where the compositor tells none)
    int fractional120;    // wp_fractional_scale_v1's preferred scale for the surface, in 120ths (0: none)
    bool viewporter;      // wp_viewporter is offered, so a buffer may be shown at another size
    int modeWidth;        // the output mode's width in device pixels (0: unknown)
    int logicalWidth;     // xdg_output's logical width (0: unknown)
};

float choose(const Output& output);
// The fractional preferred scale where it is offered (with the viewporter); else, with the
// viewporter, the mode over the logical width where that is not whole (a compositor that rounds
// wl_output.scale up for a fractional one); else wl_output.scale. Never below 1/120.

bool whole(float scale);
// Whether the scale is an integer: the buffer scale carries it, no viewport is needed.

int deviceSize(int logical, float scale);
// A logical length in device pixels: round(logical * scale), at least 1.

}  // namespace device_scale
