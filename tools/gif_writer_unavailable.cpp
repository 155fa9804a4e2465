// For builds without giflib (the Windows cross-build): --gif reports that it cannot write.
#include <cstdio>

#include "tools/gif_writer.h"

GifWriter* openGif(const char*, int) {
    std::fputs("tarnive-capture: this build has no GIF support (giflib)\n", stderr);
    return nullptr;
}

bool addGifFrame(GifWriter*, const unsigned char*, int, int) { return false; }

bool closeGif(GifWriter*) { return false; }
