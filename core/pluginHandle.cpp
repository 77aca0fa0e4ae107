#include "pluginHandle.h"

#include "Descriptor.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <unordered_map>

namespace {

// A library opened by one Load, shared by the copies of that handle.
struct LibraryShare {
    void* lib;
};

// Which share each loaded handle holds; kept outside the class so its
// layout stays as plug-ins expect. Never destroyed: handles in static
// catalogues are destroyed at process exit.
typedef std::unordered_map<const pluginHandle*, std::shared_ptr<LibraryShare> > ShareTable;

ShareTable& shares() {
    static ShareTable* table = new ShareTable;
    return *table;
}

void writeLoaderError(const char* text) {
    if (text != nullptr) std::cerr << text << std::endl;
}

// The working directory, left for the plug-in folder during an open only
// where coming back is sure. The folder is held by an O_PATH descriptor,
// which needs no read permission (a folder of mode 333 cannot be opened for
// reading), or else by its name; either way coming back needs search
// permission, which a folder of mode 600 or 000 withholds, so re-entering it
// from inside, which does not move the process, is tried first.
class WorkingDirectory {
public:
    WorkingDirectory() : folder_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)), left_(false) {
        if (folder_) return;
        char* name = getcwd(nullptr, 0);
        if (name != nullptr) path_ = name;
        free(name);
    }
    ~WorkingDirectory() {
        if (left_ && !reenter()) std::cerr << "Cannot return to the working directory" << std::endl;
    }
    // Changes into `dir` if the working directory can be re-entered; whether
    // the process is now in `dir`.
    bool leaveFor(const std::string& dir) {
        left_ = reenter() && chdir(dir.c_str()) == 0;
        return left_;
    }

    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    bool reenter() const {
        if (folder_) return fchdir(folder_.get()) == 0;
        return !path_.empty() && chdir(path_.c_str()) == 0;
    }

    vorn::Descriptor folder_;
    std::string path_;
    bool left_;
};

// The file to open: by absolute path, so the loader never searches for a
// bare name. `entered` tells whether the process is now inside `dir`.
std::string libraryPath(const std::string& dir, const std::string& file, bool entered) {
    if (dir.empty()) return file;
    if (!entered || dir[0] == '/') return dir + (dir[dir.size() - 1] == '/' ? "" : "/") + file;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) return std::string(cwd) + "/" + file;
    return "./" + file;
}

}  // namespace

std::string mangledFunctionName(const std::string& className, const std::string& function,
                                const std::string& signature) {
    std::string symbol = "_Z";
    if (!className.empty()) symbol += "N" + std::to_string(className.size()) + className;
    symbol += function.empty() ? std::string("C2") : std::to_string(function.size()) + function;
    if (!className.empty()) symbol += "E";
    return symbol + signature;
}

pluginHandle::pluginHandle(const std::string& name, void* lib, Corvane* (*newObject)(std::string&),
                           void (*delObject)(void*))
    : name(name), lib(lib), newObject(newObject), delObject(delObject) {
    if (lib != nullptr) shares()[this] = std::make_shared<LibraryShare>(LibraryShare{lib});
}

pluginHandle::pluginHandle(const pluginHandle& other)
    : superdir(other.superdir),
      path(other.path),
      dir(other.dir),
      name(other.name),
      lib(other.lib),
      newObject(other.newObject),
      delObject(other.delObject) {
    if (lib != nullptr) shares()[this] = shares()[&other];
}

pluginHandle& pluginHandle::operator=(const pluginHandle& other) {
    if (this == &other) return *this;
    std::shared_ptr<LibraryShare> share = other.lib != nullptr ? shares()[&other] : nullptr;
    releaseLibrary();
    superdir = other.superdir;
    path = other.path;
    dir = other.dir;
    name = other.name;
    lib = other.lib;
    newObject = other.newObject;
    delObject = other.delObject;
    if (lib != nullptr) shares()[this] = share;
    return *this;
}

pluginHandle::~pluginHandle() { releaseLibrary(); }

void pluginHandle::releaseLibrary() {
    if (lib == nullptr) return;
    ShareTable& table = shares();
    std::shared_ptr<LibraryShare> share = table[this];
    table.erase(this);
    lib = nullptr;
    if (share && share.use_count() == 1) {
        std::cout << "Unloading: " << name << std::endl;
        dlclose(share->lib);
    }
}

void* pluginHandle::findSymbol(const std::string& className, const std::string& function,
                               const std::string& signature) {
    if (lib == nullptr) return nullptr;
    dlerror();
    void* address = dlsym(lib, mangledFunctionName(className, function, signature).c_str());
    writeLoaderError(dlerror());
    return address;
}

void pluginHandle::Load() {
    if (lib != nullptr) return;
    std::cout << "Loading: " << name << std::endl;
    void* opened;
    {
        WorkingDirectory saved;
        bool entered = !dir.empty() && saved.leaveFor(dir);
        opened = dlopen(libraryPath(dir, name + ".zlk", entered).c_str(), RTLD_NOW);
    }
    if (opened == nullptr) {
        writeLoaderError(dlerror());
        return;
    }
    lib = opened;
    shares()[this] = std::make_shared<LibraryShare>(LibraryShare{opened});
    newObject = reinterpret_cast<Corvane* (*)(std::string&)>(findSymbol("", "newObject", "RSs"));
    delObject = reinterpret_cast<void (*)(void*)>(findSymbol("", "delObject", "Pv"));
}

void pluginHandle::SetPath(const std::string& newDir) { dir = newDir; }
