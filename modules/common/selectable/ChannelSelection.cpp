/*
 * Keeps the channel that a channel-input module reads, moving `channelPointer` between the
 * module's own `channel`, a short property in the record, the per-record `converted` number, or
 * entries of a channel list. `selectLiteral` takes a literal and decides between a fixed channel
 * and a property path. `resolve` runs for each resolved record and chooses where the pointer
 * rests. `refresh` runs per record before sending and fills `converted` or the owned list from
 * `source`. `clear` drops what `resolve` set up, so each resolution starts from the module's own
 * channel.
 */
#include "ChannelSelection.h"

#include <climits>
#include <iostream>

#include "Selectable.h"
#include "TypeVisitor.h"

namespace {

// An empty text counts as digits only, so an empty literal becomes fixed channel 0.
bool digitsOnly(const char* text) {
    for (const char* c = text; *c != '\0'; ++c)
        if (*c < '0' || *c > '9') return false;
    return true;
}

// A fixed channel: the decimal value of the digits, -1 when it does not fit.
short fixedChannel(const char* text) {
    // Checking after each digit keeps `value` from overflowing on long digit strings: "40000"
    // reaches 40000 > 32767 on its last digit and gives -1.
    long value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        value = value * 10 + (*c - '0');
        if (value > SHRT_MAX) return -1;
    }
    return static_cast<short>(value);
}

}  // namespace

ChannelSelection::ChannelSelection()
    : channel(0),
      channelPointer(&channel),
      channelVector(nullptr),
      ownsChannelVector(false),
      restingPointer(&channel),
      converted(0) {}

ChannelSelection::~ChannelSelection() { releaseVector(); }

// Deletes only a list that `resolve` allocated for a conversion; a list of short belongs to the
// record and is only dropped.
void ChannelSelection::releaseVector() {
    if (ownsChannelVector) delete channelVector;
    channelVector = nullptr;
    ownsChannelVector = false;
}

void ChannelSelection::clear() {
    releaseVector();
    source.clear();
    // `channel` keeps its value; only the pointers go back to it.
    restingPointer = &channel;
    channelPointer = &channel;
}

void ChannelSelection::reset() {
    channel = 0;
    clear();
}

void ChannelSelection::selectLiteral(Corvane& module, const char* text, bool printSelected) {
    if (text == nullptr) text = "";
    // The path is stored and `connectionChanged` raised before the digit check, so even a fixed
    // channel triggers a new resolution, which then ends at the empty path.
    selectFlowInput(module, text, path, printSelected);
    clear();
    if (digitsOnly(text)) {
        // "7" gives channel 7 with no path; "12a" stays a property path.
        channel = fixedChannel(text);
        path.clear();
    }
}

void ChannelSelection::resolve(Corvane& module, Tavrel& record) {
    // Clearing first drops pointers into the previous record before anything new is taken.
    clear();
    if (path.empty()) return;
    FlowProperty* property = record.GetProperty(path);
    if (property == nullptr || property->value == nullptr) return;
    vorn_type type = property->type;
    if (type == vorn_short) {
        restingPointer = channelPointer = static_cast<short*>(property->value);
    } else if (type == vorn_vector_short) {
        channelVector = static_cast<std::vector<short>*>(property->value);
    } else if (vorn::isAmong(vorn::NumberListCodes(), type)) {
        // A list of another number type gets its own list of short, filled by `refresh` for each
        // record.
        channelVector = new std::vector<short>;
        ownsChannelVector = true;
        source.take(property);
    } else if (vorn::isAmong(vorn::NumberCodes(), type)) {
        source.take(property);
        restingPointer = channelPointer = &converted;
    } else {
        std::cout << module.GetName() << ": Channel property " << path << " of type " << static_cast<int>(type)
                  << " gives no channel numbers." << std::endl;
    }
}

void ChannelSelection::refresh() {
    if (source.value == nullptr) return;
    source.evaluate();
    // A list of double {2.9, 1e6} becomes {2, -1}; an integer 65537 keeps its low 16 bits and
    // gives 1.
    if (ownsChannelVector) {
        channelVector->clear();
        std::vector<short>& channels = *channelVector;
        source.visitNumberList([&channels](const auto& list) {
            for (auto value : list) channels.push_back(channelFrom(value));
        });
        return;
    }
    // A single number other than a short lands in `converted`, where both pointers already rest.
    vorn::visitValue(vorn::NumberCodes(), source.type, source.value, false, [this](auto number) {
        converted = channelFrom(number);
        return true;
    });
}
