// For builds without giflib (the Windows cross-build): --gif reports that it cannot write.
#include "tools/gif_writer.h"
#include "platform/common/output_file.h"

GifWriter* openGif(OutputFile* output, int) {
    failOutput(output, "this build has no GIF support (giflib)");
    return nullptr;
}

bool addGifFrame(GifWriter*, const unsigned char*, int, int) { return false; }

bool closeGif(GifWriter*, bool* hadFrames) {
    *hadFrames = false;
    return false;
}
