/*
 * Loads the CoreProbe plug-in once per process through a handle that is built on first use and
 * never freed, and makes and deletes probes through its entry points.
 */
#include "ProbeFixture.h"

#include <gtest/gtest.h>

pluginHandle& probePlugin() {
    static pluginHandle* handle = [] {
        pluginHandle* loaded = new pluginHandle("CoreProbe", nullptr, nullptr, nullptr);
        loaded->SetPath(ZARN_TEST_PLUGINS);
        loaded->Load();
        return loaded;
    }();
    return *handle;
}

CoreProbe* makeProbe(const std::string& name, std::vector<std::string>* log) {
    pluginHandle& handle = probePlugin();
    if (handle.newObject == nullptr) ADD_FAILURE() << "CoreProbe plug-in did not load";
    std::string instanceName = name;
    CoreProbe* probe = static_cast<CoreProbe*>(handle.newObject(instanceName));
    // The log is attached after construction, so only later messages reach it.
    probe->log = log;
    return probe;
}

void deleteProbe(Corvane* probe) { probePlugin().delObject(probe); }

int inputIndex(Corvane* module, const std::string& name) { return module->GetNumberForInput(name); }
