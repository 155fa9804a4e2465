// The 320x240 RGB frame buffer, the vertex table's storage, and the byte fill that clears them.
#pragma once

#include <cstdint>

constexpr int frameColumns = 320;
constexpr int frameRows = 240;
constexpr int frameBytes = frameColumns * frameRows * 3;  // 230400

// Three bytes a pixel (red, green, blue), 320 pixels a stored row, stored row 0 at the bottom:
// buffer row r is stored row 239 - r.
extern unsigned char* FrameBuffer;

// The parameters of fillBytes: a caller sets all four, then calls it.
extern unsigned char* fillDestination;
extern int32_t fillStart;
extern int32_t fillCount;
extern unsigned char fillValue;

void fillBytes();
// Writes fillValue into fillCount bytes from fillDestination + fillStart, in increasing order.
void allocateBuffers();
// Takes the frame buffer, then the vertex table; neither is initialised.
void releaseBuffers();
// Gives back the frame buffer, then the vertex table.
void clearFrame();
// Clears the GL colour and depth buffers, then sets every byte of the frame buffer to 0.
