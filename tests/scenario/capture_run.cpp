/*
 * Runs the capture tool through the shell with both output streams sent to scratch files, which
 * are read back and deleted once the tool has ended, and unpacks a PNG file's bytes into RGB rows.
 */
#include "tests/scenario/capture_run.h"

#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

ToolRun capture(const std::string& arguments, const std::string& shellPrefix) {
    const std::string out = scratchPath("stdout");
    const std::string err = scratchPath("stderr");
    const std::string command = shellPrefix + std::string(TARNIVE_CAPTURE) + " " + arguments + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    // The raw value is a wait status, not an exit code; -1 stands for a shell that did not exit
    // normally.
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

bool decodePng(const std::string& file, Picture& picture) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        return false;
    }
    // Only what the tool writes: 8 bits a channel, RGB, no palette and no alpha to convert.
    const bool rgb = image.format == PNG_FORMAT_RGB;
    // Set after the test above because it replaces the file's own format; the buffer size then
    // counts 3 bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return rgb && read;
}
