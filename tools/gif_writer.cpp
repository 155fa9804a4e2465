#include "tools/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct GifWriter {
    GifFileType* file;
    int delay;
    int width;   // of the logical screen, 0 until the first frame
    int height;
    bool failed;
    std::vector<GifPixelType> indices;
};

namespace {

uint32_t packed(const unsigned char* pixel) {
    return (static_cast<uint32_t>(pixel[0]) << 16) | (static_cast<uint32_t>(pixel[1]) << 8) | pixel[2];
}

// The frame's own colours when there are at most 256 of them (the demo has a handful), else a
// fixed 6x7x6 colour cube with each pixel taken to its cell.
ColorMapObject* indexFrame(const unsigned char* rgb, int stride, int width, int height,
                           std::vector<GifPixelType>& indices) {
    std::unordered_map<uint32_t, int> palette;
    std::vector<uint32_t> colours;
    indices.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    bool fits = true;
    for (int y = 0; y < height && fits; ++y) {
        for (int x = 0; x < width && fits; ++x) {
            const uint32_t colour = packed(rgb + (static_cast<size_t>(y) * stride + x) * 3);
            auto entry = palette.find(colour);
            if (entry == palette.end()) {
                fits = colours.size() < 256;
                entry = palette.emplace(colour, static_cast<int>(colours.size())).first;
                colours.push_back(colour);
            }
            indices[static_cast<size_t>(y) * width + x] = static_cast<GifPixelType>(entry->second);
        }
    }
    if (!fits) {
        colours.clear();
        for (int index = 0; index < 252; ++index) {
            colours.push_back(static_cast<uint32_t>((index / 42) * 51) << 16 |
                              static_cast<uint32_t>((index / 6 % 7) * 255 / 6) << 8 |
                              static_cast<uint32_t>((index % 6) * 51));
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* pixel = rgb + (static_cast<size_t>(y) * stride + x) * 3;
                indices[static_cast<size_t>(y) * width + x] =
                    static_cast<GifPixelType>((pixel[0] * 6 / 256) * 42 + (pixel[1] * 7 / 256) * 6 + pixel[2] * 6 / 256);
            }
        }
    }
    // A colour table holds a power of two entries.
    int size = 2;
    while (size < static_cast<int>(colours.size())) {
        size *= 2;
    }
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    for (size_t index = 0; map != nullptr && index < colours.size(); ++index) {
        map->Colors[index] = GifColorType{static_cast<GifByteType>(colours[index] >> 16),
                                          static_cast<GifByteType>(colours[index] >> 8),
                                          static_cast<GifByteType>(colours[index])};
    }
    return map;
}

// The screen size, and the extension that makes viewers loop the animation.
bool startAnimation(GifWriter* writer, int width, int height) {
    writer->width = width;
    writer->height = height;
    EGifSetGifVersion(writer->file, true);
    GifByteType loopForEver[3] = {1, 0, 0};
    GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    return EGifPutScreenDesc(writer->file, width, height, 8, 0, nullptr) == GIF_OK &&
           EGifPutExtensionLeader(writer->file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(writer->file, sizeof application, application) == GIF_OK &&
           EGifPutExtensionBlock(writer->file, sizeof loopForEver, loopForEver) == GIF_OK &&
           EGifPutExtensionTrailer(writer->file) == GIF_OK;
}

}  // namespace

GifWriter* openGif(const char* path, int delayCentiseconds) {
    // Opened here rather than by giflib, which would make the file readable by its owner only.
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    int error = 0;
    GifFileType* file = EGifOpenFileHandle(descriptor, &error);
    if (file == nullptr) {
        close(descriptor);
        return nullptr;
    }
    return new GifWriter{file, delayCentiseconds, 0, 0, false, {}};
}

bool addGifFrame(GifWriter* writer, const unsigned char* rgbTopFirst, int width, int height) {
    if (writer->failed || (writer->width == 0 && !startAnimation(writer, width, height))) {
        writer->failed = true;
        return false;
    }
    const int shownWidth = std::min(width, writer->width);
    const int shownHeight = std::min(height, writer->height);
    ColorMapObject* map = indexFrame(rgbTopFirst, width, shownWidth, shownHeight, writer->indices);
    GraphicsControlBlock timing = {DISPOSAL_UNSPECIFIED, false, writer->delay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&timing, extension);
    bool written = map != nullptr && EGifPutExtension(writer->file, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
                   EGifPutImageDesc(writer->file, 0, 0, shownWidth, shownHeight, false, map) == GIF_OK;
    for (int row = 0; written && row < shownHeight; ++row) {
        written = EGifPutLine(writer->file, &writer->indices[static_cast<size_t>(row) * shownWidth], shownWidth) == GIF_OK;
    }
    GifFreeMapObject(map);
    writer->failed = !written;
    return written;
}

bool closeGif(GifWriter* writer) {
    int error = 0;
    const bool complete = !writer->failed && writer->width != 0;
    const bool closed = EGifCloseFile(writer->file, &error) == GIF_OK;
    delete writer;
    return complete && closed;
}
