#ifndef ZARN_MODULES_COMMON_SELECTABLE_RESOLVEDPROPERTY_H
#define ZARN_MODULES_COMMON_SELECTABLE_RESOLVEDPROPERTY_H

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Corvane.h"
#include "Tavrel.h"
#include "TypeVisitor.h"

// A property as a module resolved it in an event record: its value in the
// producer's storage (never owned), its type code and its formula (null
// unless it is a formula property). Valid for the record it was taken from
// only; the values change with every event, so a module reads them anew
// each time.
//
// Threads: the module's (the flow thread).
struct ResolvedProperty {
    void* value = nullptr;
    vorn_type type = vorn_none;
    formulaParser* formula = nullptr;

    // Takes value, type and formula of `property`; null resolves nothing.
    void take(const FlowProperty* property);
    void clear() { take(nullptr); }

    // Computes a formula property for the current event (the first call in
    // an event computes, later ones keep the result); nothing otherwise.
    void evaluate() const {
        if (formula != nullptr) formula->eval();
    }

    // Calls visit(list) with the list of numbers that the value is, typed by
    // its element (lists of short, int, unsigned 64-bit, float, double);
    // false, visiting nothing, for any other type and without a value.
    template <class Visit> bool visitNumberList(Visit visit) const {
        if (value == nullptr) return false;
        return vorn::visitValue(vorn::NumberListCodes(), type, value, false, [&visit](auto& list) {
            visit(list);
            return true;
        });
    }

    // Calls take(i, x) for the elements i below `count` of a list of
    // numbers, x being element i converted to double.
    template <class Take> void forEachDouble(size_t count, Take take) const {
        visitNumberList([count, &take](const auto& list) {
            size_t n = std::min(count, list.size());
            for (size_t i = 0; i < n; ++i) take(i, static_cast<double>(list[i]));
        });
    }

    // A list of numbers as doubles: the property's own list of double, or
    // `buffer` filled with the elements converted; null for any other type.
    const std::vector<double>* doubles(std::vector<double>& buffer) const;
};

#endif
