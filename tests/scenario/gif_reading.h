// Reading back the animated GIF files the capture tool writes, through giflib's decoder.
#pragma once

#include <string>
#include <vector>

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int disposal = 0;  // giflib's DISPOSE_* value
    int delay = 0;     // hundredths of a second
    std::vector<unsigned char> rgb;  // width x height, rows top first, through the frame's colours
};

struct GifPicture {
    int width = 0;  // of the logical screen
    int height = 0;
    bool loopsForEver = false;
    std::vector<GifFrame> frames;
};

bool decodeGif(const std::string& file, GifPicture* picture, std::string* error);
// The whole file from its bytes, or false with giflib's reason.
