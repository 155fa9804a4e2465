/*
 * Decodes a GIF held in memory into plain structures that tests can compare. decodeGif has giflib
 * pull the bytes through readMemory, slurps the whole file, then checks the looping extension and
 * lets readFrame turn each image's colour indexes into RGB. The first failure stops the work and
 * leaves its reason in the error string. The results are copies, so they outlast the giflib
 * handle, which is closed on success and failure alike once it has been opened.
 */
#include "tests/scenario/gif_reading.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

// The string is borrowed, not copied, and must stay alive and unchanged until the decoder is
// closed.
struct MemoryFile {
    const std::string* bytes;
    size_t at;
};

int readMemory(GifFileType* gif, GifByteType* to, int size) {
    MemoryFile* file = static_cast<MemoryFile*>(gif->UserData);
    // The position never passes the end, so the subtraction cannot wrap. At the end the count
    // falls short of the request, which giflib takes as a read error.
    const size_t count = std::min(static_cast<size_t>(size), file->bytes->size() - file->at);
    std::memcpy(to, file->bytes->data() + file->at, count);
    file->at += count;
    return static_cast<int>(count);
}

bool loopsForEver(const SavedImage& first) {
    // The loop count sits in the block after the application name, so the search stops one short
    // of the last block.
    for (int index = 0; index + 1 < first.ExtensionBlockCount; ++index) {
        const ExtensionBlock& block = first.ExtensionBlocks[index];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
            const ExtensionBlock& data = first.ExtensionBlocks[index + 1];
            // After the leading 1 come the two bytes of the repeat count, low byte first, and 0
            // means without end.
            return data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
        }
    }
    return false;
}

bool readFrame(GifFileType* gif, int index, GifFrame* frame, std::string* error) {
    const SavedImage& image = gif->SavedImages[index];
    frame->left = image.ImageDesc.Left;
    frame->top = image.ImageDesc.Top;
    frame->width = image.ImageDesc.Width;
    frame->height = image.ImageDesc.Height;
    GraphicsControlBlock timing;
    if (DGifSavedExtensionToGCB(gif, index, &timing) != GIF_OK) {
        *error = "frame " + std::to_string(index) + " has no graphic control extension";
        return false;
    }
    frame->disposal = timing.DisposalMode;
    frame->delay = timing.DelayTime;
    // A frame's own colour table takes precedence over the one shared by the file.
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map == nullptr) {
        *error = "frame " + std::to_string(index) + " has no colours";
        return false;
    }
    // Widened before multiplying, since 65535 x 65535 does not fit in an int.
    const size_t pixels = static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height);
    frame->rgb.resize(pixels * 3);
    for (size_t pixel = 0; pixel < pixels; ++pixel) {
        const int entry = image.RasterBits[pixel];
        if (entry >= map->ColorCount) {
            *error = "frame " + std::to_string(index) + " uses a colour past its table";
            return false;
        }
        frame->rgb[pixel * 3] = map->Colors[entry].Red;
        frame->rgb[pixel * 3 + 1] = map->Colors[entry].Green;
        frame->rgb[pixel * 3 + 2] = map->Colors[entry].Blue;
    }
    return true;
}

}  // namespace

bool decodeGif(const std::string& file, GifPicture* picture, std::string* error) {
    MemoryFile memory{&file, 0};
    int code = 0;
    GifFileType* gif = DGifOpen(&memory, readMemory, &code);
    if (gif == nullptr) {
        *error = GifErrorString(code);
        return false;
    }
    bool read = DGifSlurp(gif) == GIF_OK;
    if (!read) {
        *error = GifErrorString(gif->Error);
    }
    picture->width = gif->SWidth;
    picture->height = gif->SHeight;
    picture->loopsForEver = read && gif->ImageCount > 0 && loopsForEver(gif->SavedImages[0]);
    // A failed slurp leaves no frames, and the loop below is then skipped.
    picture->frames.assign(read ? static_cast<size_t>(gif->ImageCount) : 0, GifFrame());
    for (int index = 0; read && index < gif->ImageCount; ++index) {
        read = readFrame(gif, index, &picture->frames[index], error);
    }
    DGifCloseFile(gif, &code);
    return read;
}
