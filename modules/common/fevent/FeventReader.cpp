/*
 * Reads the flow event file format from a file or a memory block through Source, a buffer whose
 * reads either deliver every byte asked for or mark the source as failed for good. The free
 * readers (counts, texts, vectors, single values) and readHeader all build on Source's get, token
 * and expect. They return false as soon as the input runs short. expect is called before
 * allocating for a count, so a huge count in a short file is refused before any memory is taken. A
 * Source is used by one thread at a time.
 */
#include "FeventReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <type_traits>
#include <utility>

#include "TypeVisitor.h"

namespace fevent {

namespace {

// Size of the file buffer in bytes (64 KiB); memory sources use no buffer of their own.
const size_t kBufferSize = 1 << 16;

// Blank, tab, line feed, vertical tab, form feed and carriage return: codes 9 to 13 plus the
// space.
inline bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

Source::Source()
    : open_(false),
      good_(false),
      memory_(false),
      buffer_(nullptr),
      next_(nullptr),
      end_(nullptr),
      bufferStart_(0),
      size_(0),
      sizeKnown_(false) {}

bool Source::open(const std::string& path) {
    // Drops any earlier descriptor and state, so one Source can be reopened.
    close();
    // Opening a pipe without a writer would block; reads from it then end.
    vorn::Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) return false;
    struct stat status;
    if (fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode) || !vorn::setNonBlocking(file, false))
        return false;
    file_ = std::move(file);
    open_ = good_ = true;
    // Only a regular file has a size to check against; for a pipe, expect cannot refuse a count.
    sizeKnown_ = S_ISREG(status.st_mode);
    size_ = sizeKnown_ ? static_cast<uint64_t>(status.st_size) : 0;
    storage_.resize(kBufferSize);
    // The buffer starts empty, so the first read calls fill.
    buffer_ = next_ = end_ = storage_.data();
    bufferStart_ = 0;
    return true;
}

// The data is not copied; fill refuses memory sources, so the end of the block is the end of the
// input.
void Source::openMemory(const void* data, size_t size) {
    close();
    memory_ = open_ = good_ = sizeKnown_ = true;
    size_ = size;
    buffer_ = next_ = static_cast<const unsigned char*>(data);
    end_ = buffer_ + size;
    bufferStart_ = 0;
}

void Source::close() {
    file_.reset();
    open_ = good_ = memory_ = sizeKnown_ = false;
    buffer_ = next_ = end_ = nullptr;
    bufferStart_ = size_ = 0;
}

bool Source::fail() {
    good_ = false;
    return false;
}

bool Source::fill() {
    if (memory_ || !file_) return false;
    // Taken before the pointers are reset, so position() gives the same offset before and after
    // the refill.
    bufferStart_ = position();
    buffer_ = next_ = end_ = storage_.data();
    for (;;) {
        ssize_t got = ::read(file_.get(), storage_.data(), storage_.size());
        if (got < 0 && errno == EINTR) continue;
        // End of file and read errors both end the input; fill itself leaves good_ untouched.
        if (got <= 0) return false;
        end_ = buffer_ + got;
        return true;
    }
}

bool Source::readSlow(void* out, size_t size) {
    if (!good_) return false;
    unsigned char* to = static_cast<unsigned char*>(out);
    while (size > 0) {
        // Bytes already copied stay in `out`, but the call still fails.
        if (next_ == end_ && !fill()) return fail();
        size_t part = std::min(size, static_cast<size_t>(end_ - next_));
        std::memcpy(to, next_, part);
        next_ += part;
        to += part;
        size -= part;
    }
    return true;
}

int Source::peekSlow() {
    if (!good_) return -1;
    if (next_ == end_ && !fill()) return fail(), -1;
    return *next_;
}

template <class Keep> bool Source::readToken(Keep keep) {
    int c;
    while ((c = peek()) >= 0 && isSpace(c)) ++next_;
    // Here peek has hit the end, which has already made the source not good.
    if (c < 0) return false;
    // The token ends at white space or at the end of the input; the end
    // leaves the source good, so only the next read fails.
    while (next_ < end_ || (good_ && fill())) {
        const unsigned char* start = next_;
        while (next_ < end_ && !isSpace(*next_)) ++next_;
        // A token that spans a refill arrives in pieces: "ab|cd" split by the buffer end calls
        // keep with "ab", then with "cd".
        keep(start, next_);
        if (next_ < end_) return true;
    }
    return true;
}

bool Source::token(std::string& out) {
    out.clear();
    return readToken([&](const unsigned char* from, const unsigned char* to) {
        out.append(reinterpret_cast<const char*>(from), static_cast<size_t>(to - from));
    });
}

bool Source::token(char* out, size_t keep) {
    size_t kept = 0;
    bool found = readToken([&](const unsigned char* from, const unsigned char* to) {
        // Characters beyond `keep` are consumed and dropped; `out` needs room for keep + 1 bytes.
        size_t part = std::min(keep - kept, static_cast<size_t>(to - from));
        std::memcpy(out + kept, from, part);
        kept += part;
    });
    out[kept] = '\0';
    return found;
}

