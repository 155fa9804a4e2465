#include "raster/frame_buffer.h"

#include <GL/gl.h>

#include "scene/vertex_table.h"

unsigned char* FrameBuffer = nullptr;

unsigned char* fillDestination = nullptr;
int32_t fillStart = 0;
int32_t fillCount = 0;
unsigned char fillValue = 0;

void fillBytes() {
    // One byte per step, in increasing order; the caller guarantees the range lies in one block.
    // The request is read into locals first: a byte store could alias fillValue, and reloading it
    // on every byte would keep the loop from becoming one block fill.
    unsigned char* const block = fillDestination;
    const unsigned char value = fillValue;
    const int32_t end = fillStart + fillCount;
    for (int32_t index = fillStart; index < end; ++index) {
        block[index] = value;
    }
}

void allocateBuffers() {
    // Array allocation, uninitialised: every byte read later is written earlier in the same pass.
    FrameBuffer = new unsigned char[frameBytes];
    VertexTable = new Vertex[vertexRecords];
}

void releaseBuffers() {
    delete[] FrameBuffer;
    FrameBuffer = nullptr;
    delete[] VertexTable;
    VertexTable = nullptr;
}

void clearFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fillDestination = FrameBuffer;
    fillStart = 0;
    fillCount = frameBytes;
    fillValue = 0;
    fillBytes();
}
