#include "tools/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/common/output_file.h"

// The most a GIF's sizes and places hold (16 bits).
constexpr int gifLimit = 65535;

// The bytes that start a GIF's blocks.
constexpr int extensionIntroducer = 0x21;   // '!'
constexpr int descriptorIntroducer = 0x2c;  // ','
constexpr int gifTrailer = 0x3b;            // ';'

// A frame's own colours are looked up in a table of twice the most it may hold (256, and the one
// that shows it does not fit), so that every lookup finds its colour or an empty slot.
constexpr int paletteSlots = 512;

struct PaletteSlot {
    uint32_t colour;
    int index;  // in the frame's colours, -1 for an empty slot
};

// The colours of the cube a frame of more than 256 colours is taken to: 6 reds, 7 greens, 6 blues.
constexpr int cubeColours = 252;

// The frame's indices, colours, lookup table and colour map are kept between frames, so that a
// frame allocates only the copy of its map that giflib takes.
struct GifWriter {
    GifFileType* file;
    OutputFile* output;
    int delay;
    long long frames;  // written so far
    int firstWidth;    // the screen size written with the first frame
    int firstHeight;
    int width;         // of the largest frame so far
    int height;
    bool varied;       // a frame's size was not the first's
    bool shown;        // a frame came, written or not
    bool failed;
    std::vector<GifPixelType> indices;
    std::vector<uint32_t> colours;
    PaletteSlot palette[paletteSlots];
    ColorMapObject* map;  // 256 entries, of which a frame's table takes the first ColorCount
    GifColorType cube[cubeColours];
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

// The frame's own colours when there are at most 256 of them (the demo has a handful), else the
// 6x7x6 colour cube with each pixel taken to its cell; they go into the writer's map, as a table of
// the power of two entries that holds them, the rest of it black.
void indexFrame(GifWriter* writer, const unsigned char* rgb, int stride, int width, int height) {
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
    GifColorType* table = writer->map->Colors;
    int count = static_cast<int>(colours.size());
    for (int index = 0; fits && index < count; ++index) {
        table[index] = GifColorType{static_cast<GifByteType>(colours[index] >> 16),
                                    static_cast<GifByteType>(colours[index] >> 8),
                                    static_cast<GifByteType>(colours[index])};
    }
    if (!fits) {
        count = cubeColours;
        std::copy(writer->cube, writer->cube + cubeColours, table);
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
    while (size < count) {
        size *= 2;
    }
    std::fill(table + count, table + size, GifColorType{0, 0, 0});
    writer->map->ColorCount = size;
    writer->map->BitsPerPixel = GifBitSize(size);
}

// The screen size (the first frame's, set to the largest once all are known), and the extension
// that makes viewers loop the animation.
bool startAnimation(GifWriter* writer, int width, int height) {
    writer->firstWidth = width;
    writer->firstHeight = height;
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

// What was written, read back a chunk at a time for the walk over its blocks.
struct WrittenBytes {
    OutputFile* output;
    std::vector<unsigned char> chunk;
    long long chunkStart;
    size_t chunkLength;
};

bool byteAt(WrittenBytes* bytes, long long offset, int* value) {
    if (offset < bytes->chunkStart || offset >= bytes->chunkStart + static_cast<long long>(bytes->chunkLength)) {
        bytes->chunkStart = offset;
        if (!readOutput(bytes->output, offset, bytes->chunk.data(), bytes->chunk.size(), &bytes->chunkLength) ||
            bytes->chunkLength == 0) {
            return false;
        }
    }
    *value = bytes->chunk[static_cast<size_t>(offset - bytes->chunkStart)];
    return true;
}

int bytePair(WrittenBytes* bytes, long long offset, bool* read) {
    int low = 0;
    int high = 0;
    *read = *read && byteAt(bytes, offset, &low) && byteAt(bytes, offset + 1, &high);
    return low | high << 8;
}

// The offset past the data sub-blocks that start at the offset (up to their empty one), -1 if
// they could not be read.
long long pastSubBlocks(WrittenBytes* bytes, long long offset) {
    for (int size = 1; size != 0; offset += 1 + size) {
        if (!byteAt(bytes, offset, &size)) {
            return -1;
        }
    }
    return offset;
}

void storePair(GifByteType* to, int value) {
    to[0] = static_cast<GifByteType>(value & 0xff);
    to[1] = static_cast<GifByteType>(value >> 8);
}

// Centres the image whose descriptor starts at the offset (at its ','); the offset past its data,
// or -1. An odd difference leaves the odd pixel right and below, as the program centres windows.
long long placeImage(GifWriter* writer, WrittenBytes* bytes, long long offset) {
    bool read = true;
    const int width = bytePair(bytes, offset + 5, &read);
    const int height = bytePair(bytes, offset + 7, &read);
    int flags = 0;
    if (!read || !byteAt(bytes, offset + 9, &flags)) {
        return -1;
    }
    GifByteType place[4];
    storePair(place, (writer->width - width) / 2);
    storePair(place + 2, (writer->height - height) / 2);
    if ((place[0] | place[1] | place[2] | place[3]) != 0 && !rewriteOutput(writer->output, offset + 1, place, 4)) {
        return -1;
    }
    // Past the descriptor, its colour table and the byte of the code size, to the image's data.
    const long long table = (flags & 0x80) != 0 ? 3LL << ((flags & 7) + 1) : 0;
    return pastSubBlocks(bytes, offset + 10 + table + 1);
}

// With frames of more than one size: the screen becomes the largest frame's, and each frame is
// centred in it. The walk goes over every block that was written, so that nothing of the run need
// be kept in memory but its largest size.
bool placeFrames(GifWriter* writer) {
    GifByteType screen[4];
    storePair(screen, writer->width);
    storePair(screen + 2, writer->height);
    if (!rewriteOutput(writer->output, 6, screen, 4)) {
        return false;
    }
    WrittenBytes bytes{writer->output, std::vector<unsigned char>(65536), 0, 0};
    int flags = 0;
    long long offset = byteAt(&bytes, 10, &flags) ? 13 + ((flags & 0x80) != 0 ? 3LL << ((flags & 7) + 1) : 0) : -1;
    long long placed = 0;
    int block = 0;
    while (offset >= 0 && byteAt(&bytes, offset, &block) && block != gifTrailer) {
        if (block == extensionIntroducer) {
            offset = pastSubBlocks(&bytes, offset + 2);
        } else if (block == descriptorIntroducer) {
            offset = placeImage(writer, &bytes, offset);
            ++placed;
        } else {
            offset = -1;
        }
    }
    if (offset < 0 || block != gifTrailer || placed != writer->frames) {
        failOutput(writer->output, "the GIF's frames could not be placed");
        return false;
    }
    return true;
}

}  // namespace

GifWriter* openGif(OutputFile* output, int delayCentiseconds) {
    GifWriter* writer = new GifWriter{nullptr, output, delayCentiseconds, 0, 0, 0, 0, 0, false, false, false,
                                      {}, {}, {}, GifMakeMapObject(256, nullptr), {}};
    for (int index = 0; index < cubeColours; ++index) {
        writer->cube[index] = GifColorType{static_cast<GifByteType>((index / 42) * 51),
                                           static_cast<GifByteType>((index / 6 % 7) * 255 / 6),
                                           static_cast<GifByteType>((index % 6) * 51)};
    }
    int error = E_GIF_ERR_NOT_ENOUGH_MEM;
    writer->file = writer->map != nullptr ? EGifOpen(writer, writeToOutput, &error) : nullptr;
    if (writer->file == nullptr) {
        noteGifError(writer, error);
        GifFreeMapObject(writer->map);
        delete writer;
        return nullptr;
    }
    return writer;
}

bool addGifFrame(GifWriter* writer, const unsigned char* rgbTopFirst, int width, int height) {
    writer->shown = true;
    if (writer->failed) {
        return false;
    }
    if (width > gifLimit || height > gifLimit) {
        failOutput(writer->output, "a frame is larger than a GIF holds (65535x65535)");
        writer->failed = true;
        return false;
    }
    if (writer->frames == 0 && !startAnimation(writer, width, height)) {
        noteGifError(writer, writer->file->Error);
        return false;
    }
    writer->varied = writer->varied || width != writer->firstWidth || height != writer->firstHeight;
    writer->width = std::max(writer->width, width);
    writer->height = std::max(writer->height, height);
    indexFrame(writer, rgbTopFirst, width, width, height);
    // Cleared after its time: a smaller frame that follows shows the background around it.
    GraphicsControlBlock timing = {DISPOSE_BACKGROUND, false, writer->delay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&timing, extension);
    bool written = EGifPutExtension(writer->file, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
                   EGifPutImageDesc(writer->file, 0, 0, width, height, false, writer->map) == GIF_OK;
    for (int row = 0; written && row < height; ++row) {
        written = EGifPutLine(writer->file, &writer->indices[static_cast<size_t>(row) * width], width) == GIF_OK;
    }
    if (!written) {
        noteGifError(writer, writer->file->Error);
    }
    writer->frames += written ? 1 : 0;
    return written;
}

bool closeGif(GifWriter* writer, bool* hadFrames) {
    *hadFrames = writer->shown;
    int error = 0;
    bool complete = !writer->failed && *hadFrames;
    const bool closed = EGifCloseFile(writer->file, &error) == GIF_OK;
    if (!closed && *hadFrames) {
        noteGifError(writer, error);
    }
    complete = complete && closed;
    if (complete && writer->varied) {
        complete = placeFrames(writer);
    }
    GifFreeMapObject(writer->map);
    delete writer;
    return complete;
}
