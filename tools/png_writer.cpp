// PNG: signature, IHDR, one IDAT holding a zlib stream, IEND. The deflate stream uses the fixed
// Huffman code with matches at a distance of one pixel (3 bytes), which packs the long runs of
// one colour that these pictures are made of; everything else is sent as literals.
#include "tools/png_writer.h"

#include <cstdint>
#include <vector>

namespace {

struct BitWriter {
    std::vector<unsigned char>& out;
    uint32_t buffer = 0;
    int count = 0;

    void put(uint32_t bits, int length) {  // least significant bit first
        buffer |= bits << count;
        count += length;
        while (count >= 8) {
            out.push_back(static_cast<unsigned char>(buffer & 0xff));
            buffer >>= 8;
            count -= 8;
        }
    }
    void putReversed(uint32_t code, int length) {  // Huffman codes go most significant bit first
        uint32_t reversed = 0;
        for (int bit = 0; bit < length; ++bit) {
            reversed |= ((code >> bit) & 1u) << (length - 1 - bit);
        }
        put(reversed, length);
    }
    void flush() {
        if (count > 0) {
            out.push_back(static_cast<unsigned char>(buffer & 0xff));
        }
        buffer = 0;
        count = 0;
    }
};

void putLiteralOrLength(BitWriter& bits, int symbol) {
    if (symbol < 144) {
        bits.putReversed(0x30 + symbol, 8);
    } else if (symbol < 256) {
        bits.putReversed(0x190 + symbol - 144, 9);
    } else if (symbol < 280) {
        bits.putReversed(symbol - 256, 7);
    } else {
        bits.putReversed(0xC0 + symbol - 280, 8);
    }
}

void putMatch(BitWriter& bits, int length) {
    static const int bases[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59,
                                67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extras[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int code = 28;
    while (bases[code] > length) {
        --code;
    }
    putLiteralOrLength(bits, 257 + code);
    bits.put(static_cast<uint32_t>(length - bases[code]), extras[code]);
    bits.putReversed(2, 5);  // distance code 2: a distance of exactly 3
}

std::vector<unsigned char> deflateFixed(const std::vector<unsigned char>& data) {
    std::vector<unsigned char> out;
    BitWriter bits{out};
    bits.put(1, 1);  // the last block
    bits.put(1, 2);  // fixed Huffman codes
    size_t at = 0;
    while (at < data.size()) {
        size_t length = 0;
        if (at >= 3) {
            while (length < 258 && at + length < data.size() && data[at + length] == data[at + length - 3]) {
                ++length;
            }
        }
        if (length >= 3) {
            putMatch(bits, static_cast<int>(length));
            at += length;
        } else {
            putLiteralOrLength(bits, data[at]);
            ++at;
        }
    }
    putLiteralOrLength(bits, 256);
    bits.flush();
    return out;
}

uint32_t crc32(const unsigned char* bytes, size_t size, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t index = 0; index < size; ++index) {
        crc = table[(crc ^ bytes[index]) & 0xff] ^ (crc >> 8);
    }
    return ~crc;
}

uint32_t adler32(const std::vector<unsigned char>& data) {
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char byte : data) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

void appendBigEndian(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xff));
    }
}

void appendChunk(std::vector<unsigned char>& file, const char* type, const std::vector<unsigned char>& body) {
    appendBigEndian(file, static_cast<uint32_t>(body.size()));
    std::vector<unsigned char> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    file.insert(file.end(), typed.begin(), typed.end());
    appendBigEndian(file, crc32(typed.data(), typed.size()));
}

}  // namespace

bool writePng(const char* path, const unsigned char* rgbTopFirst, int width, int height) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        raw.push_back(0);  // filter type: none
        const unsigned char* start = rgbTopFirst + static_cast<size_t>(row) * rowBytes;
        raw.insert(raw.end(), start, start + rowBytes);
    }
    std::vector<unsigned char> zlib = {0x78, 0x01};
    const std::vector<unsigned char> deflated = deflateFixed(raw);
    zlib.insert(zlib.end(), deflated.begin(), deflated.end());
    appendBigEndian(zlib, adler32(raw));

    std::vector<unsigned char> header;
    appendBigEndian(header, static_cast<uint32_t>(width));
    appendBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", zlib);
    appendChunk(file, "IEND", {});

    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return (std::fclose(out) == 0) && written;
}
