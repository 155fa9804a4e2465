// An animated GIF written frame by frame through Debian's giflib into a seekable output file: each
// frame with its own colour table, shown for a fixed delay, the animation looping for ever. The
// picture's size is that of the largest frame of the run (the widest and the tallest); a smaller
// frame is centred in it, as the program centres every window it builds, and each frame is cleared
// to the background after its time, so around a smaller frame lies the background (transparent in
// a browser), not the picture before it.
#pragma once

struct GifWriter;
struct OutputFile;

GifWriter* openGif(OutputFile* output, int delayCentiseconds);
// Null when the animation cannot be started (the output then holds the reason).
bool addGifFrame(GifWriter* writer, const unsigned char* rgbTopFirst, int width, int height);
// Each frame whole, at its own size (at most 65535x65535, as a GIF holds no more).
bool closeGif(GifWriter* writer, bool* hadFrames);
// Ends the animation, then sets the picture's size and the frames' places in what was written;
// false when any part of it could not be made or written (or no frame came, which *hadFrames
// tells apart). The output itself is finished by the caller.
