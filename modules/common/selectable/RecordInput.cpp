/*
 * Turns a value on a module's current input into an event record. A value is refused when its
 * sender's output, or a senderless input, is not of the record type, and only the first of a run
 * of refusals prints a line. The last value and its record are cached, so the same object
 * delivered again skips the cast.
 */
#include "RecordInput.h"

#include <iostream>
#include <vector>

#include "ListIndex.h"

RecordInput::RecordInput() : lastValue(nullptr), lastRecord(nullptr), refused(false) {}

Tavrel* RecordInput::accept(Corvane& module, void* value) {
    if (value == nullptr) return nullptr;
    std::vector<Corvane::Input>& inputs = *module.GetInputs();
    int index = module.currentInput;
    // With `currentInput` out of range, the type checks are skipped and only the cast decides.
    if (vorn::inList(index, inputs.size())) {
        Corvane::Input& input = inputs[index];
        // Without a sender only a record input can tell what arrives: a
        // literal reaching an input of type any is text, never a record.
        if (input.sender == nullptr && input.type != vorn_tavrel) {
            refuse(module, vorn_cstring);
            return nullptr;
        }
        if (input.sender != nullptr) {
            std::vector<Corvane::Output>& outputs = *input.sender->GetOutputs();
            // A `senderOutput` beyond the sender's outputs counts as no type and is refused.
            vorn_type type = input.senderOutput < outputs.size() ? outputs[input.senderOutput].type : vorn_none;
            if (type != vorn_tavrel) {
                refuse(module, type);
                return nullptr;
            }
        }
    }
    // `lastValue` changes only after a successful cast, so a refused object is cast again each
    // time it arrives.
    if (value != lastValue) {
        Tavrel* record = dynamic_cast<Tavrel*>(static_cast<stringstore*>(value));
        if (record == nullptr) {
            refuse(module, vorn_tavrel);
            return nullptr;
        }
        lastValue = value;
        lastRecord = record;
    }
    // A success rearms `refuse`, so a later refusal prints its line again.
    refused = false;
    return lastRecord;
}

void RecordInput::refuse(Corvane& module, vorn_type type) {
    if (refused) return;
    refused = true;
    printRefusal(module, type);
}

void RecordInput::printRefusal(Corvane& module, vorn_type type) {
    std::vector<Corvane::Input>& inputs = *module.GetInputs();
    int index = module.currentInput;
    std::string name = vorn::inList(index, inputs.size()) ? inputs[index].name : "";
    std::cout << module.GetName() << ": Input " << name << " takes Tavrels only, ignoring a value of type "
              << static_cast<int>(type) << "." << std::endl;
}
