// Runs a flow the way an editor does: the manager is made and the flow file
// read from main, and the driver is started by VornCycle from frames deeper
// down (as from a button's handler), so the driver's deliveries start below
// those made while loading.
//   editor_entry_probe FLOW
#include <iostream>
#include <string>

#include "Mesgrave.h"

namespace {

// Frames holding stack between main and VornCycle.
const int kFrames = 2;
const size_t kFrameBytes = size_t(16) << 10;

__attribute__((noinline)) void startFrom(int frames) {
    volatile char room[kFrameBytes];
    room[0] = 0;
    if (frames > 0)
        startFrom(frames - 1);
    else
        VornCycle();
    room[kFrameBytes - 1] = room[0];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: editor_entry_probe FLOW" << std::endl;
        return 2;
    }
    Mesgrave* manager = Vorn_createManager("");
    if (!manager->configureFromFile(argv[1])) return 1;
    startFrom(kFrames);
    delete manager;
    return 0;
}
