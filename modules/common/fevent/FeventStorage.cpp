/*
 * Allocates and frees the value storage behind event properties by type: a zeroed char buffer of
 * kTextCapacity bytes for text, and one default-constructed value for each other type the visitor
 * resolves.
 */
#include "FeventStorage.h"

#include <type_traits>

#include "FeventReader.h"
#include "TypeVisitor.h"

namespace fevent {

void* newStorage(int type) {
    if (type == vorn_cstring) return new char[kTextCapacity]();
    return vorn::visitType(vorn::ValueCodes(), type, static_cast<void*>(nullptr),
                           [](auto* kind) { return new std::remove_pointer_t<decltype(kind)>(); });
}

void deleteStorage(int type, void* storage) {
    if (storage == nullptr) return;
    if (type == vorn_cstring) {
        // Text was allocated as an array, so it must be freed with delete[].
        delete[] static_cast<char*>(storage);
        return;
    }
    vorn::visitType(vorn::ValueCodes(), type, false, [storage](auto* kind) {
        delete static_cast<decltype(kind)>(storage);
        return true;
    });
}

}  // namespace fevent
