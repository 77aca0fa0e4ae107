#ifndef ZARN_TESTS_SUPPORT_EVENTFILEBYTES_H
#define ZARN_TESTS_SUPPORT_EVENTFILEBYTES_H

#include <cstdint>
#include <string>
#include <vector>

#include "FeventFormat.h"
#include "FeventWriter.h"

// Event files for the tests: bytes written by hand, and files built record
// by record through the codec.
namespace zarntest {

// Little-endian bytes, written field by field without the codec, so that a
// file built here checks the readers against the layout itself.
class Bytes {
public:
    Bytes& u8(unsigned value);
    Bytes& u16(unsigned value);
    Bytes& u32(uint32_t value);
    Bytes& i32(int32_t value);
    Bytes& u64(uint64_t value);
    Bytes& f32(float value);
    Bytes& f64(double value);
    // The characters, then one blank.
    Bytes& text(const std::string& characters);
    Bytes& raw(const std::string& bytes);
    // Magic and property count.
    Bytes& start(unsigned count);
    // One declaration: name and blank, type, bins, min, max.
    Bytes& declare(const std::string& name, int type, int32_t bins = 0, double min = 0, double max = 0);
    Bytes& headerEnd() { return u16(0xDEAD); }
    Bytes& eventEnd() { return u16(0xE0FE); }

    std::string bytes;
};

// The bits of a number as the test sink prints them.
std::string bitsOf(double value);
std::string bitsOf(float value);

// An event file built record by record: declare the properties, then give
// each record its values in declaration order.
class EventFile {
public:
    void declare(const std::string& name, int type, int32_t bins = 0, double min = 0, double max = 0);
    // Appends the value of the next property of the current record; the
    // pointer is read as the declared type says.
    void value(const void* value);
    // Ends the current record.
    void endRecord();
    void save(const std::string& path);

private:
    std::vector<fevent::Declaration> header;
    fevent::Encoder records;
    size_t next = 0;
};

}  // namespace zarntest

#endif
