#include "tools/png_writer.h"

// Only the encoder's callback interface: the file itself is written by the capture tool, whole.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

void appendBytes(void* context, void* bytes, int size) {
    std::vector<unsigned char>* file = static_cast<std::vector<unsigned char>*>(context);
    const unsigned char* start = static_cast<const unsigned char*>(bytes);
    file->insert(file->end(), start, start + size);
}

}  // namespace

bool encodePng(const unsigned char* rgbTopFirst, int width, int height, std::vector<unsigned char>* file) {
    file->clear();
    return stbi_write_png_to_func(appendBytes, file, width, height, 3, rgbTopFirst, width * 3) != 0 && !file->empty();
}
