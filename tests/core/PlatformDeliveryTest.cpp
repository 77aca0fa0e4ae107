// The platform forms of the handler call and the stack read against the
// language's own forms, for every kind of handler a module can register.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDelivery.h"

namespace {

// What a handler saw: which body ran, on which object, with which value.
struct Call {
    std::string body;
    const void* self;
    const void* value;
    bool operator==(const Call& other) const {
        return body == other.body && self == other.self && value == other.value;
    }
};

std::vector<Call> calls;

class Plain : public Corvane {
public:
    Plain() : Corvane(nullptr, "plain") {}
    void take(void* value) { calls.push_back({"Plain::take", this, value}); }
    virtual void virtualTake(void* value) { calls.push_back({"Plain::virtualTake", this, value}); }
};

class Overriding : public Plain {
public:
    void virtualTake(void* value) override { calls.push_back({"Overriding::virtualTake", this, value}); }
};

// A module whose Corvane part is not its first base: calls adjust `this`.
class Tagged {
public:
    virtual ~Tagged() {}
    double tag = 7;
};

class SecondBase : public Tagged, public Corvane {
public:
    SecondBase() : Corvane(nullptr, "second") {}
    void take(void* value) { calls.push_back({"SecondBase::take", this, value}); }
    virtual void virtualTake(void* value) { calls.push_back({"SecondBase::virtualTake", this, value}); }
};

TEST(PlatformDelivery, TheHandlerCallReachesWhatTheLanguageCallReaches) {
    Plain plain;
    Overriding overriding;
    SecondBase second;
    struct Case {
        const char* what;
        Corvane* target;
        Corvane::Handler method;
    };
    const Case cases[] = {
        {"plain", &plain, CORVANE_HANDLER(&Plain::take)},
        {"virtual", &plain, CORVANE_HANDLER(&Plain::virtualTake)},
        {"overridden", &overriding, CORVANE_HANDLER(&Plain::virtualTake)},
        {"second base", &second, CORVANE_HANDLER(&SecondBase::take)},
        {"second base, virtual", &second, CORVANE_HANDLER(&SecondBase::virtualTake)},
    };
    int value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        (c.target->*c.method)(&value);
        std::vector<Call> language = calls;
        calls.clear();
        vorn::callHandler(c.target, c.method, &value);
        ASSERT_EQ(language.size(), 1u);
        EXPECT_TRUE(calls == language) << (calls.empty() ? "no call" : calls[0].body);
    }
}

__attribute__((noinline)) uintptr_t stackAddressOneFrameDown() {
    uintptr_t here = vorn::stackAddress();
    asm volatile("" ::: "memory");
    return here;
}

// The stack read lies in the caller's frame, beside a local, and lower in a
// deeper frame.
TEST(PlatformDelivery, TheStackReadIsTheCallersFrame) {
    char local;
    const uintptr_t here = vorn::stackAddress();
    const uintptr_t localAddress = reinterpret_cast<uintptr_t>(&local);
    const uintptr_t distance = here > localAddress ? here - localAddress : localAddress - here;
    EXPECT_LT(distance, 4096u);
    EXPECT_LT(stackAddressOneFrameDown(), here);
}

}  // namespace
