// An animated GIF written frame by frame through Debian's giflib: each frame with its own colour
// table, shown for a fixed delay, the animation looping for ever.
#pragma once

struct GifWriter;

GifWriter* openGif(const char* path, int delayCentiseconds);
// Null when the file cannot be created.
bool addGifFrame(GifWriter* writer, const unsigned char* rgbTopFirst, int width, int height);
// The first frame fixes the picture's size; a later frame of another size is cut to it.
bool closeGif(GifWriter* writer);
// Ends the file; false when any part of it could not be written (or no frame came).
