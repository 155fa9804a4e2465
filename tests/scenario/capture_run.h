// Runs of the capture tool as a user makes them, and readers for the files it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/scenario/scratch_files.h"

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

ToolRun capture(const std::string& arguments, const std::string& shellPrefix = "");
// Runs the tool through the shell with these arguments; the prefix goes before it (e.g. a ulimit).

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<unsigned char> rgb;  // rows top first
};

bool decodePng(const std::string& file, Picture& picture);
// Decodes an 8-bit RGB PNG file with libpng.
