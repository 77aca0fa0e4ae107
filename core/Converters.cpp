/*
 * Converts a value from an output's type to the type an input declares, when the two differ.
 * SetConverterFrom tries the numeric, text and vector tables in turn. On a match it stores a
 * converter, cast to the common handler type, as the input's converter. It also creates, once per
 * input, a Corvane that carries the input's own callback. FindReceiver then points that object at
 * the receiver, so a sender calls the converter on it. The converter builds the new value and
 * hands it to deliverToConverter.
 */
#include <mutex>
#include <sstream>
#include <type_traits>

#include "Corvane.h"
#include "TextNumbers.h"
#include "TypeVisitor.h"

namespace {

// The one signature every port handler is stored as. Each typed converter is cast to it so that
// output records can hold them side by side.
typedef void (Corvane::*Handler)(void*);

// Picks one overload or template specialisation of a converter by its
// argument type and stores it as a port handler.
template <class Arg> Handler as(void (Corvane::*converter)(Arg*)) { return reinterpret_cast<Handler>(converter); }
// The same with the argument type named by `kind`, a null pointer of it.
template <class Arg> Handler as(Arg*, void (Corvane::*converter)(Arg*)) { return as<Arg>(converter); }

// Shared empty text that textOf returns for a null pointer, so parsers and string constructors
// never get null.
char noText[1] = {'\0'};
char* textOf(char* value) { return value != nullptr ? value : noText; }
const char* textOf(const char* value) { return value != nullptr ? value : noText; }

// Pieces of a text cut at every single blank; a blank at the very end
// yields no further piece.
template <class Visit> void splitAtBlanks(const char* text, Visit visit) {
    // Reused for every piece; the pointer passed to visit is valid only during that call.
    std::string piece;
    // For "1 2" the pieces are "1" and "2". For "1  2" they are "1", "" and "2". For "1 2 " they
    // are "1" and "2". Empty text yields no piece.
    while (*text != '\0') {
        const char* blank = text;
        while (*blank != '\0' && *blank != ' ') ++blank;
        piece.assign(text, blank);
        visit(piece.c_str());
        // Steps over exactly one blank. A blank at the end leaves text on the terminator, so the
        // loop ends without an empty piece.
        text = *blank == ' ' ? blank + 1 : blank;
    }
}

// Each piece is read in order, so the vector keeps the text's order.
template <class T, class Read> std::vector<T> splitInto(const char* text, Read read) {
    std::vector<T> values;
    splitAtBlanks(text, [&](const char* piece) { values.push_back(read(piece)); });
    return values;
}

// The parsed int is narrowed with a plain static_cast; nothing checks the short's range.
short readShort(const char* text) { return static_cast<short>(vorn::parseInt(text)); }
float readFloat(const char* text) { return static_cast<float>(vorn::parseDouble(text)); }

// Converter objects live for the rest of the process (copies of an input
// record share them); they are kept here so they stay reachable. Inputs get
// them on whichever thread connects them, so the list has a lock.
void keepConverterObject(Corvane* object) {
    // Allocated and never deleted, so no destructor runs at process exit while another thread
    // might still connect an input.
    static std::mutex* lock = new std::mutex;
    static std::vector<Corvane*>* kept = new std::vector<Corvane*>;
    std::lock_guard<std::mutex> held(*lock);
    kept->push_back(object);
}

Handler numericTarget(vorn_type target, vorn_type source);
Handler textTarget(vorn_type target, vorn_type source);
Handler vectorTarget(vorn_type target, vorn_type source);

}  // namespace

void Corvane::Input::SetConverterFrom(vorn_type source) {
    // Cleared first, so any path that finds no converter leaves null, which FindReceiver takes to
    // mean the connection delivers nothing.
    converter = nullptr;
    // Equal types, or vorn_any on either side, need no conversion, and the input's callback is
    // called directly.
    if (type == source || type == vorn_any || source == vorn_any) {
        converter = callback;
        return;
    }
    // The first table that returns a handler wins. For example, int to short is answered by
    // numericTarget and never reaches the other two.
    Handler chosen = numericTarget(type, source);
    if (chosen == nullptr) chosen = textTarget(type, source);
    if (chosen == nullptr) chosen = vectorTarget(type, source);
    if (chosen == nullptr) return;
    converter = chosen;
    // The converter object is made once per input and reused on later reconnections. Its
    // converterCallback is set only here.
    if (converterObject == nullptr) {
        converterObject = new Corvane(nullptr, "NoName");
        converterObject->converterCallback = callback;
        keepConverterObject(converterObject);
    }
}

