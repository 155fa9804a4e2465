#include "tools/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/output_file.h"

// A frame's own colours are looked up in a table of twice the most it may hold (256, and the one
// that shows it does not fit), so that every lookup finds its colour or an empty slot.
constexpr int paletteSlots = 512;

struct PaletteSlot {
    uint32_t colour;
    int index;  // in the frame's colours, -1 for an empty slot
};

// The frame's indices, colours and lookup table are kept between frames, so that a frame allocates
// only what giflib takes for its colour map.
struct GifWriter {
    GifFileType* file;
    OutputFile* output;
    int delay;
    int width;   // of the logical screen, 0 until the first frame
    int height;
    bool failed;
    std::vector<GifPixelType> indices;
    std::vector<uint32_t> colours;
    PaletteSlot palette[paletteSlots];
};

namespace {

uint32_t packed(const unsigned char* pixel) {
    return (static_cast<uint32_t>(pixel[0]) << 16) | (static_cast<uint32_t>(pixel[1]) << 8) | pixel[2];
}

// The colour's index in the frame's colours; a new colour is added at their end.
int paletteEntry(PaletteSlot* palette, std::vector<uint32_t>& colours, uint32_t colour) {
    int at = static_cast<int>((colour * 2654435761u) >> 23);
    while (palette[at].index >= 0 && palette[at].colour != colour) {
        at = (at + 1) % paletteSlots;
    }
    if (palette[at].index < 0) {
        palette[at] = PaletteSlot{colour, static_cast<int>(colours.size())};
        colours.push_back(colour);
    }
    return palette[at].index;
}

// The frame's own colours when there are at most 256 of them (the demo has a handful), else a
// fixed 6x7x6 colour cube with each pixel taken to its cell.
ColorMapObject* indexFrame(GifWriter* writer, const unsigned char* rgb, int stride, int width, int height) {
    std::vector<GifPixelType>& indices = writer->indices;
    std::vector<uint32_t>& colours = writer->colours;
    std::fill(writer->palette, writer->palette + paletteSlots, PaletteSlot{0, -1});
    colours.clear();
    indices.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    bool fits = true;
    for (int y = 0; y < height && fits; ++y) {
        for (int x = 0; x < width && fits; ++x) {
            const uint32_t colour = packed(rgb + (static_cast<size_t>(y) * stride + x) * 3);
            const int entry = paletteEntry(writer->palette, colours, colour);
            fits = colours.size() <= 256;
            indices[static_cast<size_t>(y) * width + x] = static_cast<GifPixelType>(entry);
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

// giflib's bytes go to the output; a write that fails is a short write for giflib.
int writeToOutput(GifFileType* file, const GifByteType* bytes, int size) {
    OutputFile* output = static_cast<GifWriter*>(file->UserData)->output;
    return size >= 0 && writeOutput(output, bytes, static_cast<size_t>(size)) ? size : 0;
}

// The output keeps the first reason: a failed write's own, ahead of giflib's word for it.
void noteGifError(GifWriter* writer, int error) {
    const char* text = error != GIF_OK ? GifErrorString(error) : nullptr;
    failOutput(writer->output, text != nullptr ? text : "the GIF encoder failed");
    writer->failed = true;
}

}  // namespace

GifWriter* openGif(OutputFile* output, int delayCentiseconds) {
    GifWriter* writer = new GifWriter{nullptr, output, delayCentiseconds, 0, 0, false, {}, {}, {}};
    int error = 0;
    writer->file = EGifOpen(writer, writeToOutput, &error);
    if (writer->file == nullptr) {
        noteGifError(writer, error);
        delete writer;
        return nullptr;
    }
    return writer;
}

bool addGifFrame(GifWriter* writer, const unsigned char* rgbTopFirst, int width, int height) {
    if (writer->failed) {
        return false;
    }
    if (writer->width == 0 && !startAnimation(writer, width, height)) {
        noteGifError(writer, writer->file->Error);
        return false;
    }
    const int shownWidth = std::min(width, writer->width);
    const int shownHeight = std::min(height, writer->height);
    ColorMapObject* map = indexFrame(writer, rgbTopFirst, width, shownWidth, shownHeight);
    GraphicsControlBlock timing = {DISPOSAL_UNSPECIFIED, false, writer->delay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&timing, extension);
    bool written = map != nullptr && EGifPutExtension(writer->file, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
                   EGifPutImageDesc(writer->file, 0, 0, shownWidth, shownHeight, false, map) == GIF_OK;
    for (int row = 0; written && row < shownHeight; ++row) {
        written = EGifPutLine(writer->file, &writer->indices[static_cast<size_t>(row) * shownWidth], shownWidth) == GIF_OK;
    }
    if (!written) {
        noteGifError(writer, map == nullptr ? E_GIF_ERR_NOT_ENOUGH_MEM : writer->file->Error);
    }
    GifFreeMapObject(map);
    return written;
}

bool closeGif(GifWriter* writer, bool* hadFrames) {
    *hadFrames = writer->width != 0;
    int error = 0;
    const bool complete = !writer->failed && *hadFrames;
    const bool closed = EGifCloseFile(writer->file, &error) == GIF_OK;
    if (!closed && *hadFrames) {
        noteGifError(writer, error);
    }
    delete writer;
    return complete && closed;
}
