// The program's GL names answered in memory, as a table (platform/backend.h's GlCalls), for a
// desktop backend that presents the pixels itself where the system's GL would draw in software
// anyway: the state changes are software_gl_context's, the drawing software_gl's, bit for bit the
// simulated desktop's. A clear and one whole-zoom draw over the whole target are kept lazily
// (software_gl_frame.h): a presenter reads the target through zoomedSource or colourOf.
#pragma once

#include "platform/backend.h"
#include "platform/common/software_gl.h"
#include "platform/common/software_gl_context.h"

namespace software_gl_calls {

const GlCalls* calls();
// The table: every entry works on the bound context and target.

void bind(software_gl::Context* context, software_gl::Target* target, float deviceScale);
// What the calls change and draw into from now on. A null context: every call does nothing (no
// current context); a null target: the state changes, nothing is drawn (a context whose window is
// gone). The target is in device pixels: the pixel transfer's zoom is multiplied by deviceScale.

void setDeviceScale(float deviceScale);
// The bound target was made again at another device scale: transfers from now on zoom by it.

void unbind();
// No current context.

}  // namespace software_gl_calls
