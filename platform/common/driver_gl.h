// The system's GL as a table (platform/backend.h's GlCalls): the driver's own entry points, looked
// up once in its libraries. The desktop program defines the GL names itself
// (face_gl_calls.cpp), so they are never looked up through the program's own namespace.
#pragma once

#include "platform/backend.h"

namespace driver_gl {

const GlCalls* calls();
// The driver's entries, unchanged (X11's table). Missing libraries give entries that do nothing.

const GlCalls* scaledCalls();
// The same, but glViewport and glPixelZoom in device pixels: the program's values times the
// device scale (a window drawn at device size on a scaled output); at a fractional zoom the
// pixel transfer is enlarged in memory by software_gl and drawn unzoomed.

void setDeviceScale(float scale);
// The scale of the window being drawn; when it changed, the last viewport and zoom the program
// gave are given again at the new scale.

const char* renderer();
// GL_RENDERER of the current context ("" without one).

bool softwareRasterizer(const char* rendererName);
// Whether the renderer is one of Mesa's software rasterizers (llvmpipe, softpipe, swrast), where
// the layer's own drawing and plain pixels cost less than the driver's GL.

enum class Presenter { automatic, pixels, gl };
Presenter presenterAsked();
// TARNIVE_PRESENT: "pixels" draws in memory and presents plain pixels, "gl" always draws with the
// driver's GL; anything else leaves it to the renderer.

}  // namespace driver_gl
