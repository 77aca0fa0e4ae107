#ifndef ZARN_CORE_DELIVERYTHREAD_H
#define ZARN_CORE_DELIVERYTHREAD_H

#include <pthread.h>

#include <cstddef>
#include <functional>

// Threads that deliver values, and the stack they get. Deliveries nest on
// the sending thread, and the loop check lets them use a fixed budget of
// stack below a thread's first delivery. A thread started by the platform's
// defaults may have less (2 MiB under an unlimited stack limit), so every
// thread the framework starts is started here, with the budget whatever
// the stack limit says.
namespace vorn {

// The stack that the loop check counts below a thread's first delivery.
constexpr size_t kDeliveryStackBudget = size_t(8) << 20;

// pthread_create with a stack that holds the budget and what runs above
// the first delivery, or the platform's default stack or `leastStack`
// where either is larger. Returns 0, or the error number when no thread
// was started. Any thread.
int startThread(pthread_t& thread, void* (*entry)(void*), void* argument, size_t leastStack = 0);

// A joinable thread started with startThread, owned as a std::thread is
// (which cannot be given a stack size): movable, and joined by its owner
// before it is destroyed or replaced, else the process terminates. Calls
// on one object must not overlap: its owner calls them, or guards them.
class DeliveryThread {
public:
    DeliveryThread() = default;
    ~DeliveryThread();
    DeliveryThread(DeliveryThread&& other) noexcept;
    DeliveryThread& operator=(DeliveryThread&& other) noexcept;
    DeliveryThread(const DeliveryThread&) = delete;
    DeliveryThread& operator=(const DeliveryThread&) = delete;

    // Runs `body` on a new thread, started by startThread with `leastStack`;
    // only when none is held. Returns 0, or
    // the error number when the thread could not be started (then nothing
    // runs and none is held).
    int start(std::function<void()> body, size_t leastStack = 0);
    // Whether a thread is held (started and not yet joined).
    bool joinable() const { return held; }
    // Whether the calling thread is the one held.
    bool isCurrent() const;
    // Waits for the held thread to end; afterwards none is held.
    void join();

private:
    pthread_t thread{};
    bool held = false;
};

}  // namespace vorn

#endif
