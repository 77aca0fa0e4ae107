/*
 * Implements the event record, a map of named properties that each hold a typed value pointer or a
 * formula, with lookup by slash path, reset, formula parsing and printing. Map changes are
 * reported to parserTable and recordTable: a new name may satisfy a formula's earlier failed
 * lookup, while a replaced or erased property is announced to the parsers and counted as a layout
 * change or retired. Printing uses TypeVisitor to turn a type code into the value's C++ type.
 */
#include "Tavrel.h"

#include <iostream>
#include <sstream>
#include <type_traits>

#include "TextNumbers.h"
#include "TypeVisitor.h"
#include "parserTable.h"
#include "recordTable.h"

namespace {

// Names shown when a record announces its types; the character codes, vorn_vector_bool and the
// nested-list codes fall to the empty default.
const char* typeName(vorn_type type) {
    switch (type) {
        case vorn_uint16: return "uint16";
        case vorn_short: return "short";
        case vorn_uint32: return "uint32";
        case vorn_int: return "int";
        case vorn_bool: return "bool";
        case vorn_float: return "float";
        case vorn_double: return "double";
        case vorn_uint64: return "uint64";
        case vorn_cstring: return "c-string";
        case vorn_string: return "string";
        case vorn_vector_short: return "vector<short>";
        case vorn_vector_int: return "vector<int>";
        case vorn_vector_uint64: return "vector<uint64>";
        case vorn_vector_float: return "vector<float>";
        case vorn_vector_double: return "vector<double>";
        case vorn_vector_string: return "vector<string>";
        case vorn_tavrel: return "Tavrel: ";
        default: return "";
    }
}

// For a std::string element the plain overload wins over the template, so strings pass through by
// reference instead of through toText.
template <class T> std::string elementText(T value) { return vorn::toText(value); }
const std::string& elementText(const std::string& value) { return value; }

// Right-aligns in a field four wide using the stream's fill: "7" gets three fills first, while
// "12345" is written whole.
void writeField(std::ostream& out, const std::string& text) {
    const std::streamsize width = 4;
    for (std::streamsize pad = width - static_cast<std::streamsize>(text.size()); pad > 0; --pad) {
        out.put(out.fill());
    }
    out << text;
}

}  // namespace

// FlowBinning

FlowBinning::FlowBinning() : min(0), max(0), bins(0) {}
FlowBinning::FlowBinning(const FlowBinning& other) = default;
FlowBinning& FlowBinning::operator=(const FlowBinning& other) = default;
FlowBinning::~FlowBinning() = default;

// FlowProperty

FlowProperty::FlowProperty()
    : showBinning(0), type(vorn_any), value(nullptr), formula(nullptr), owner(nullptr) {}
FlowProperty::FlowProperty(const FlowProperty& other) = default;
FlowProperty& FlowProperty::operator=(const FlowProperty& other) = default;
FlowProperty::~FlowProperty() = default;

// Plain values are left as they are; only parsers and nested records reset.
void FlowProperty::Reset() {
    if (formula) {
        formula->Reset();
    } else if (type == vorn_tavrel && value) {
        static_cast<Tavrel*>(value)->Reset();
    }
}

// Tavrel

Tavrel::Tavrel() { Reset(); }

// Members are destroyed after this body, so both tables hear of it while the property map still
// exists.
Tavrel::~Tavrel() {
    parserTable::eventDestroyed(this);
    recordTable::eventDestroyed(this);
}

Tavrel::iterator Tavrel::begin() { return properties.begin(); }
Tavrel::iterator Tavrel::end() { return properties.end(); }
Tavrel::iterator Tavrel::find(const std::string& name) { return properties.find(name); }
FlowProperty& Tavrel::operator[](const std::string& name) {
    auto found = properties.find(name);
    if (found != properties.end()) return found->second;
    // A new name may be one that this event's formulas looked for in vain.
    FlowProperty& added = properties[name];
    parserTable::propertyAdded(this);
    return added;
}

// An existing name keeps its map node, so the returned address stays the same; parsers hear of the
// old property first, then a layout change is counted. A new name goes through operator[] instead.
FlowProperty& Tavrel::replace(const std::string& name, const FlowProperty& property) {
    auto found = properties.find(name);
    if (found == properties.end()) return (*this)[name] = property;
    parserTable::propertyErased(this, &found->second);
    found->second = property;
    recordTable::changed(this);
    return found->second;
}

// Returns 0 or 1; the node is extracted, not freed, and handed to recordTable::retire.
size_t Tavrel::erase(const std::string& name) {
    auto found = properties.find(name);
    if (found == properties.end()) return 0;
    parserTable::propertyErased(this, &found->second);
    recordTable::retire(this, properties.extract(found));
    return 1;
}