bool Source::expect(uint64_t size) {
    if (!good_) return false;
    if (!sizeKnown_) return true;
    uint64_t at = position();
    if (at + size <= size_) return true;
    struct stat status;
    // The file may have grown since it was opened, so its size is read again before refusing.
    if (!memory_ && fstat(file_.get(), &status) == 0) size_ = static_cast<uint64_t>(status.st_size);
    // Example: at 100 of 1000 bytes, expect(950) needs 1050 bytes, so the source fails unless the
    // file has grown.
    return at + size <= size_ || fail();
}

bool Source::seek(uint64_t offset) {
    if (!open_ || offset > position()) return false;
    // Only backward moves are allowed; an offset still inside the current buffer just moves the
    // pointer.
    if (offset >= bufferStart_) {
        next_ = buffer_ + (offset - bufferStart_);
        return true;
    }
    if (memory_ || lseek(file_.get(), static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    bufferStart_ = offset;
    // An empty buffer makes the next read refill from the new offset.
    buffer_ = next_ = end_ = storage_.data();
    return true;
}

size_t Source::readSome(unsigned char* out, size_t size) {
    size_t got = 0;
    // Unlike read, reaching the end here does not make the source fail.
    while (got < size && (next_ < end_ || (good_ && fill()))) {
        size_t part = std::min(size - got, static_cast<size_t>(end_ - next_));
        std::memcpy(out + got, next_, part);
        next_ += part;
        got += part;
    }
    return got;
}

bool readCount(Source& in, unsigned countWidth, size_t& count) {
    // Any width other than 1 reads two bytes, in host byte order.
    if (countWidth == 1) {
        uint8_t narrow;
        if (!in.get(narrow)) return false;
        count = narrow;
        return true;
    }
    uint16_t wide;
    if (!in.get(wide)) return false;
    count = wide;
    return true;
}

bool readText(Source& in, std::string& out, bool separated) {
    char separator;
    // The separator is consumed whatever its value.
    return in.token(out) && (!separated || in.get(separator));
}

bool readText(Source& in, char* out, size_t capacity, bool separated) {
    char separator;
    return in.token(out, capacity - 1) && (!separated || in.get(separator));
}

bool readVector(Source& in, std::vector<bool>& out, unsigned countWidth) {
    size_t count;
    if (!readCount(in, countWidth, count) || !in.expect(count)) return false;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte;
        if (!in.get(byte)) return false;
        out[i] = byte != 0;
    }
    return true;
}

bool readVector(Source& in, std::vector<std::string>& out, unsigned countWidth, bool separated) {
    size_t count;
    // Each separated text needs at least one character and its separator, so two bytes.
    if (!readCount(in, countWidth, count) || !in.expect(count * (separated ? 2 : 1))) return false;
    out.resize(count);
    for (std::string& text : out)
        if (!readText(in, text, separated)) return false;
    return true;
}

bool readValue(Source& in, int type, void* storage) {
    const unsigned kWidth = 2;
    // Longer texts are cut to kTextCapacity - 1 characters, and the rest of the token is skipped.
    if (type == vorn_cstring) return readText(in, static_cast<char*>(storage), kTextCapacity, true);
    // Vectors inside a value always have two-byte counts.
    return vorn::visitValue(vorn::ValueCodes(), type, storage, true, [&in](auto& value) {
        typedef std::decay_t<decltype(value)> T;
        if constexpr (std::is_same<T, bool>::value) {
            uint8_t byte;
            if (!in.get(byte)) return false;
            value = byte != 0;
            return true;
        } else if constexpr (std::is_arithmetic<T>::value) {
            return in.get(value);
        } else if constexpr (std::is_same<T, std::string>::value) {
            return readText(in, value, true);
        } else if constexpr (std::is_same<T, std::vector<std::string> >::value) {
            return readVector(in, value, kWidth, true);
        } else {
            return readVector(in, value, kWidth);
        }
    });
}

bool DeclaredTypes::add(const Declaration& declaration) {
    // insert leaves an existing entry in place, so the type stored first is compared; a repeated
    // name with the same type is accepted.
    return typeOf_.insert(std::make_pair(declaration.name, declaration.type)).first->second == declaration.type;
}

void readHeader(Source& in, Header& header) {
    // Each early return below leaves this status set, so any input that ends early reads as
    // truncated.
    header.status = Header::truncated;
    header.countRead = false;
    header.declarations.clear();
    header.conflictName.clear();
    if (!in.get(header.count)) return;
    header.countRead = true;
    DeclaredTypes types;
    for (unsigned i = 0; i < header.count; ++i) {
        Declaration declaration;
        int8_t type;
        if (!readText(in, declaration.name, true) || !in.get(type) || !in.get(declaration.bins) ||
            !in.get(declaration.min) || !in.get(declaration.max))
            return;
        declaration.type = type;
        // Reading stops at the conflict; `declarations` keeps only the entries read before it.
        if (!types.add(declaration)) {
            header.status = Header::conflict;
            header.conflictName = declaration.name;
            return;
        }
        header.declarations.push_back(declaration);
    }
    if (!in.get(header.endMarker)) return;
    header.status = Header::ok;
}

}  // namespace fevent
