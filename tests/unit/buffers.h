// Shared by the unit tests: the two blocks the program takes at start-up, and ways to look at pixels.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "raster/frame_buffer.h"
#include "scene/vertex_table.h"

// Takes the frame buffer and the vertex table once for the whole test program, as start-up does,
// and blackens the frame buffer for the next test.
inline void takeBuffersAndClear() {
    if (FrameBuffer == nullptr) {
        FrameBuffer = new unsigned char[frameBytes];
    }
    if (VertexTable == nullptr) {
        VertexTable = new Vertex[vertexRecords];
    }
    std::memset(FrameBuffer, 0, frameBytes);
}

struct Rgb {
    int red;
    int green;
    int blue;
};

// The pixel at buffer (column, row); row 0 is the top line, stored last.
inline Rgb pixelAt(int column, int row) {
    const unsigned char* p = FrameBuffer + ((239 - row) * 320 + column) * 3;
    return {p[0], p[1], p[2]};
}

inline bool isLit(int column, int row) {
    const Rgb p = pixelAt(column, row);
    return p.red != 0 || p.green != 0 || p.blue != 0;
}

typedef std::vector<std::pair<int, int>> PixelList;

// Every non-black pixel, row by row from the top, left to right.
inline PixelList litPixels() {
    PixelList lit;
    for (int row = 0; row < 240; ++row) {
        for (int column = 0; column < 320; ++column) {
            if (isLit(column, row)) {
                lit.emplace_back(column, row);
            }
        }
    }
    return lit;
}

struct Box {
    int left;
    int top;
    int right;
    int bottom;
};

// The smallest box holding every lit pixel; left > right when nothing is lit.
inline Box litBox() {
    Box box = {320, 240, -1, -1};
    for (const auto& p : litPixels()) {
        box.left = std::min(box.left, p.first);
        box.right = std::max(box.right, p.first);
        box.top = std::min(box.top, p.second);
        box.bottom = std::max(box.bottom, p.second);
    }
    return box;
}
