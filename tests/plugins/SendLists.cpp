#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Corvane.h"
#include "TextNumbers.h"

// Test driver: its Start runs through steps i = 0, 1, ... as long as its
// longest list of numbers or pulses, and on each sends entry i of each list
// that has one: "channels" on "channel", "values" on "value" and, untyped,
// on "raw", "xs" on "x", "ys" on "y", and pulse i of "pulses" on "pulse";
// then an empty signal on "done". A step sends the lists in the order that
// "order" names them (by default "channels values ys xs pulses"). Pulses
// are numbers separated by blanks, the pulses separated by ';' (so "1 2; 3"
// is two pulses).
class SendLists : public Corvane {
public:
    explicit SendLists(std::string& instanceName) : Corvane(nullptr, instanceName) {
        inputs.push_back(Input("values", CORVANE_HANDLER(&SendLists::setValues), vorn_vector_double, "numbers"));
        inputs.push_back(Input("xs", CORVANE_HANDLER(&SendLists::setXs), vorn_vector_double, "x values"));
        inputs.push_back(Input("ys", CORVANE_HANDLER(&SendLists::setYs), vorn_vector_double, "y values"));
        inputs.push_back(Input("pulses", CORVANE_HANDLER(&SendLists::setPulses), vorn_string, "pulses"));
        inputs.push_back(Input("channels", CORVANE_HANDLER(&SendLists::setChannels), vorn_vector_int, "channels"));
        inputs.push_back(Input("order", CORVANE_HANDLER(&SendLists::setOrder), vorn_string, "lists in sending order"));
        outputs.push_back(Output("channel", vorn_int, "the channel of the step"));
        outputs.push_back(Output("value", vorn_double, "the number of the step"));
        outputs.push_back(Output("raw", vorn_any, "the number of the step, untyped"));
        outputs.push_back(Output("x", vorn_double, "the x of the step"));
        outputs.push_back(Output("y", vorn_double, "the y of the step"));
        outputs.push_back(Output("pulse", vorn_vector_double, "the pulse of the step"));
        outputs.push_back(Output("done", vorn_any, "after the last step"));
    }

    void Start() override {
        running = true;
        size_t steps = std::max({values.size(), xs.size(), ys.size(), pulses.size()});
        for (size_t i = 0; i < steps && running; ++i)
            for (const std::string& list : order) sendEntry(list, i);
        SendOutput(kDone, nullptr);
        running = false;
    }

    void Stop() override { running = false; }

private:
    enum { kChannel, kValue, kRaw, kX, kY, kPulse, kDone };

    void sendEntry(const std::string& list, size_t i) {
        if (list == "channels" && i < channels.size()) SendOutput(kChannel, &channels[i]);
        if (list == "values" && i < values.size()) {
            SendOutput(kValue, &values[i]);
            SendOutput(kRaw, &values[i]);
        }
        if (list == "xs" && i < xs.size()) SendOutput(kX, &xs[i]);
        if (list == "ys" && i < ys.size()) SendOutput(kY, &ys[i]);
        if (list == "pulses" && i < pulses.size()) SendOutput(kPulse, &pulses[i]);
    }

    void setPulses(void* value) {
        pulses.clear();
        std::string text = *static_cast<std::string*>(value) + ";";
        std::vector<double> pulse;
        std::string word;
        for (char c : text) {
            if (c == ' ' || c == ';') {
                if (!word.empty()) pulse.push_back(vorn::parseDouble(word.c_str()));
                word.clear();
                if (c == ';') {
                    pulses.push_back(pulse);
                    pulse.clear();
                }
            } else {
                word += c;
            }
        }
    }
    void setOrder(void* value) {
        order.clear();
        std::istringstream words(*static_cast<std::string*>(value));
        for (std::string list; words >> list;) order.push_back(list);
    }
    void setValues(void* value) { values = *static_cast<std::vector<double>*>(value); }
    void setXs(void* value) { xs = *static_cast<std::vector<double>*>(value); }
    void setYs(void* value) { ys = *static_cast<std::vector<double>*>(value); }
    void setChannels(void* value) { channels = *static_cast<std::vector<int>*>(value); }

    std::vector<std::string> order = {"channels", "values", "ys", "xs", "pulses"};
    std::vector<double> values;
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<std::vector<double> > pulses;
    std::vector<int> channels;
};

CORVANE_MODULE(SendLists)
