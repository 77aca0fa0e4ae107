/*
 * Builds the binary event-file format in an in-memory buffer and writes it out through a file
 * descriptor. Encoder lays down raw numbers, blank-ended tokens and count-prefixed vectors, and
 * putValue chooses the encoding from the property type. OutputFile tracks the bytes of its whole
 * writes, so a failed write can be cut back.
 */
#include "FeventWriter.h"
#include "FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

#include "TypeVisitor.h"

namespace fevent {

void Encoder::putToken(const char* text, size_t length) {
    bytes_.append(text, length);
    bytes_.push_back(' ');
}

void Encoder::putVector(const std::vector<bool>& values) {
    // Only as many elements as the count are written, so the count read back matches. Example:
    // 70000 entries give a count of 4464 and 4464 bytes.
    uint16_t count = countOf(values.size());
    put(count);
    // std::vector<bool> has no contiguous data, so each element is written as one byte, 1 or 0.
    for (uint16_t i = 0; i < count; ++i) bytes_.push_back(values[i] ? 1 : 0);
}

void Encoder::putVector(const std::vector<std::string>& values) {
    uint16_t count = countOf(values.size());
    put(count);
    for (uint16_t i = 0; i < count; ++i) putToken(values[i]);
}

void Encoder::putValue(int type, const void* value) {
    if (type == vorn_cstring) {
        const char* text = static_cast<const char*>(value);
        putToken(text, std::strlen(text));
        return;
    }
    vorn::visitValue(vorn::ValueCodes(), type, value, false, [this](const auto& typed) {
        typedef std::decay_t<decltype(typed)> T;
        // A bool is written as one byte, not as the raw bytes of its own size.
        if constexpr (std::is_same<T, bool>::value)
            put(static_cast<char>(typed ? 1 : 0));
        else if constexpr (std::is_arithmetic<T>::value)
            put(typed);
        else if constexpr (std::is_same<T, std::string>::value)
            putToken(typed);
        else
            putVector(typed);
        return true;
    });
}

void Encoder::putHeader(const std::vector<Declaration>& header) {
    put(kMagic);
    put(countOf(header.size()));
    for (const Declaration& declaration : header) {
        putToken(declaration.name);
        // The type takes one signed byte; bins, min and max are written raw at their own widths.
        put(static_cast<int8_t>(declaration.type));
        put(declaration.bins);
        put(declaration.min);
        put(declaration.max);
    }
    put(kHeaderEnd);
}

bool OutputFile::open(const std::string& path) {
    // Closing first drops any earlier file; size_ restarts at zero because O_TRUNC empties the
    // file.
    close();
    file_.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    size_ = 0;
    return static_cast<bool>(file_);
}

bool OutputFile::write(const std::string& bytes) {
    if (writeAll(file_.get(), bytes)) {
        size_ += bytes.size();
        return true;
    }
    // Shrinking needs neither room on the disk nor a larger size limit.
    if (ftruncate(file_.get(), static_cast<off_t>(size_)) == 0)
        lseek(file_.get(), static_cast<off_t>(size_), SEEK_SET);
    // Returned whether or not the cut back succeeded.
    return false;
}

void OutputFile::close() { file_.reset(); }

}  // namespace fevent
