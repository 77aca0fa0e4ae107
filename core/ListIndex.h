#ifndef ZARN_CORE_LISTINDEX_H
#define ZARN_CORE_LISTINDEX_H

#include <cstddef>

namespace vorn {

// Whether `index` names one of the `size` entries of a list (the indices
// that callers and flow files give are plain ints, possibly negative).
// Any thread may call it.
inline bool inList(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

}  // namespace vorn

#endif
