#include "Announce.h"

#include "ListIndex.h"

namespace announcement {

namespace {

// An announcement is over: its flag goes, and so does every formula result
// that a receiver computed for it, so the next record computes afresh.
void endAnnouncement(Tavrel& event) { event.Reset(); }

}  // namespace

void sendToAll(Corvane& sender, unsigned int output, Tavrel& event) {
    event.announce = true;
    sender.SendOutput(output, static_cast<stringstore*>(&event));
    endAnnouncement(event);
}

int connectionSlot(Corvane& sender, int output, const Corvane* receiver, int input) {
    if (receiver == nullptr || !vorn::inList(output, sender.outputs.size())) return -1;
    const Corvane::Output& record = sender.outputs[output];
    for (size_t k = 0; k < record.receivers.size(); ++k)
        if (record.receivers[k] == receiver && record.receiverInputs[k] == static_cast<unsigned int>(input))
            return static_cast<int>(k);
    return -1;
}

void sendToConnection(Corvane& sender, int output, size_t slot, Tavrel& event) {
    event.announce = true;
    sender.sendToConnection(sender.outputs[output], slot, static_cast<stringstore*>(&event));
    endAnnouncement(event);
}

}  // namespace announcement
