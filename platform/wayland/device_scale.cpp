// The device-scale rule. A fractional scale comes in 120ths, and a mode over a logical width is a
// ratio of two integers: both are kept in single precision, as the GL tables multiply by them.
#include "platform/wayland/device_scale.h"

#include <cmath>

namespace device_scale {

float choose(const Output& output) {
    if (output.viewporter && output.fractional120 > 0) {
        return static_cast<float>(output.fractional120) / 120.0f;
    }
    if (output.viewporter && output.modeWidth > 0 && output.logicalWidth > 0 &&
        output.modeWidth % output.logicalWidth != 0) {
        // 120ths, as a fractional scale would say it: 1920 over 1280 is 1.5 exactly.
        const long ratio120 = std::lround(120.0 * output.modeWidth / output.logicalWidth);
        return static_cast<float>(ratio120 > 0 ? ratio120 : 1) / 120.0f;
    }
    return static_cast<float>(output.scale > 0 ? output.scale : 1);
}

bool whole(float scale) { return scale == std::floor(scale); }

int deviceSize(int logical, float scale) {
    const long size = std::lround(static_cast<double>(logical) * scale);
    return size > 0 ? static_cast<int>(size) : 1;
}

}  // namespace device_scale