// For "a/b", a is found here, then b in the record that a holds; "a/" finds a. Only a miss at the
// last looked-up part is printed; a missing or non-record step on the way returns null silently.
FlowProperty* Tavrel::GetProperty(std::string path) {
    auto lookUp = [](Tavrel& event, const std::string& name) -> FlowProperty* {
        auto found = event.properties.find(name);
        return found == event.properties.end() ? nullptr : &found->second;
    };
    size_t slash = path.find('/');
    std::string part = path.substr(0, slash);
    FlowProperty* current = lookUp(*this, part);
    // Parts follow each '/'; a '/' at the very end starts none.
    while (slash != std::string::npos && slash + 1 < path.size()) {
        size_t from = slash + 1;
        slash = path.find('/', from);
        part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        // Only a nested event that is there can be descended into.
        if (!current || current->type != vorn_tavrel || !current->value) return nullptr;
        current = lookUp(*static_cast<Tavrel*>(current->value), part);
    }
    if (!current) std::cout << "FlowProperty " << part << " not found." << std::endl;
    return current;
}

void Tavrel::Reset() {
    announce = false;
    for (auto& entry : properties) entry.second.Reset();
}

// On an empty name the parser is freed here; otherwise parserTable::adopt receives it. The parser
// is given the stored property's address, which replace keeps stable.
void Tavrel::ParseFormula(const std::string& definition) {
    formulaParser* parser = new formulaParser;
    std::string name = parser->parse(definition);
    if (name.empty()) {
        std::cout << "Tavrel: Cannot add formula property " << std::endl;
        delete parser;
        return;
    }
    parserTable::adopt(this, parser);
    FlowProperty formula;
    formula.formula = parser;
    formula.value = parser->result;
    formula.type = vorn_vector_double;
    formula.label = parser->Label;
    formula.owner = this;
    parser->property = &replace(name, formula);
}

// Only formula properties get binnings.
void Tavrel::SetBinnings() {
    for (auto& entry : properties) {
        if (!entry.second.formula) continue;
        entry.second.SetBinnings();
        std::cout << "Binning set for " << entry.first << ": " << entry.second.binning;
    }
}

// The pointer stays valid until the next call, which overwrites the `text` member.
const char* Tavrel::str() {
    std::ostringstream out;
    out << *this;
    text = out.str();
    return text.c_str();
}

// Printers

std::ostream& operator<<(std::ostream& out, Tavrel& event) {
    // With announce set, types are printed instead of values, nested records recursively; a
    // formula whose eval returns false prints its definition.
    for (auto& entry : event.properties) {
        FlowProperty& property = entry.second;
        out << entry.first << ":\t";
        if (event.announce) {
            out << typeName(property.type);
            if (property.type == vorn_tavrel) {
                out << std::endl;
                if (property.value) out << *static_cast<Tavrel*>(property.value);
            }
        } else if (property.formula && !property.formula->eval()) {
            out << property.formula->Formula;
        } else {
            out << property;
        }
        out << std::endl;
    }
    return out;
}

// A shown binning comes first; types outside TextFormCodes, such as vorn_char, print no value.
std::ostream& operator<<(std::ostream& out, const FlowProperty& property) {
    if (property.showBinning) out << std::endl << "Binning: " << property.binning << "Value:\t";
    if (!property.value) return out;
    if (property.type == vorn_cstring) return out << static_cast<const char*>(property.value);
    if (property.type == vorn_tavrel) return out << std::endl << *static_cast<Tavrel*>(property.value);
    vorn::visitValue(vorn::TextFormCodes(), property.type, property.value, false, [&out](auto& value) {
        typedef std::decay_t<decltype(value)> T;
        // Tested before the arithmetic branch, which would otherwise take bool.
        if constexpr (std::is_same<T, bool>::value)
            out << (value ? "1" : "0");
        else if constexpr (std::is_arithmetic<T>::value)
            out << vorn::toText(value);
        else if constexpr (std::is_same<T, std::string>::value)
            out << value;
        else
            VectorToStream(value, out);
        return true;
    });
    return out;
}

std::ostream& operator<<(std::ostream& out, const FlowBinning& binning) {
    if (!binning.values.empty()) {
        for (double value : binning.values) out << vorn::toText(value);
    } else {
        out << "Min: " << vorn::toText(binning.min) << ", Max: " << vorn::toText(binning.max)
            << ", Bins: " << vorn::toText(binning.bins);
    }
    return out << std::endl;
}

// {1, 23} prints as three fills, "1", a space, two fills, "23" and a space.
template <class T> void VectorToStream(std::vector<T>& values, std::ostream& out) {
    for (const T& value : values) {
        writeField(out, elementText(value));
        out << ' ';
    }
}

template void VectorToStream<short>(std::vector<short>&, std::ostream&);
template void VectorToStream<int>(std::vector<int>&, std::ostream&);
template void VectorToStream<unsigned long>(std::vector<unsigned long>&, std::ostream&);
template void VectorToStream<float>(std::vector<float>&, std::ostream&);
template void VectorToStream<double>(std::vector<double>&, std::ostream&);
template void VectorToStream<std::string>(std::vector<std::string>&, std::ostream&);
