/*
 * Copies a property's value, type and formula, and reads a list of numbers as doubles.
 */
#include "ResolvedProperty.h"

void ResolvedProperty::take(const FlowProperty* property) {
    value = property != nullptr ? property->value : nullptr;
    type = property != nullptr ? property->type : vorn_none;
    formula = property != nullptr ? property->formula : nullptr;
}

const std::vector<double>* ResolvedProperty::doubles(std::vector<double>& buffer) const {
    // A list of double is returned as is, without copying.
    if (type == vorn_vector_double) return value != nullptr ? static_cast<const std::vector<double>*>(value) : nullptr;
    // Other number lists are copied into `buffer`, replacing its contents.
    bool list = visitNumberList([&buffer](const auto& elements) { buffer.assign(elements.begin(), elements.end()); });
    return list ? &buffer : nullptr;
}