// Returns the object a sender must call. That is null when no conversion exists, the receiver
// itself when the callback is used directly, and otherwise the input's converter object.
Corvane* Corvane::FindReceiver(Corvane* receiver, vorn_type source, Corvane::Input& input) {
    input.SetConverterFrom(source);
    if (input.converter == nullptr) return nullptr;
    if (input.converter == input.callback) return receiver;
    // One converter object serves every connection to this input, so each call here re-points it
    // at the receiver.
    input.converterObject->converterTarget = receiver;
    return input.converterObject;
}

namespace {

// Pairs of equal types are absent because SetConverterFrom handles them first. vorn_uint16 is a
// source only for double targets.
Handler numericTarget(vorn_type target, vorn_type source) {
    switch (target) {
        case vorn_short:
            switch (source) {
                case vorn_uint32: return as<unsigned int>(&Corvane::convertToShort);
                case vorn_int: return as<int>(&Corvane::convertToShort);
                case vorn_float: return as<float>(&Corvane::convertToShort);
                case vorn_double: return as<double>(&Corvane::convertToShort);
                case vorn_uint64: return as<unsigned long>(&Corvane::convertToShort);
                // Text sources pick the char* or std::string overloads, which parse the text
                // rather than cast it.
                case vorn_cstring: return as<char>(&Corvane::convertToShort);
                case vorn_string: return as<std::string>(&Corvane::convertToShort);
                default: return nullptr;
            }
        case vorn_int:
            switch (source) {
                case vorn_short: return as<short>(&Corvane::convertToInt);
                case vorn_uint32: return as<unsigned int>(&Corvane::convertToInt);
                case vorn_float: return as<float>(&Corvane::convertToInt);
                case vorn_double: return as<double>(&Corvane::convertToInt);
                case vorn_uint64: return as<unsigned long>(&Corvane::convertToInt);
                case vorn_cstring: return as<char>(&Corvane::convertToInt);
                case vorn_string: return as<std::string>(&Corvane::convertToInt);
                default: return nullptr;
            }
        case vorn_float:
            switch (source) {
                case vorn_short: return as<short>(&Corvane::convertToFloat);
                case vorn_uint32: return as<unsigned int>(&Corvane::convertToFloat);
                case vorn_int: return as<int>(&Corvane::convertToFloat);
                case vorn_double: return as<double>(&Corvane::convertToFloat);
                case vorn_uint64: return as<unsigned long>(&Corvane::convertToFloat);
                case vorn_cstring: return as<char>(&Corvane::convertToFloat);
                case vorn_string: return as<std::string>(&Corvane::convertToFloat);
                default: return nullptr;
            }
        case vorn_double:
            switch (source) {
                case vorn_uint16: return as<unsigned short>(&Corvane::convertToDouble);
                case vorn_short: return as<short>(&Corvane::convertToDouble);
                case vorn_uint32: return as<unsigned int>(&Corvane::convertToDouble);
                case vorn_int: return as<int>(&Corvane::convertToDouble);
                case vorn_float: return as<float>(&Corvane::convertToDouble);
                case vorn_uint64: return as<unsigned long>(&Corvane::convertToDouble);
                case vorn_cstring: return as<char>(&Corvane::convertToDouble);
                case vorn_string: return as<std::string>(&Corvane::convertToDouble);
                default: return nullptr;
            }
        case vorn_uint64:
            switch (source) {
                case vorn_short: return as<short>(&Corvane::convertToInt64);
                case vorn_uint32: return as<unsigned int>(&Corvane::convertToInt64);
                case vorn_float: return as<float>(&Corvane::convertToInt64);
                case vorn_double: return as<double>(&Corvane::convertToInt64);
                case vorn_cstring: return as<char>(&Corvane::convertToInt64);
                case vorn_string: return as<std::string>(&Corvane::convertToInt64);
                default: return nullptr;
            }
        default: return nullptr;
    }
}

// The converter that `pick` chooses for values of `source`: one with a text
// form, or a record; null for any other.
template <class Pick> Handler textConverter(vorn_type source, Pick pick) {
    // Values of vorn_tavrel use the stringstore overloads.
    if (source == vorn_tavrel) return pick(static_cast<stringstore*>(nullptr));
    // Types not covered by TextFormCodes get the default, a null handler.
    return vorn::visitType(vorn::TextFormCodes(), source, Handler(nullptr), pick);
}

Handler textTarget(vorn_type target, vorn_type source) {
    if (target == vorn_cstring)
        return textConverter(source, [](auto* kind) { return as(kind, &Corvane::convertToCString); });
    if (target != vorn_string) return nullptr;
    // C text to std::string is handled apart from the generic template, through the char*
    // overload.
    if (source == vorn_cstring) return as<char>(&Corvane::convertToString);
    return textConverter(source, [](auto* kind) -> Handler {
        typedef std::remove_pointer_t<decltype(kind)> T;
        // A string input takes a string as it is; a list of strings has no
        // converter to one.
        if constexpr (std::is_same<T, std::string>::value || std::is_same<T, std::vector<std::string> >::value)
            return nullptr;
        else
            return as(kind, &Corvane::convertToString);
    });
}

// Text sources can become a vector of any listed element type. A non-text source can only become a
// double vector, and only for the types in NumberListCodes.
Handler vectorTarget(vorn_type target, vorn_type source) {
    // fromCString only chooses between the char* and std::string overloads.
    bool fromText = source == vorn_cstring || source == vorn_string;
    bool fromCString = source == vorn_cstring;
    switch (target) {
        case vorn_vector_short:
            if (!fromText) return nullptr;
            return fromCString ? as<char>(&Corvane::convertToShortV) : as<std::string>(&Corvane::convertToShortV);
        case vorn_vector_int:
            if (!fromText) return nullptr;
            return fromCString ? as<char>(&Corvane::convertToIntV) : as<std::string>(&Corvane::convertToIntV);
        case vorn_vector_float:
            if (!fromText) return nullptr;
            return fromCString ? as<char>(&Corvane::convertToFloatV) : as<std::string>(&Corvane::convertToFloatV);
        case vorn_vector_string:
            if (!fromText) return nullptr;
            return fromCString ? as<char>(&Corvane::convertToStringV) : as<std::string>(&Corvane::convertToStringV);
        case vorn_vector_double:
            if (fromText)
                return fromCString ? as<char>(&Corvane::convertToDoubleV) : as<std::string>(&Corvane::convertToDoubleV);
            return vorn::visitType(vorn::NumberListCodes(), source, Handler(nullptr),
                                   [](auto* kind) { return as(kind, &Corvane::convertToDoubleV); });
        default: return nullptr;
    }
}

}  // namespace

