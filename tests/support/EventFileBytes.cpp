/*
 * Builds event-file bytes in two ways. Bytes is a chained builder that appends each field's
 * in-memory bytes, for hand-made layouts. EventFile collects declarations and encodes each value
 * through fevent::Encoder, joining header and records in save. bitsOf prints a floating-point
 * number's bits as fixed-width hexadecimal text for comparison with printed output.
 */
#include "EventFileBytes.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "ChildProcess.h"

namespace zarntest {

namespace {

// Copies the sizeof bytes of the value as they lie in memory, so the byte order is the host's.
template <class T> void append(std::string& bytes, T value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

// Narrowing happens first: u8(0x1FF) appends 0xFF and u16(70000) appends 4464.
Bytes& Bytes::u8(unsigned value) { return append(bytes, static_cast<uint8_t>(value)), *this; }
Bytes& Bytes::u16(unsigned value) { return append(bytes, static_cast<uint16_t>(value)), *this; }
Bytes& Bytes::u32(uint32_t value) { return append(bytes, value), *this; }
Bytes& Bytes::i32(int32_t value) { return append(bytes, value), *this; }
Bytes& Bytes::u64(uint64_t value) { return append(bytes, value), *this; }
Bytes& Bytes::f32(float value) { return append(bytes, value), *this; }
Bytes& Bytes::f64(double value) { return append(bytes, value), *this; }
// The comma expression appends, then returns *this so calls can be chained.
Bytes& Bytes::text(const std::string& characters) { return bytes += characters + " ", *this; }
Bytes& Bytes::raw(const std::string& more) { return bytes += more, *this; }
// Magic as 32 bits, then the property count as 16 bits: six bytes in all.
Bytes& Bytes::start(unsigned count) { return u32(0xFE022012u).u16(count); }

Bytes& Bytes::declare(const std::string& name, int type, int32_t bins, double min, double max) {
    // Name and blank, one type byte, 4 bytes of bins, 8 of min and 8 of max.
    return text(name).u8(static_cast<uint8_t>(type)).i32(bins).f64(min).f64(max);
}

std::string bitsOf(double value) {
    uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    char text[24];
    // 16 zero-padded hex digits of the IEEE bits: 1.0 gives "3ff0000000000000".
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(raw));
    return text;
}

std::string bitsOf(float value) {
    uint32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    char text[16];
    // 8 hex digits: 1.0f gives "3f800000".
    std::snprintf(text, sizeof text, "%08x", raw);
    return text;
}

void EventFile::declare(const std::string& name, int type, int32_t bins, double min, double max) {
    header.push_back(fevent::Declaration{name, type, bins, min, max});
}

void EventFile::value(const void* value) {
    // On failure ASSERT_LT returns at once, so no index past the header is encoded.
    ASSERT_LT(next, header.size());
    records.put(static_cast<uint16_t>(next));
    records.putValue(header[next].type, value);
    ++next;
}

void EventFile::endRecord() {
    // A short record fails the test but is still terminated and reset.
    EXPECT_EQ(next, header.size());
    records.put(fevent::kEventEnd);
    next = 0;
}

void EventFile::save(const std::string& path) {
    fevent::Encoder start;
    // The header is encoded last but written first, in front of the records.
    start.putHeader(header);
    writeFile(path, start.bytes() + records.bytes());
}

}  // namespace zarntest
