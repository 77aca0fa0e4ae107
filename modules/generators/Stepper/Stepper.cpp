#include <poll.h>

#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

#include "AbortableWait.h"
#include "Corvane.h"
#include "RunStop.h"
#include "TextNumbers.h"

// Stepper drives flows whose modules do not produce data by themselves: its
// Start sends an empty signal a given number of times (or without end),
// sleeping a fixed interval after each one, until done or stopped.
//
// Threads: Start runs the loop on the flow thread; Stop may be called from
// any thread while it runs.
class Stepper : public Corvane {
public:
    explicit Stepper(std::string& instanceName);
    ~Stepper() override;

    // Runs the loop; returns when the count is reached, the run stopped or
    // the run aborted.
    void Start() override;
    // Ends the run after the signal in progress, cutting its pause short;
    // prints nothing.
    void Stop() override;

    // Input handlers, given an int and a float; a negative step count is
    // taken as its unsigned form. They take effect at the next pass.
    void setSteps(void* value);
    void setInterval(void* value);

    unsigned int steps;
    float interval;

private:
    // Sleeps the interval after a signal, or until `stopped` is rung or the
    // run is aborted.
    void pause(const vorn::Bell& stopped);
};

namespace {

// About 31 years: beyond any run, and far from overflowing the clock.
constexpr double kLongestPauseMicros = 1e15;

// The bell that ends the pause of each Stepper whose Start runs, rung by
// its Stop from another thread. Kept here, outside the class, whose layout
// is the plug-in interface.
std::mutex bellsLock;
std::map<const Stepper*, const vorn::Bell*> bells;

// Holds a running Stepper's bell in `bells` for the length of its Start.
class BellEntry {
public:
    BellEntry(const Stepper* stepper, const vorn::Bell& bell) : stepper(stepper) {
        std::lock_guard<std::mutex> guard(bellsLock);
        bells[stepper] = &bell;
    }
    ~BellEntry() {
        std::lock_guard<std::mutex> guard(bellsLock);
        bells.erase(stepper);
    }
    BellEntry(const BellEntry&) = delete;
    BellEntry& operator=(const BellEntry&) = delete;

private:
    const Stepper* stepper;
};

}  // namespace

Stepper::Stepper(std::string& instanceName) : Corvane(nullptr, "NoName"), steps(0), interval(0) {
    name = instanceName;
    description = "Driver module for modules that don't drive themselves";
    outputs.push_back(Corvane::Output("step", vorn_any, "Empty signals to nudge other modules"));
    inputs.push_back(Corvane::Input("steps", CORVANE_HANDLER(&Stepper::setSteps), vorn_int, "How many steps"));
    inputs.push_back(Corvane::Input("interval", CORVANE_HANDLER(&Stepper::setInterval), vorn_float,
                                    "Wait between steps in s"));
    std::cout << name << " instantiated" << std::endl;
}

Stepper::~Stepper() { std::cout << "Stepper weg" << std::endl; }

void Stepper::Start() {
    // Each line leaves in one piece: in thread mode the main thread prints too.
    std::cout << "Stepper running: " + vorn::toText(steps) + ", " + vorn::toText(interval) + "\n" << std::flush;
    const vorn::Bell stopped;
    const BellEntry entry(this, stopped);
    running = true;
    // An aborted run sends no further signal, stopped or not.
    for (unsigned int i = 0; (steps == 0 || i < steps) && running && !vorn::runStopRequested(); ++i) {
        SendOutput(0, nullptr);
        pause(stopped);
    }
    running = false;
    std::cout << "Stop()\n" << std::flush;
}

void Stepper::Stop() {
    std::lock_guard<std::mutex> guard(bellsLock);
    running = false;
    const auto entry = bells.find(this);
    if (entry != bells.end()) entry->second->ring();
}

void Stepper::setSteps(void* value) {
    if (value != nullptr) steps = static_cast<unsigned int>(*static_cast<int*>(value));
}

void Stepper::setInterval(void* value) {
    if (value != nullptr) interval = *static_cast<float*>(value);
}

void Stepper::pause(const vorn::Bell& stopped) {
    double micros = static_cast<double>(interval) * 1000000.0;
    // Negative and NaN intervals, and those below one microsecond, do not sleep.
    if (!(micros >= 1.0)) return;
    if (micros > kLongestPauseMicros) micros = kLongestPauseMicros;
    const vorn::WaitClock::time_point deadline =
        vorn::WaitClock::now() + std::chrono::microseconds(static_cast<long>(micros));
    // Without a bell (no descriptor to be had) a Stop waits for the pause's end.
    vorn::waitForDescriptor(stopped.descriptor(), POLLIN, deadline);
}

CORVANE_MODULE(Stepper)
