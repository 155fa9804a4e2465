/*
 * Reads files back byte for byte, giving an empty string for one that cannot be opened, and keeps
 * processes apart by putting their id in temporary names.
 */
#include "tests/scenario/scratch_files.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string scratchPath(const std::string& name) {
    return std::string(::testing::TempDir()) + "tarnive-capture-test-" + std::to_string(getpid()) + "-" + name;
}
