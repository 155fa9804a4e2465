// An animated GIF written frame by frame through Debian's giflib into an output file: each frame
// with its own colour table, shown for a fixed delay, the animation looping for ever.
#pragma once

struct GifWriter;
struct OutputFile;

GifWriter* openGif(OutputFile* output, int delayCentiseconds);
// Null when the animation cannot be started (the output then holds the reason).
bool addGifFrame(GifWriter* writer, const unsigned char* rgbTopFirst, int width, int height);
// The first frame fixes the picture's size; a later frame of another size is cut to it.
bool closeGif(GifWriter* writer, bool* hadFrames);
// Ends the animation; false when any part of it could not be made or written (or no frame came,
// which *hadFrames tells apart). The output itself is finished by the caller.
