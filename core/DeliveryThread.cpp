#include "DeliveryThread.h"

#include <errno.h>

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

namespace vorn {

namespace {

// Room above the first delivery: the thread's entry and the frames that
// lead to the first send (a manager's driver loop, a module's reader).
const size_t kAboveFirstDelivery = size_t(1) << 20;

size_t stackSize(size_t leastStack) {
    size_t size = std::max(kDeliveryStackBudget + kAboveFirstDelivery, leastStack);
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) != 0) return size;
    size_t platform = 0;
    if (pthread_attr_getstacksize(&defaults, &platform) == 0) size = std::max(size, platform);
    pthread_attr_destroy(&defaults);
    return size;
}

void* runBody(void* body) {
    std::function<void()>* owned = static_cast<std::function<void()>*>(body);
    (*owned)();
    delete owned;
    return nullptr;
}

}  // namespace

int startThread(pthread_t& thread, void* (*entry)(void*), void* argument, size_t leastStack) {
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error != 0) return error;
    error = pthread_attr_setstacksize(&attributes, stackSize(leastStack));
    if (error == 0) error = pthread_create(&thread, &attributes, entry, argument);
    pthread_attr_destroy(&attributes);
    return error;
}

DeliveryThread::~DeliveryThread() {
    if (held) std::terminate();
}

DeliveryThread::DeliveryThread(DeliveryThread&& other) noexcept
    : thread(other.thread), held(std::exchange(other.held, false)) {}

DeliveryThread& DeliveryThread::operator=(DeliveryThread&& other) noexcept {
    if (held) std::terminate();
    thread = other.thread;
    held = std::exchange(other.held, false);
    return *this;
}

int DeliveryThread::start(std::function<void()> body, size_t leastStack) {
    if (held) return EINVAL;
    std::function<void()>* owned = new (std::nothrow) std::function<void()>(std::move(body));
    if (owned == nullptr) return ENOMEM;
    int error = startThread(thread, runBody, owned, leastStack);
    if (error != 0) {
        delete owned;
        return error;
    }
    held = true;
    return 0;
}

bool DeliveryThread::isCurrent() const { return held && pthread_equal(thread, pthread_self()) != 0; }

void DeliveryThread::join() {
    if (!held) return;
    pthread_join(thread, nullptr);
    held = false;
}

}  // namespace vorn
