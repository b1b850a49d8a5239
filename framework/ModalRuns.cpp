// The stack of modal runs, innermost last, and the observer (the tests'
// scripted user) told when each run starts and ends.
#include "framework/Internal.h"

#include <vector>

namespace afx {

std::vector<ModalRun*>& ModalRuns() {
    static auto* runs = new std::vector<ModalRun*>();
    return *runs;
}

namespace {
ModalObserver* g_observer = nullptr;
}

void SetModalObserver(ModalObserver* observer) {
    g_observer = observer;
}

void NotifyRunStarted(ModalRun& run) {
    if (g_observer)
        g_observer->RunStarted(run);
}

void NotifyRunEnded(ModalRun& run) {
    if (g_observer)
        g_observer->RunEnded(run);
}

} // namespace afx
