#include "raster/frame_buffer.h"
unsigned char* FrameBuffer = nullptr;
