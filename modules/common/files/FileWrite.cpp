#include "FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <vector>

#include "Descriptor.h"

namespace {

// Links followed at most, as the system does.
const int kMaxLinks = 40;

// The folder part of `path`, "." for a bare name.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The name that `path` finally stands for once its links are followed; it
// need not exist. False for a loop of links or a link that cannot be read.
bool followLinks(std::string path, std::string& target) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = path;
            return true;
        }
        std::vector<char> text(PATH_MAX + 1);
        ssize_t length = readlink(path.c_str(), text.data(), text.size());
        if (length <= 0 || static_cast<size_t>(length) >= text.size()) return false;
        std::string next(text.data(), static_cast<size_t>(length));
        path = next[0] == '/' ? next : folderOf(path) + "/" + next;
    }
    return false;
}

// A new, empty file in `folder` under a short name of its own; empty with
// errno set when the folder takes none.
vorn::Descriptor createTemporary(const std::string& folder, std::string& created) {
    static std::atomic<unsigned int> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = folder + "/." + std::to_string(getpid()) + "." + std::to_string(++serial % 100000) + ".tmp";
        vorn::Descriptor file(open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file || errno != EEXIST) return file;
    }
    return vorn::Descriptor();
}

// Gives the new file the old one's owner, group and mode (owner first: a
// change of owner may clear set-id bits); false when the process may not.
bool takeOver(int fd, const struct stat& old) {
    return fchown(fd, old.st_uid, old.st_gid) == 0 && fchmod(fd, old.st_mode & 07777) == 0;
}

// Tries of a size query and the read it sized, should the list or value
// grow between the two.
const int kSizeTries = 8;

// The names of the extended attributes of `fd`, its ACL among them (as
// system.posix_acl_access); none on a file system without them. False when
// they cannot be listed.
bool attributeNames(int fd, std::vector<std::string>& names) {
    for (int attempt = 0; attempt < kSizeTries; ++attempt) {
        ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        std::vector<char> list(static_cast<size_t>(size));
        ssize_t got = size > 0 ? flistxattr(fd, list.data(), list.size()) : 0;
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return false;
        names.clear();
        for (size_t begin = 0; begin < static_cast<size_t>(got);) {
            std::string name(list.data() + begin);
            begin += name.size() + 1;
            names.push_back(name);
        }
        return true;
    }
    return false;
}

bool attributeValue(int fd, const std::string& name, std::vector<char>& value) {
    for (int attempt = 0; attempt < kSizeTries; ++attempt) {
        ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<size_t>(size));
        ssize_t got = size > 0 ? fgetxattr(fd, name.c_str(), value.data(), value.size()) : 0;
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return false;
        value.resize(static_cast<size_t>(got));
        return true;
    }
    return false;
}

// Gives the new file `fd` exactly the extended attributes and ACL of the
// file `old`: one the new file took from its folder's default ACL and the
// old one lacks goes. False when any cannot be copied or taken away.
bool takeOverAttributes(int fd, int old) {
    std::vector<std::string> wanted, present;
    if (!attributeNames(old, wanted) || !attributeNames(fd, present)) return false;
    for (const std::string& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && fremovexattr(fd, name.c_str()) != 0)
            return false;
    std::vector<char> value;
    for (const std::string& name : wanted)
        if (!attributeValue(old, name, value) || fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    return true;
}

// Gives the new file `fd` what the old one (`old`, its status in
// `oldStatus`; none when null) has: owner, group, mode, then the attributes,
// since a change of owner takes away file capabilities.
bool keepsWhatItWas(int fd, int old, const struct stat* oldStatus) {
    return oldStatus == nullptr || (takeOver(fd, *oldStatus) && takeOverAttributes(fd, old));
}

// Puts back what an overwrite that got `reached` bytes far changed: the
// overwritten bytes of `old`, and its length if the file grew. Those
// offsets took a write a moment ago, so this works under the same limits.
void restore(int fd, const std::string& old, uint64_t reached) {
    size_t overwritten = static_cast<size_t>(std::min<uint64_t>(reached, old.size()));
    if (lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, old.data(), overwritten)) return;
    if (reached > old.size()) (void)!ftruncate(fd, static_cast<off_t>(old.size()));
    (void)!fsync(fd);
}

