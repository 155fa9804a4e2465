// The window's icon as _NET_WM_ICON carries it: for each size, its width and height, then
// width x height pixels as 0xAARRGGBB, rows top first. Generated at build time from the icons
// that the capture tool makes of the program's own picture (tools/icon_source.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace x11 {

extern const uint32_t windowIconCardinals[];
extern const size_t windowIconCardinalCount;

}  // namespace x11