// Numbers from numbers.

template <class T> void Corvane::convertToShort(T* value) {
    // Numbers go through vorn::numericCast, while float and double targets use a plain
    // static_cast.
    short converted = vorn::numericCast<short>(*value);
    deliverToConverter(&converted);
}

template <class T> void Corvane::convertToInt(T* value) {
    int converted = vorn::numericCast<int>(*value);
    deliverToConverter(&converted);
}

template <class T> void Corvane::convertToFloat(T* value) {
    float converted = static_cast<float>(*value);
    deliverToConverter(&converted);
}

template <class T> void Corvane::convertToDouble(T* value) {
    double converted = static_cast<double>(*value);
    deliverToConverter(&converted);
}

template <class T> void Corvane::convertToInt64(T* value) {
    unsigned long converted = vorn::numericCast<unsigned long>(*value);
    deliverToConverter(&converted);
}

// Numbers from text.

void Corvane::convertToShort(char* value) {
    // A null text is parsed as the empty text.
    short converted = static_cast<short>(vorn::parseInt(textOf(value)));
    deliverToConverter(&converted);
}
// Each std::string overload forwards to its char* version. The const_cast only matches that
// overload's parameter, which reads the text.
void Corvane::convertToShort(std::string* value) { convertToShort(const_cast<char*>(value->c_str())); }

void Corvane::convertToInt(char* value) {
    int converted = vorn::parseInt(textOf(value));
    deliverToConverter(&converted);
}
void Corvane::convertToInt(std::string* value) { convertToInt(const_cast<char*>(value->c_str())); }

void Corvane::convertToInt64(char* value) {
    // Parsed as an unsigned 64-bit value, although the method is named Int64.
    unsigned long converted = vorn::parseUInt64(textOf(value));
    deliverToConverter(&converted);
}
void Corvane::convertToInt64(std::string* value) { convertToInt64(const_cast<char*>(value->c_str())); }

void Corvane::convertToFloat(char* value) {
    float converted = static_cast<float>(vorn::parseDouble(textOf(value)));
    deliverToConverter(&converted);
}
void Corvane::convertToFloat(std::string* value) { convertToFloat(const_cast<char*>(value->c_str())); }

void Corvane::convertToDouble(char* value) {
    double converted = vorn::parseDouble(textOf(value));
    deliverToConverter(&converted);
}
void Corvane::convertToDouble(std::string* value) { convertToDouble(const_cast<char*>(value->c_str())); }

// Text from numbers and other values.

