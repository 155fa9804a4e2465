// A build step: turns the capture tool's icon files into the C++ source of the window icon's
// property items (platform/x11/window_icon_pixels.h), so that the X11 program carries the very
// pixels that are installed as its icon.
//   tarnive_icon_source OUTPUT.cpp ICON.png...
#include <cstdio>
#include <string>

#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

// One icon's items: width, height, then its pixels as opaque 0xAARRGGBB.
bool appendIcon(const char* path, std::string* source) {
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(path, &width, &height, &channels, 3);
    if (pixels == nullptr) {
        std::fprintf(stderr, "tarnive_icon_source: cannot read %s: %s\n", path, stbi_failure_reason());
        return false;
    }
    char item[32];
    std::snprintf(item, sizeof item, "%d, %d,", width, height);
    *source += std::string("    ") + item;
    for (int index = 0; index < width * height; ++index) {
        const unsigned char* pixel = pixels + index * 3;
        std::snprintf(item, sizeof item, "%s0xff%02x%02x%02x,", index % 8 == 0 ? "\n    " : " ", pixel[0], pixel[1],
                      pixel[2]);
        *source += item;
    }
    *source += "\n";
    stbi_image_free(pixels);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: tarnive_icon_source OUTPUT.cpp ICON.png...\n", stderr);
        return 2;
    }
    std::string source =
        "// Made at build time by tarnive_icon_source from the capture tool's icons.\n"
        "#include \"platform/x11/window_icon_pixels.h\"\n\n"
        "namespace x11 {\n\n"
        "const uint32_t windowIconCardinals[] = {\n";
    for (int index = 2; index < argc; ++index) {
        if (!appendIcon(argv[index], &source)) {
            return 1;
        }
    }
    source +=
        "};\n\n"
        "const size_t windowIconCardinalCount = sizeof windowIconCardinals / sizeof windowIconCardinals[0];\n\n"
        "}  // namespace x11\n";
    FILE* output = std::fopen(argv[1], "wb");
    const bool written = output != nullptr && std::fwrite(source.data(), 1, source.size(), output) == source.size();
    if (output == nullptr || std::fclose(output) != 0 || !written) {
        std::fprintf(stderr, "tarnive_icon_source: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
