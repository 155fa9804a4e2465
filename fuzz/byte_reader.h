// Reads a fuzz input front to back as little-endian numbers; past its end every number is 0, so
// any input, the empty one included, decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

inline ByteReader readerOf(const uint8_t* data, size_t size) { return ByteReader{data, size, 0}; }

inline uint8_t next8(ByteReader& reader) { return reader.at < reader.size ? reader.data[reader.at++] : 0; }

inline uint16_t next16(ByteReader& reader) {
    const uint16_t low = next8(reader);
    return static_cast<uint16_t>(low | (next8(reader) << 8));
}

inline uint32_t next32(ByteReader& reader) {
    const uint32_t low = next16(reader);
    return low | (static_cast<uint32_t>(next16(reader)) << 16);
}

// Any 32-bit pattern, as the signed integer or the float it spells.
inline int32_t nextInt(ByteReader& reader) { return static_cast<int32_t>(next32(reader)); }
inline float nextFloat(ByteReader& reader) {
    const uint32_t bits = next32(reader);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
