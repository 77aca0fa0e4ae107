/*
 * Implements the pulse plot helper a module holds beside its AIDA objects: it builds the twelve
 * inputs, keeps the selections for the signal, channel and info values, and turns each record into
 * values sent through the module's internal outputs. A record enters through takeRecord and passes
 * the record gate, which calls resolve when the selections must be found again. send then delivers
 * the info values and the signal, pointing the channel selection at each list entry in turn. The
 * setters only store text and report whether the module must recreate its set.
 */
#include "PulsePlot.h"

#include <algorithm>

#include "AidaAccess.h"
#include "PulseFigures.h"

namespace {

// Sends a selected whole value, computing a formula property first.
void sendWhole(Corvane& module, SelectedValue& selection) {
    // A selection with no resolved property sends nothing; evaluate runs first so that a formula
    // property holds its computed value when sent.
    if (selection.property.value == nullptr) return;
    selection.property.evaluate();
    selection.sendValue(module);
}

}  // namespace

// The inputs are pushed in the order of the PulsePlotHandlers fields, so signal lands at 0,
// channel at 8 and fw_values at 9, the indices select switches on.
void addPulsePlotInputs(std::vector<Corvane::Input>& inputs, const PulsePlotHandlers& handlers,
                        const std::string& noun) {
    typedef Corvane::Input Input;
    inputs.push_back(Input("signal", handlers.signal, vorn_vector_double, "Vector of doubles to be displayed"));
    inputs.push_back(Input("xlabel", handlers.xlabel, vorn_string, "Default: empty (or from FlowProperty)"));
    inputs.push_back(Input("ylabel", handlers.ylabel, vorn_string, "Default: empty (or from FlowProperty)"));
    inputs.push_back(Input("title", handlers.title, vorn_string, "Default: name of module"));
    inputs.push_back(Input("tavrel", handlers.record, vorn_tavrel, "Tavrel to be histo'd"));
    inputs.push_back(Input("labelV", handlers.labels, vorn_vector_string,
                           "Labels for " + noun + " numbering, i.e. \"Module Channel\""));
    inputs.push_back(Input("dimension", handlers.dimension, vorn_vector_int,
                           "Number of " + noun + "s, i.e. \"3 4 2\" for 24 " + noun +
                               "s in 3 folders, each containing 4 folders, each containing 2 " + noun + "s"));
    inputs.push_back(Input("address", handlers.address, vorn_vector_int,
                           "Address of " + noun +
                               " the current data belongs to, i.e. \"1 3 0\" (numbering starts with 0!)"));
    inputs.push_back(Input("channel", handlers.channel, vorn_short, "Same as address but as plain channel index"));
    inputs.push_back(Input("fw_values", handlers.fwValues, vorn_vector_double,
                           "Vector of values to be displayed in info box"));
    inputs.push_back(Input("infos", handlers.infos, vorn_cstring,
                           "Labels for values to be displayed in info box, i.e. \"FW-Max=0, FW-Time=2\""));
    inputs.push_back(Input("path", handlers.path, vorn_string, "Path in the AIDA memory tree. Default is /Signals."));
}

// signal takes inner lists, so a list of lists gives one pulse per channel; fw is taken whole; the
// gate treats announcements as data, so an announcement record is plotted too.
PulsePlot::PulsePlot(Corvane& module, const std::string& instanceName, bool printSelected)
    : grid("/Signals"),
      title(instanceName),
      signal(kSignal, SelectedValue::kInnerLists),
      fw(kFwValues, SelectedValue::kWhole),
      recordGate(&module.connectionChanged, RecordGate::kAnnouncementsAreData),
      xLabelSet(false),
      printSelected(printSelected) {}

void PulsePlot::initialize() {
    grid.resetToSingle();
    channels.reset();
}

void PulsePlot::select(Corvane& module, int index, const char* text) {
    switch (index) {
        case kSignal: signal.select(module, text, printSelected); break;
        case kChannel: channels.selectLiteral(module, text, printSelected); break;
        case kFwValues: fw.select(module, text, printSelected); break;
        default: break;
    }
}

void PulsePlot::takeRecord(Corvane& module, void* value) {
    auto resolveRecord = [this, &module](Tavrel& record) { resolve(module, record); };
    // Resolving happens inside pass when the gate asks; only a record the gate returns as kData
    // goes on to send.
    if (recordGate.pass(module, value, resolveRecord) != RecordGate::kData) return;
    send(module);
}

void PulsePlot::resolve(Corvane& module, Tavrel& record) {
    channels.resolve(module, record);
    fw.resolve(module, record);
    // signal is resolved last; its property names the x axis unless setXLabel already gave a
    // label.
    FlowProperty* property = signal.resolve(module, record);
    // Shown from the next recreation of the set on.
    if (property != nullptr && !xLabelSet) xLabel = property->label.empty() ? signal.path : property->label;
}

void PulsePlot::send(Corvane& module) {
    // Info values go out and channels are refreshed before any pulse, so the pulse handler sees
    // the current ones.
    sendWhole(module, fw);
    channels.refresh();
    if (!signal.vectorMode) {
        sendWhole(module, signal);
        return;
    }
    ListView pulses;
    if (!signal.units(pulses)) return;
    size_t channelCount = channels.listSize();
    // With no channel list every pulse goes out under the one channel in force. With 3 channels
    // and 5 pulses, only pulses 0 to 2 are sent, each after pointAt(i) moves the channel to entry
    // i.
    if (channelCount == 0) {
        signal.sendUnits(module, pulses, pulses.count, [](size_t) {});
        return;
    }
    signal.sendUnits(module, pulses, std::min(pulses.count, channelCount),
                     [this](size_t i) { channels.pointAt(i); });
    channels.rest();
}

void PulsePlot::setAddress(const std::vector<int>& digits, const std::string& module) {
    channels.channel = grid.setAddressDigits(digits, module);
}

bool PulsePlot::setTitle(Corvane& module, const std::string& text) {
    // Returning false leaves the title and the set as they are.
    if (aidaaccess::driverRunning(module) || text.empty()) return false;
    title = text;
    return true;
}

bool PulsePlot::setXLabel(const std::string& text) {
    if (text.empty()) return false;
    xLabel = text;
    // Once set, resolve no longer replaces this label with the signal property's.
    xLabelSet = true;
    return true;
}

bool PulsePlot::setYLabel(const std::string& text) {
    if (text.empty()) return false;
    yLabel = text;
    return true;
}

bool PulsePlot::setDimensions(const std::vector<int>& radices, const std::string& module) {
    // True means the grid took the new radices and the module must recreate its set.
    return grid.takeDimensions(radices, module);
}

void PulsePlot::setInfos(const char* text) { parseInfoLabels(text, infoKeys, infoIndices); }
