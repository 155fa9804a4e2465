// Frames drawn in memory and put on the window as plain pixels, where the GLX context's GL is
// Mesa's software rasterizer (or TARNIVE_PRESENT=pixels): what gl_context.cpp, swap_pacing.cpp
// and shm_presenter.cpp share.
#pragma once

#include "platform/backend.h"
#include "platform/common/software_gl.h"
#include "platform/x11/x11_layer.h"

namespace x11 {

// ---- gl_context.cpp
const GlCalls* glCalls();
// The current context's GL: the software table's for a context presented as pixels, else the driver's.
const software_gl::Target* pixelsToPresent(const WindowRecord& window);
// The frame drawn in memory for the window, while a context presented as pixels draws into it; else null.
int visualDepth(const WindowRecord& window);
// The depth of the window's visual, as its pixel format has it (0 without one).

// ---- shm_presenter.cpp
void preparePixels(const WindowRecord& window, const software_gl::Target& pixels);
// The frame written into the window's next free image in the visual's layout (an image the
// server may still be reading is waited for first).
bool putPixels(const WindowRecord& window, const software_gl::Target& pixels);
// The frame (prepared first if it is not) put on the window: XShmPutImage of a shared image, or
// XPutImage where the server lacks MIT-SHM or cannot attach our memory (a remote server).
void releasePixelImages(HWND window);
// The window is going away: its images and segments are let go of.
void releaseAllPixelImages();
// The connection is closing: every window's images go, and the next connection is asked afresh.

}  // namespace x11
