/*
 * A test driver that counts through a number of steps set on its "steps" input (three by default),
 * logging each step, its own creation and its deletion through tkSay before or after sending each
 * number.
 */
#include <string>

#include "TkSay.h"

// Test driver that counts: Start sends 0, 1, ... steps-1 on "count" and
// then ends by itself.
class TkCount : public Corvane {
public:
    explicit TkCount(std::string& instanceName) : Corvane(nullptr, instanceName), steps(3) {
        outputs.push_back(Output("count", vorn_int, "the step number"));
        inputs.push_back(Input("steps", CORVANE_HANDLER(&TkCount::setSteps), vorn_int, "number of steps"));
        tkSay(name + " instantiated");
    }
    ~TkCount() override { tkSay(name + " deleted"); }

    void Start() override {
        running = true;
        // The loop also checks running, so running going false ends it early; a steps value of
        // zero or below sends nothing and only prints "done".
        for (int step = 0; step < steps && running; ++step) {
            tkSay(name + ": step " + std::to_string(step));
            SendOutput(0, &step);
        }
        running = false;
        tkSay(name + ": done");
    }

private:
    void setSteps(void* value) { steps = *static_cast<int*>(value); }
    int steps;
};

CORVANE_MODULE(TkCount)