template <class T> void Corvane::convertToCString(T* value) {
    // Formatted into a stack buffer of kNumberTextSize. The receiver's pointer is valid only for
    // the length of the call.
    char text[vorn::kNumberTextSize];
    vorn::formatNumber(text, *value);
    deliverToConverter(text);
}

template <class T> void Corvane::convertToString(T* value) {
    std::string text = vorn::toText(*value);
    deliverToConverter(&text);
}

void Corvane::convertToCString(bool* value) {
    // A bool becomes "1" or "0".
    char text[2] = {*value ? '1' : '0', '\0'};
    deliverToConverter(text);
}

void Corvane::convertToString(bool* value) {
    std::string text(1, *value ? '1' : '0');
    deliverToConverter(&text);
}

// Passes the sender's own string buffer, without a copy.
void Corvane::convertToCString(std::string* value) { deliverToConverter(&(*value)[0]); }

void Corvane::convertToString(char* value) {
    std::string text(textOf(value));
    deliverToConverter(&text);
}

void Corvane::convertToCString(stringstore* value) {
    // The stored text is copied first, and a null str() becomes the empty text.
    std::string text(textOf(value->str()));
    deliverToConverter(&text[0]);
}

void Corvane::convertToString(stringstore* value) {
    std::string text(textOf(value->str()));
    deliverToConverter(&text);
}

template <class T> void Corvane::VectorToStream(std::vector<T>& values, std::ostream& out) {
    // Every element is followed by a blank, so {1, 2} gives "1 2 ". splitAtBlanks drops that last
    // blank when the text is read back.
    for (const T& value : values) out << vorn::toText(value) << ' ';
}

// Strings are written as they are. One that holds a blank comes back as several pieces when split.
template <> void Corvane::VectorToStream<std::string>(std::vector<std::string>& values, std::ostream& out) {
    for (const std::string& value : values) out << value << ' ';
}

template <class T> void Corvane::convertToCString(std::vector<T>* value) {
    std::ostringstream out;
    VectorToStream(*value, out);
    std::string text = out.str();
    deliverToConverter(&text[0]);
}

template <class T> void Corvane::convertToString(std::vector<T>* value) {
    std::ostringstream out;
    VectorToStream(*value, out);
    std::string text = out.str();
    deliverToConverter(&text);
}

// Vectors.

template <class T> void Corvane::convertToDoubleV(std::vector<T>* value) {
    // Each element is converted by the vector's range constructor.
    std::vector<double> converted(value->begin(), value->end());
    deliverToConverter(&converted);
}

void Corvane::convertToShortV(char* value) {
    // For "3 4" the vector is {3, 4}. An empty text gives an empty vector.
    std::vector<short> converted = splitInto<short>(textOf(value), readShort);
    deliverToConverter(&converted);
}
void Corvane::convertToShortV(std::string* value) { convertToShortV(const_cast<char*>(value->c_str())); }

void Corvane::convertToIntV(char* value) {
    std::vector<int> converted = splitInto<int>(textOf(value), vorn::parseInt);
    deliverToConverter(&converted);
}
void Corvane::convertToIntV(std::string* value) { convertToIntV(const_cast<char*>(value->c_str())); }

void Corvane::convertToFloatV(char* value) {
    std::vector<float> converted = splitInto<float>(textOf(value), readFloat);
    deliverToConverter(&converted);
}
void Corvane::convertToFloatV(std::string* value) { convertToFloatV(const_cast<char*>(value->c_str())); }

void Corvane::convertToDoubleV(char* value) {
    std::vector<double> converted = splitInto<double>(textOf(value), vorn::parseDouble);
    deliverToConverter(&converted);
}
void Corvane::convertToDoubleV(std::string* value) { convertToDoubleV(const_cast<char*>(value->c_str())); }

void Corvane::convertToStringV(char* value) {
    std::vector<std::string> converted =
        splitInto<std::string>(textOf(value), [](const char* piece) { return std::string(piece); });
    deliverToConverter(&converted);
}
void Corvane::convertToStringV(std::string* value) { convertToStringV(const_cast<char*>(value->c_str())); }

// The template is defined only in this file, so each element type used from other files needs an
// explicit instantiation here.
template void Corvane::VectorToStream<short>(std::vector<short>&, std::ostream&);
template void Corvane::VectorToStream<int>(std::vector<int>&, std::ostream&);
template void Corvane::VectorToStream<unsigned long>(std::vector<unsigned long>&, std::ostream&);
template void Corvane::VectorToStream<float>(std::vector<float>&, std::ostream&);
template void Corvane::VectorToStream<double>(std::vector<double>&, std::ostream&);
