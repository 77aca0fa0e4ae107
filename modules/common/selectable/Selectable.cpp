/*
 * Selects a record property by path, resolves it in each record, and wires an internal output from
 * the module to its own input, so the value passes through that input's converter. `select` stores
 * the path and clears. `resolve` finds the property, works out the delivered unit type and wires
 * the output. Afterwards `sendValue`, or `units` with `sendUnits`, delivers the value. `clear`
 * unwires the output, so nothing is sent until a later `resolve` succeeds.
 */
#include "Selectable.h"

#include <iostream>
#include <type_traits>
#include <vector>

#include "ListIndex.h"
#include "TypeVisitor.h"

namespace {

// The view spans the vector's own storage. For nested lists the stride is the size of an inner
// vector, so each unit is a pointer to an inner list.
bool viewList(void* list, vorn_type type, ListView& view) {
    if (list == nullptr) return false;
    auto see = [&view](auto& values) {
        view.first = reinterpret_cast<char*>(values.data());
        view.count = values.size();
        view.stride = sizeof(typename std::decay_t<decltype(values)>::value_type);
        return true;
    };
    return vorn::visitValue(vorn::NumberListCodes(), type, list, false, see) ||
           vorn::visitValue(vorn::NestedListCodes(), type, list, false, see);
}

// The four vectors are parallel, one entry per receiver, and are emptied together.
void unwire(Corvane::Output& out) {
    out.receivers.clear();
    out.receiverInputs.clear();
    out.targets.clear();
    out.methods.clear();
}

std::string inputName(Corvane& module, int index) {
    std::vector<Corvane::Input>& inputs = *module.GetInputs();
    return vorn::inList(index, inputs.size()) ? inputs[index].name : std::string();
}

}  // namespace

void selectFlowInput(Corvane& module, const char* text, std::string& path, bool printSelected) {
    path = text != nullptr ? text : "";
    module.connectionChanged = true;
    if (printSelected) std::cout << path << " selected." << std::endl;
}

bool ConnectInternal(Corvane& module, Corvane::Output& out, int inputIndex) {
    // Unwiring first means any failure below leaves `out` without receivers.
    unwire(out);
    std::vector<Corvane::Input>& inputs = *module.GetInputs();
    if (!vorn::inList(inputIndex, inputs.size())) return false;
    // An untyped signal carries no value: it would reach the handler as it is.
    if (out.type == vorn_none || out.type == vorn_any) return false;
    Corvane::Input& input = inputs[inputIndex];
    Corvane* target = module.FindReceiver(&module, out.type, input);
    if (target == nullptr) return false;
    // The single receiver sits at index 0, which `sendUnits` addresses directly.
    out.receivers.push_back(&module);
    out.receiverInputs.push_back(static_cast<unsigned int>(inputIndex));
    out.targets.push_back(target);
    out.methods.push_back(input.converter);
    return true;
}

SelectedValue::SelectedValue(int inputIndex, Unit unit)
    : vectorMode(false),
      inputIndex(inputIndex),
      unit(unit) {}

void SelectedValue::select(Corvane& module, const char* text, bool printSelected) {
    selectFlowInput(module, text, path, printSelected);
    clear();
}

void SelectedValue::clear() {
    property.clear();
    vectorMode = false;
    output.type = vorn_none;
    unwire(output);
}

vorn_type SelectedValue::unitType(vorn_type type, bool& list) const {
    // Takes a pointer only to name the list type and yields the code of its element type.
    auto element = [](auto* kind) { return vorn::codeOf<typename std::remove_pointer_t<decltype(kind)>::value_type>; };
    vorn_type unitCode = vorn_none;
    if (unit == kElements)
        unitCode = vorn::visitType(vorn::NumberListCodes(), type, vorn_none, element);
    else if (unit == kInnerLists)
        unitCode = vorn::visitType(vorn::NestedListCodes(), type, vorn_none, element);
    // For `kElements`, a list of float gives the float code and `list` true. For `kWhole`, or a
    // type that is not a matching list, the type itself is returned with `list` false.
    list = unitCode != vorn_none;
    return list ? unitCode : type;
}

FlowProperty* SelectedValue::resolve(Corvane& module, Tavrel& record) {
    if (path.empty()) {
        clear();
        return nullptr;
    }
    FlowProperty* found = record.GetProperty(path);
    // Clearing here keeps a value from an earlier record from being sent.
    if (found == nullptr || found->value == nullptr) {
        clear();
        return nullptr;
    }
    bool list = false;
    vorn_type delivered = unitType(found->type, list);
    // The output is rewired only when the delivered type changes or the wiring was dropped, so an
    // unchanged type skips `FindReceiver` on every record.
    if (delivered != output.type || output.receivers.empty()) {
        output.type = delivered;
        if (!ConnectInternal(module, output, inputIndex)) {
            std::cout << module.GetName() << ": Property " << path << " of type " << static_cast<int>(found->type)
                      << " cannot reach input " << inputName(module, inputIndex) << "." << std::endl;
            clear();
            return nullptr;
        }
    }
    // The property is taken only after the wiring succeeded, so a failed wiring leaves nothing
    // selected.
    property.take(found);
    vectorMode = list;
    return found;
}

bool SelectedValue::units(ListView& view) {
    if (!vectorMode || property.value == nullptr) return false;
    // Evaluation comes first because a formula property's list is computed per event.
    property.evaluate();
    return viewList(property.value, property.type, view);
}
