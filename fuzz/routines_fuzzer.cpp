// The pure routines against the independent reference of the unit tests: rotation, projection,
// pointer mapping, pixels, lines, text and the HUD, on any float (NaN, infinities, subnormals) and
// any int. Results must be bit-equal (any NaN matching any NaN), or the routine's documented
// saturation of values without an int value. Each target is built from this file with
// FUZZED_ROUTINE naming the check it runs; the other checks stay unused there.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/pointer.h"
#include "fuzz/byte_reader.h"
#include "platform/sim/sim_control.h"
#include "platform/window.h"
#include "raster/frame_buffer.h"
#include "raster/pixels.h"
#include "raster/text.h"
#include "scene/projection.h"
#include "scene/rotation.h"
#include "scene/vertex_table.h"
#include "tests/unit/reference_raster.h"
#include "tests/unit/reference_scene.h"

namespace {

[[noreturn]] void mismatch(const char* routine, const std::string& detail) {
    std::fprintf(stderr, "%s differs from the reference: %s\n", routine, detail.c_str());
    std::abort();
}

bool sameFloat(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) {
        return true;
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string floats(std::initializer_list<float> values) {
    std::string text;
    for (float value : values) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%a", text.empty() ? "" : ", ", static_cast<double>(value));
        text += number;
    }
    return text;
}

// Truncation toward zero of a float; NaN and values beyond the int32 range take the given limits.
int32_t saturated(float value, int32_t nanValue, int32_t low, int32_t high) {
    if (std::isnan(value)) {
        return nanValue;
    }
    if (value >= 2147483648.0f) {
        return high;
    }
    if (value <= -2147483648.0f) {
        return low;
    }
    const int32_t truncated = static_cast<int32_t>(value);
    return truncated < low ? low : truncated;
}

// The batched rotation against rotateVertex, its definition: a batch of 1 to 2 * rotationBatchSize
// records (so that one batch is split), the first at the point just checked, the rest read on.
[[maybe_unused]] void checkRotationBatch(ByteReader& in, float x, float y, float z, float column, float row,
                                         float spin) {
    RotationScratch batch[2 * rotationBatchSize] = {};
    const int count = 1 + next8(in) % (2 * rotationBatchSize);
    batch[0].x = x;
    batch[0].y = y;
    batch[0].z = z;
    for (int k = 1; k < count; ++k) {
        batch[k].x = nextFloat(in);
        batch[k].y = nextFloat(in);
        batch[k].z = nextFloat(in);
    }
    RotationScratch points[2 * rotationBatchSize];
    std::copy(batch, batch + count, points);
    rotateBatch(batch, count, column, row, spin);
    for (int k = 0; k < count; ++k) {
        rotateVertex(points[k].x, points[k].y, points[k].z, column, row, spin);
        const RotationScratch& got = batch[k];
        const RotationScratch& want = rotationScratch;
        if (!sameFloat(got.x, want.x) || !sameFloat(got.y, want.y) || !sameFloat(got.z, want.z) ||
            !sameFloat(got.angleXY, want.angleXY) || !sameFloat(got.angleXZ, want.angleXZ) ||
            !sameFloat(got.angleYZ, want.angleYZ)) {
            mismatch("rotateBatch", "record " + std::to_string(k) + " of " + std::to_string(count) + " at " +
                                        floats({points[k].x, points[k].y, points[k].z, column, row, spin}) +
                                        " gives " + floats({got.x, got.y, got.z}) + ", not " +
                                        floats({want.x, want.y, want.z}));
        }
    }
}

[[maybe_unused]] void checkRotation(ByteReader& in) {
    const float x = nextFloat(in), y = nextFloat(in), z = nextFloat(in);
    const float column = nextFloat(in), row = nextFloat(in), spin = nextFloat(in);
    rotateVertex(x, y, z, column, row, spin);
    const reference::Point expected = reference::rotate(reference::Point{x, y, z}, column, row, spin);
    if (!sameFloat(rotationScratch.x, expected.x) || !sameFloat(rotationScratch.y, expected.y) ||
        !sameFloat(rotationScratch.z, expected.z)) {
        mismatch("rotateVertex", floats({x, y, z, column, row, spin}) + " gives " +
                                     floats({rotationScratch.x, rotationScratch.y, rotationScratch.z}) + ", not " +
                                     floats({expected.x, expected.y, expected.z}));
    }
    checkRotationBatch(in, x, y, z, column, row, spin);
}

// Record object 3, slot 7: one the scene never uses.
[[maybe_unused]] void checkProjection(ByteReader& in) {
    const reference::Point p = {nextFloat(in), nextFloat(in), nextFloat(in)};
    Vertex& v = vertexAt(3, 7);
    v.rotatedX = p.x;
    v.rotatedY = p.y;
    v.rotatedZ = p.z;
    projectVertex(3, 7);
    const int32_t column = saturated(reference::projectedColumnValue(p), 0, INT32_MIN, INT32_MAX);
    const int32_t row = saturated(reference::projectedRowValue(p), 0, INT32_MIN, INT32_MAX);
    if (v.projectedColumn != column || v.projectedRow != row) {
        mismatch("projectVertex", floats({p.x, p.y, p.z}) + " gives " + std::to_string(v.projectedColumn) + "," +
                                      std::to_string(v.projectedRow) + ", not " + std::to_string(column) + "," +
                                      std::to_string(row));
    }
}

// offset / extent * scale in single precision, the offset an unsigned 32-bit difference; the lowest
// value is the one whose 240 - value still fits in 32 bits.
int32_t referenceMapping(int32_t position, int32_t start, int32_t extent, float scale) {
    const uint32_t offset = static_cast<uint32_t>(position) - static_cast<uint32_t>(start);
    const float quotient = static_cast<float>(static_cast<double>(offset)) / static_cast<float>(extent) * scale;
    return saturated(quotient, 0, INT32_MIN + 241, INT32_MAX);
}

HWND probeWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "probe";
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, "probe", "probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// The window at any rectangle (or none), the pointer anywhere; readPointer maps it.
[[maybe_unused]] void checkPointerMapping(ByteReader& in) {
    const bool withWindow = (next8(in) & 1) == 0;
    const RECT rect = {nextInt(in), nextInt(in), nextInt(in), nextInt(in)};
    const POINT pointer = {nextInt(in), nextInt(in)};
    sim::resetDesktop();
    sim::setMessageBoxOutput(nullptr);
    sim::setPointer(pointer.x, pointer.y, 1);
    windowHandle = withWindow ? probeWindow() : nullptr;
    sim::setWindowRect(windowHandle, rect);
    readPointer();
    const RECT seen = withWindow ? rect : RECT{0, 0, 0, 0};
    const int32_t width = static_cast<int32_t>(static_cast<uint32_t>(seen.right) - static_cast<uint32_t>(seen.left));
    const int32_t height = static_cast<int32_t>(static_cast<uint32_t>(seen.bottom) - static_cast<uint32_t>(seen.top));
    const int32_t column = referenceMapping(pointer.x, seen.left, width, 320.0f);
    // Measured upward from the bottom edge: bottom - y, as the same unsigned difference.
    const int32_t fromBottom = referenceMapping(seen.bottom, pointer.y, height, 240.0f);
    const int32_t row = 240 - fromBottom;
    windowHandle = nullptr;
    sim::resetDesktop();
    if (pointerColumn != column || pointerRow != row) {
        mismatch("readPointer", "window " + std::to_string(seen.left) + "," + std::to_string(seen.top) + "," +
                                    std::to_string(seen.right) + "," + std::to_string(seen.bottom) + ", pointer " +
                                    std::to_string(pointer.x) + "," + std::to_string(pointer.y) + " gives " +
                                    std::to_string(pointerColumn) + "," + std::to_string(pointerRow) + ", not " +
                                    std::to_string(column) + "," + std::to_string(row));
    }
}

reference::Frame expectedFrame;

void clearFrames() {
    std::memset(FrameBuffer, 0, frameBytes);
    expectedFrame.assign(reference::frameSize, 0);
}

void compareFrames(const char* routine, const std::string& call) {
    if (std::memcmp(FrameBuffer, expectedFrame.data(), frameBytes) != 0) {
        size_t at = 0;
        while (FrameBuffer[at] == expectedFrame[at]) {
            ++at;
        }
        mismatch(routine, call + ": first differing byte " + std::to_string(at));
    }
}

[[maybe_unused]] void checkPixels(ByteReader& in) {
    const int32_t column = nextInt(in), row = nextInt(in);
    const int red = nextInt(in), green = nextInt(in), blue = nextInt(in);
    clearFrames();
    putPixel(column, row, red, green, blue);
    reference::plot(expectedFrame, column, row, red, green, blue);
    compareFrames("putPixel", std::to_string(column) + "," + std::to_string(row));
}

// The second end lies within 2047 of the first in each direction: the walk takes one step per pixel
// of the larger extent, so far-apart ends (2^31 steps) are left to the unit tests. The first end is
// any int, so ends at the edges of the int range are still met.
int32_t nearby(int32_t from, ByteReader& in) {
    const int64_t to = static_cast<int64_t>(from) + static_cast<int16_t>(next16(in)) / 16;
    return static_cast<int32_t>(to < INT32_MIN ? INT32_MIN : (to > INT32_MAX ? INT32_MAX : to));
}

[[maybe_unused]] void checkLines(ByteReader& in) {
    const int32_t column0 = nextInt(in), row0 = nextInt(in);
    const int32_t column1 = nearby(column0, in), row1 = nearby(row0, in);
    const uint8_t red = next8(in), green = next8(in), blue = next8(in);
    clearFrames();
    drawLine(column0, row0, column1, row1, red, green, blue);
    reference::line(expectedFrame, column0, row0, column1, row1, red, green, blue);
    compareFrames("drawLine", std::to_string(column0) + "," + std::to_string(row0) + " -> " +
                                  std::to_string(column1) + "," + std::to_string(row1));
}

// Any bytes up to the buffer's size, at any position.
void drawAnyText(ByteReader& in) {
    const int32_t column = nextInt(in), row = nextInt(in);
    const int red = nextInt(in), green = nextInt(in), blue = nextInt(in);
    std::string text;
    for (uint8_t byte = next8(in); byte != 0 && text.size() + 1 < sizeof TextBuffer; byte = next8(in)) {
        text.push_back(static_cast<char>(byte));
    }
    std::memcpy(TextBuffer, text.c_str(), text.size() + 1);
    clearFrames();
    drawText(column, row, red, green, blue);
    reference::text(expectedFrame, text, column, row, red, green, blue);
    compareFrames("drawText", std::to_string(column) + "," + std::to_string(row) + " (" + std::to_string(text.size()) +
                                  " bytes)");
}

// The title follows the pointer, wherever it is; its offsets are taken in 64 bits here.
void drawHudAnywhere(ByteReader& in) {
    pointerColumn = nextInt(in);
    pointerRow = nextInt(in);
    clearFrames();
    drawHud();
    reference::text(expectedFrame, "Tarnive", static_cast<long>(pointerColumn) - 15, static_cast<long>(pointerRow) - 3,
                    0, 0, 255);
    reference::text(expectedFrame, "Press ESC, MOUSE, or M.", 30, 230, 0, 0, 255);
    reference::text(expectedFrame, "TARNIVER001", 1, 0, 0, 0, 255);
    reference::text(expectedFrame, "MORVIK", 292, 0, 0, 0, 255);
    compareFrames("drawHud", "pointer " + std::to_string(pointerColumn) + "," + std::to_string(pointerRow));
}

// Text of any bytes anywhere, or the HUD with the pointer anywhere.
[[maybe_unused]] void checkText(ByteReader& in) {
    if (next8(in) & 1) {
        drawHudAnywhere(in);
    } else {
        drawAnyText(in);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (FrameBuffer == nullptr) {
        allocateBuffers();
    }
    ByteReader in = readerOf(data, size);
    FUZZED_ROUTINE(in);
    return 0;
}