// Rewrites the file open as `fd` in place from what it holds now.
bool rewriteInPlace(int fd, const std::function<bool(int)>& write) {
    std::string old;
    return readAll(fd, old) && overwriteInPlace(fd, old, write);
}

// How putting a new file in place of the old one went.
enum class Swap { Done, Failed, Refused };

// Writes a new file beside `target` and renames it over it. Refused, with
// nothing changed, when the folder takes no new entry or the new file
// cannot be what the old one (`old`, its status in `oldStatus`; empty when
// there is no file yet) is: same owner, group, mode, extended attributes
// and ACL.
Swap swapIn(const std::string& target, int old, const struct stat* oldStatus, const std::function<bool(int)>& write) {
    std::string temporary;
    vorn::Descriptor file = createTemporary(folderOf(target), temporary);
    if (!file) return errno == EACCES || errno == EPERM ? Swap::Refused : Swap::Failed;
    // Taken over before the write, so the new text is never open to more
    // users than the old; and again after it, for a write by a user without
    // privileges takes set-ID bits and file capabilities away.
    bool kept = keepsWhatItWas(file.get(), old, oldStatus);
    bool written = kept && write(file.get()) && fsync(file.get()) == 0;
    if (written) kept = written = keepsWhatItWas(file.get(), old, oldStatus);
    if (!file.close()) written = false;
    if (written && rename(temporary.c_str(), target.c_str()) == 0) return Swap::Done;
    unlink(temporary.c_str());
    return kept ? Swap::Failed : Swap::Refused;
}

}  // namespace

bool writeAll(int fd, const void* data, size_t size) {
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd, next, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool writeAll(int fd, const std::string& text) { return writeAll(fd, text.data(), text.size()); }

bool readAll(int fd, std::string& text) {
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        text.append(chunk, static_cast<size_t>(got));
    }
}

bool overwriteInPlace(int fd, const std::string& old, const std::function<bool(int fd)>& write) {
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    bool written = write(fd);
    off_t end = lseek(fd, 0, SEEK_CUR);
    // Without the position, all of the old text goes back.
    uint64_t reached = end >= 0 ? static_cast<uint64_t>(end) : UINT64_MAX;
    bool shrinks = reached < old.size();
    if (!written || end < 0 || fsync(fd) != 0 || (shrinks && ftruncate(fd, end) != 0)) {
        restore(fd, old, reached);
        return false;
    }
    // Once cut, the old text may no longer fit under the limits: a failed
    // sync now can only be reported.
    return !shrinks || fsync(fd) == 0;
}

bool replaceFile(const std::string& path, const std::function<bool(int fd)>& write) {
    std::string target;
    if (path.empty() || !followLinks(path, target)) return false;
    // Opening the old file for writing is the test that it may be replaced;
    // a rewrite in place also needs to read it.
    const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    vorn::Descriptor old(open(target.c_str(), O_RDWR | flags));
    bool readable = static_cast<bool>(old);
    if (!old && errno == EACCES) old.reset(open(target.c_str(), O_WRONLY | flags));
    if (!old) return errno == ENOENT && swapIn(target, -1, nullptr, write) == Swap::Done;
    struct stat info;
    Swap swap = Swap::Failed;
    if (fstat(old.get(), &info) == 0 && S_ISREG(info.st_mode))
        // A new file would leave the other names of this one behind.
        swap = info.st_nlink == 1 ? swapIn(target, old.get(), &info, write) : Swap::Refused;
    bool done = swap == Swap::Done || (swap == Swap::Refused && readable && rewriteInPlace(old.get(), write));
    // A rewrite in place went through `old`.
    if (!old.close() && swap != Swap::Done) done = false;
    return done;
}
