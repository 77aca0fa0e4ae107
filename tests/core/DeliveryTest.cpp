/*
 * Tests of how a Corvane module's outputs deliver values to the inputs of its receivers. They
 * cover the connection lists kept on both ends (receivers, receiverInputs, targets, methods,
 * connectedOutputs, connectedInputs and each input's sender), delivery order and conversion, and
 * cleanup when a connection or module goes. They also cover handlers that rewire during a
 * delivery, the nesting limit on self-feeding loops, and replacing inputs at run time. The
 * Delivery fixture makes probes that write into one shared log and deletes every probe still alive
 * at teardown. A final case runs a whole flow in a child process and checks its output.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FlowRun.h"
#include "ProbeFixture.h"

namespace {

using Log = std::vector<std::string>;

// Owns the probes it makes: `alive` lists those not yet destroyed, and all of them log into `log`
// in delivery order.
class Delivery : public ::testing::Test {
protected:
    // New probes start with output 0 typed `vorn_any`; send() switches it to double when needed.
    CoreProbe* probe(const std::string& name) {
        CoreProbe* made = makeProbe(name, &log);
        made->outputs[0].type = vorn_any;
        alive.push_back(made);
        return made;
    }
    // `gone` must be a probe from probe() that is still alive. It is taken off `alive` first, so
    // TearDown never deletes it a second time.
    void destroy(CoreProbe* gone) {
        alive.erase(std::find(alive.begin(), alive.end(), gone));
        deleteProbe(gone);
    }
    void TearDown() override {
        while (!alive.empty()) destroy(alive.back());
    }
    // RefreshReceivers runs after the type change so that existing connections pick converters for
    // double before the value goes out. The value's address is valid only for this synchronous
    // call.
    void send(CoreProbe* sender, double value) {
        sender->outputs[0].type = vorn_double;
        sender->RefreshReceivers(0);
        sender->SendOutput(0u, &value);
    }

    Log log;
    std::vector<CoreProbe*> alive;
};

TEST_F(Delivery, SameConnectionTwiceIsRecordedOnce) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    // The same connection made once by indices and once by names is stored a single time and
    // delivered once.
    a->AddReceiver(0, b, inputIndex(b, "double"));
    a->AddReceiver("out", b, "double");
    EXPECT_EQ(a->outputs[0].receivers.size(), 1u);
    send(a, 2);
    EXPECT_EQ(log, Log{"b.double=2"});
}

TEST_F(Delivery, OneReceiverThroughTwoInputsIsCalledOncePerInputInConnectionOrder) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    a->AddReceiver("out", b, "int");
    a->AddReceiver("out", b, "cstring");
    send(a, 2.5);
    // 2.5 reaches b twice, truncated to 2 for int and as text for cstring, in the order the
    // connections were made.
    EXPECT_EQ(log, (Log{"b.int=2", "b.cstring='2.5'"}));
}

TEST_F(Delivery, ReceiverThatSendsDeliversDepthFirst) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    CoreProbe* c = probe("c");
    CoreProbe* d = probe("d");
    a->AddReceiver("out", b, "relay");
    a->AddReceiver("out", c, "any");
    b->AddReceiver("out", d, "any");
    a->SendOutput(0u, nullptr);
    // d's line comes before c's: b's relay forwards on its own output before a moves on to its
    // next receiver.
    EXPECT_EQ(log, (Log{"b.relay", "d.any=null", "c.any=null"}));
}

TEST_F(Delivery, OutOfRangeIndicesDoNothing) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    // `inputs` is one past the last valid input index.
    int inputs = static_cast<int>(b->inputs.size());
    a->AddReceiver(1, b, 0);
    a->AddReceiver(-1, b, 0);
    a->AddReceiver(0, b, inputs);
    a->AddReceiver(0, b, -1);
    a->AddReceiver("nothing", b, "int");
    a->AddReceiver("out", b, "nothing");
    a->AddReceiver(0, nullptr, 0);
    b->SetSender(inputs, a, 0);
    b->SetSender("nothing", a, "out");
    b->SetInput(inputs, nullptr);
    b->SetInput("nothing", nullptr);
    a->RemoveReceiver(0, b, inputs);
    // None of the calls above added a connection or logged anything.
    EXPECT_TRUE(a->outputs[0].receivers.empty());
    EXPECT_TRUE(a->connectedOutputs.empty());
    EXPECT_TRUE(b->connectedInputs.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(Delivery, UnknownOutputIndexIsReported) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    a->AddReceiver("out", b, "any");
    testing::internal::CaptureStderr();
    a->SendOutput(1u, nullptr);
    // Output 1 does not exist, so the send prints this line and delivers nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Function 1 not defined\n");
    EXPECT_TRUE(log.empty());
}

TEST_F(Delivery, CurrentInputNamesTheFedInputAlsoThroughAConverter) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    a->AddReceiver("out", b, "float");
    send(a, 1);
    // currentInput names the input that was fed even when the double went through a converter to
    // reach it.
    EXPECT_EQ(b->currentInput, inputIndex(b, "float"));
    a->AddReceiver("out", b, "double");
    send(a, 1);
    EXPECT_EQ(b->currentInput, inputIndex(b, "double"));
}

TEST_F(Delivery, SetSenderReplacesThePreviousSender) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    CoreProbe* c = probe("c");
    c->SetSender("double", a, "out");
    c->SetSender("double", b, "out");
    EXPECT_TRUE(a->outputs[0].receivers.empty());
    EXPECT_EQ(b->outputs[0].receivers, std::vector<Corvane*>{c});
    EXPECT_EQ(c->GetInputString(inputIndex(c, "double")), "b out");
    // Output 7 of `a` does not exist, so the call leaves b as sender and b's one receiver in
    // place.
    c->SetSender(inputIndex(c, "double"), a, 7);
    EXPECT_EQ(c->inputs[inputIndex(c, "double")].sender, b);
    EXPECT_EQ(b->outputs[0].receivers.size(), 1u);
}

TEST_F(Delivery, InputStringIsSenderAndOutputOrTheLiteral) {
    CoreProbe* gauss = probe("gauss");
    CoreProbe* b = probe("b");
    gauss->outputs[0].name = "data";
    b->SetSender("double", gauss, "data");
    char literal[] = "5";
    b->SetInput("int", literal);
    // The test writes the stored value itself, so this checks only how GetInputString reports a
    // literal, not what SetInput stores.
    b->inputs[inputIndex(b, "int")].value = "5";
    EXPECT_EQ(b->GetInputString(inputIndex(b, "double")), "gauss data");
    EXPECT_EQ(b->GetInputString(inputIndex(b, "int")), "5");
}

TEST_F(Delivery, PairWithoutConverterIsRecordedButNeverDelivered) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    a->outputs[0].type = vorn_int;
    a->AddReceiver("out", b, "uint64");
    ASSERT_EQ(a->outputs[0].receivers.size(), 1u);
    // int to uint64 has no converter: the connection is recorded with a null target, the input
    // still names `a` as sender, and the send logs nothing.
    EXPECT_EQ(a->outputs[0].targets[0], nullptr);
    EXPECT_EQ(b->inputs[inputIndex(b, "uint64")].sender, a);
    int value = 1;
    a->SendOutput(0u, &value);
    EXPECT_TRUE(log.empty());
}

// Many connections, one of them undeliverable and one receiver fed twice:
// each call goes to the receiver, input and handler of its own connection.
TEST_F(Delivery, EveryConnectionIsDeliveredToItsOwnReceiverAndInput) {
    CoreProbe* a = probe("a");
    a->outputs[0].type = vorn_int;
    const struct {
        const char* receiver;
        const char* input;
    } connections[] = {{"b", "int"},     {"c", "uint64"}, {"d", "double"},
                       {"e", "cstring"}, {"b", "float"},  {"f", "short"}};
    // Receivers are created on their first mention, so b gets one probe that is fed through two
    // inputs.
    std::map<std::string, CoreProbe*> receivers;
    for (const auto& connection : connections) {
        CoreProbe*& receiver = receivers[connection.receiver];
        if (receiver == nullptr) receiver = probe(connection.receiver);
        a->AddReceiver("out", receiver, connection.input);
    }
    ASSERT_EQ(a->outputs[0].receivers.size(), 6u);
    int value = 3;
    a->SendOutput(0u, &value);
    // c's uint64 line is missing because int to uint64 has no converter; every other line keeps
    // connection order.
    EXPECT_EQ(log, (Log{"b.int=3", "d.double=3", "e.cstring='3'", "b.float=3", "f.short=3"}));
}

TEST_F(Delivery, DestroyingAReceiverRemovesItFromEverySender) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    CoreProbe* untyped = probe("u");
    CoreProbe* r = probe("r");
    // A `vorn_none` sender checks that the cleanup does not depend on the output having a type.
    untyped->outputs[0].type = vorn_none;
    a->AddReceiver("out", r, "double");
    b->AddReceiver("out", r, "double");
    untyped->AddReceiver("out", r, "any");
    destroy(r);
    for (CoreProbe* sender : {a, b, untyped}) {
        EXPECT_TRUE(sender->outputs[0].receivers.empty());
        EXPECT_TRUE(sender->outputs[0].targets.empty());
        EXPECT_TRUE(sender->connectedOutputs.empty());
    }
    send(a, 1);
    send(b, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(Delivery, DestroyingASenderLeavesItsReceiversWithoutSender) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    CoreProbe* r = probe("r");
    a->AddReceiver("out", r, "double");
    b->AddReceiver("out", r, "int");
    destroy(a);
    // Only the input fed by the destroyed sender loses its sender, and connectedInputs drops from
    // 2 to 1.
    EXPECT_EQ(r->inputs[inputIndex(r, "double")].sender, nullptr);
    EXPECT_EQ(r->inputs[inputIndex(r, "int")].sender, b);
    EXPECT_EQ(r->connectedInputs.size(), 1u);
    send(b, 4);
    EXPECT_EQ(log, Log{"r.int=4"});
}

TEST_F(Delivery, RemovingOneOfTwoSendersKeepsTheOtherAsSender) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    CoreProbe* r = probe("r");
    a->AddReceiver("out", r, "double");
    b->AddReceiver("out", r, "double");
    a->RemoveReceiver("out", r, "double");
    EXPECT_EQ(r->inputs[inputIndex(r, "double")].sender, b);
    EXPECT_EQ(r->connectedInputs.size(), 1u);
    destroy(b);
    EXPECT_EQ(r->inputs[inputIndex(r, "double")].sender, nullptr);
    EXPECT_TRUE(r->connectedInputs.empty());
}

TEST_F(Delivery, RemovingTheLatestSenderNamesTheOneBefore) {
    CoreProbe* a = probe("a");
    CoreProbe* b = probe("b");
    CoreProbe* r = probe("r");
    a->AddReceiver("out", r, "double");
    b->AddReceiver("out", r, "double");
    b->RemoveReceiver("out", r, "double");
    // Removing the latest sender names the earlier one again. After b is re-added and destroyed,
    // `a` is named once more.
    EXPECT_EQ(r->inputs[inputIndex(r, "double")].sender, a);
    b->AddReceiver("out", r, "double");
    destroy(b);
    EXPECT_EQ(r->inputs[inputIndex(r, "double")].sender, a);
    EXPECT_EQ(r->connectedInputs.size(), 1u);
}

// Receivers whose Corvane part is not their first base, and handlers that a
// derived module overrides: each call reaches the whole receiver and the
// override.
class Tagged {
public:
    // Polymorphic and listed first, so the Corvane part of SecondBaseModule does not start the
    // object.
    virtual ~Tagged() {}
    double tag = 7;
};

class SecondBaseModule : public Tagged, public Corvane {
public:
    SecondBaseModule() : Corvane(nullptr, "second") {
        inputs.push_back(Input("x", CORVANE_HANDLER(&SecondBaseModule::take), vorn_double, ""));
    }
    // Adding `tag` shows that the handler saw the whole object: 2.5 + 7 gives 9.5.
    void take(void* value) { got = *static_cast<double*>(value) + tag; }
    double got = 0;
};

class VirtualHandlerModule : public Corvane {
public:
    VirtualHandlerModule() : Corvane(nullptr, "virtual") {
        inputs.push_back(Input("x", CORVANE_HANDLER(&VirtualHandlerModule::take), vorn_double, ""));
    }
    // The base handler stores -1, so a `got` of 2.5 proves that the override ran instead.
    virtual void take(void*) { got = -1; }
    double got = 0;
};

class OverridingModule : public VirtualHandlerModule {
public:
    void take(void* value) override { got = *static_cast<double*>(value); }
};

TEST_F(Delivery, HandlersOfLaterBasesAndOverriddenHandlersAreCalledOnTheReceiver) {
    CoreProbe* sender = probe("s");
    SecondBaseModule second;
    OverridingModule overriding;
    sender->AddReceiver(0, &second, 0);
    sender->AddReceiver(0, &overriding, 0);
    send(sender, 2.5);
    EXPECT_EQ(second.got, 9.5);
    EXPECT_EQ(overriding.got, 2.5);
}

// A receiver whose handler counts its calls and runs the test's action.
class Rewiring : public Corvane {
public:
    Rewiring() : Corvane(nullptr, "rewiring") {
        inputs.push_back(Input("x", CORVANE_HANDLER(&Rewiring::take), vorn_double, ""));
    }
    // The call is counted before the action runs, so the action sees its own call included.
    void take(void*) {
        ++calls;
        if (action) action();
    }
    std::function<void()> action;
    int calls = 0;
};

// A handler that drops a later connection and adds enough new ones to move
// the sender's lists: the dropped receiver gets nothing, the new ones get the
// value that is being delivered.
TEST_F(Delivery, AHandlerMayChangeTheConnectionsOfTheValueItReceives) {
    CoreProbe* sender = probe("s");
    Rewiring first, dropped;
    // Eight new receivers are added while a delivery is under way, which is enough to grow the
    // sender's lists.
    std::vector<std::unique_ptr<Rewiring> > added(8);
    for (auto& receiver : added) receiver.reset(new Rewiring);
    sender->AddReceiver(0, &first, 0);
    sender->AddReceiver(0, &dropped, 0);
    first.action = [&] {
        // Only the first call rewires. Any later call would leave the connections alone and would
        // show up as `first.calls` greater than 1.
        if (first.calls > 1) return;
        sender->RemoveReceiver(0, &dropped, 0);
        for (auto& receiver : added) sender->AddReceiver(0, receiver.get(), 0);
    };
    send(sender, 1);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(dropped.calls, 0);
    for (auto& receiver : added) EXPECT_EQ(receiver->calls, 1);
}

// A module whose output feeds its own input: while `looping`, each value it
// receives goes out again, nesting until the stack check drops it.
class SelfFeeding : public Corvane {
public:
    SelfFeeding() : Corvane(nullptr, "self") {
        inputs.push_back(Input("x", CORVANE_HANDLER(&SelfFeeding::take), vorn_double, ""));
        outputs.push_back(Output("y", vorn_double, ""));
        // Connects output 0 to its own input 0, so every send feeds take().
        AddReceiver(0, this, 0);
    }
    void take(void* value) {
        // Sends the same pointer on again, so the next delivery nests inside this one.
        if (looping) SendOutput(0u, value);
    }
    bool looping = true;
};

// Each case sends one value per step, looping or not, from a thread of its
// own: a run of drops gets one line, and a run ends with an outermost
// delivery that dropped nothing.
TEST(Nesting, ARunOfDropsGetsOneLineAndEndsWithADeliveryThatDropsNothing) {
    struct Case {
        std::vector<bool> looping;
        int lines;
    };
    // With {true,false,true} the non-looping step in the middle delivers without a drop and ends
    // the first run, giving 2 lines. Three looping steps in a row form one run and give 1 line.
    const Case cases[] = {
        {{true, true, true}, 1},
        {{true, false, true}, 2},
        {{true, false, false, true, true}, 2},
        {{false, true, false, true, false, true}, 3},
    };
    const std::string line = "self: values nested too deep (a loop in the flow?), value dropped\n";
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        // Each case builds its module and sends from a newly started thread.
        std::thread([&c] {
            SelfFeeding module;
            double value = 1;
            for (bool looping : c.looping) {
                module.looping = looping;
                module.SendOutput(0u, &value);
            }
        }).join();
        std::string err = testing::internal::GetCapturedStderr();
        int lines = 0;
        // Counts every copy of the full message, starting each search one past the last match.
        for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++lines;
        EXPECT_EQ(lines, c.lines) << ::testing::PrintToString(c.looping) << "\n" << err;
    }
}

TEST_F(Delivery, BaseStartAndStop) {
    CoreProbe* a = probe("lonely");
    testing::internal::CaptureStdout();
    a->Start();
    EXPECT_TRUE(a->running);
    a->Stop();
    EXPECT_FALSE(a->running);
    // With no Run of its own, the base Start prints these two lines and Stop prints "Stop()",
    // while `running` follows the calls.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "lonely has no function 'Run()'!\n"
              "Select different plugin as \"driver\" (first plugin in mivet file).\n"
              "Stop()\n");
}

class DynamicInputs : public Delivery {
protected:
    // Replaces the probe's inputs from "cstring" on, keeping the last `keep`.
    void replace(CoreProbe* module, std::vector<std::string> names, int keep) {
        // New inputs copy input 0's handler and take the cstring type; only their names come from
        // `names`.
        Corvane::Input prototype("dummy", module->inputs[0].callback, vorn_cstring, "");
        // Inputs from index `first` up to the last `keep` are replaced by `names`.
        module->replaceInputs(prototype, names, first, keep);
    }
    int first = 5;
};

TEST_F(DynamicInputs, RememberedValuesReturnWithTheirNames) {
    CoreProbe* m = probe("m");
    replace(m, {"a", "c"}, 0);
    // 5 inputs before index 5, plus "a" and "c", make 7 inputs.
    ASSERT_EQ(m->inputs.size(), 7u);
    m->inputs[5].value = "5";
    log.clear();
    replace(m, {"a", "b"}, 0);
    // "a" comes back with its remembered '5', and the new "b" gets empty text. Each new input's
    // handler runs as it is set.
    EXPECT_EQ(log, (Log{"m.a='5'", "m.b=''"}));
    EXPECT_EQ(m->inputs[5].value, "5");
    log.clear();
    m->inputs[6].value = "x";
    // "x" was stored under "b" at index 6. Dropping "b" and then asking for it again hands 'x'
    // back under that name.
    replace(m, {"c"}, 0);
    replace(m, {"c", "b"}, 0);
    EXPECT_EQ(log.back(), "m.b='x'");
    EXPECT_FALSE(m->replacingInputs);
}

TEST_F(DynamicInputs, ErasedInputsLoseTheirSendersAndKeptInputsStayConnected) {
    CoreProbe* m = probe("m");
    CoreProbe* toErased = probe("e");
    CoreProbe* toKept = probe("k");
    toErased->AddReceiver("out", m, "vdouble");
    toKept->AddReceiver("out", m, "relay");
    // Keeps every input from "tavrel" to the end, so "relay" survives and "vdouble" is erased.
    int keep = static_cast<int>(m->inputs.size()) - inputIndex(m, "tavrel");
    replace(m, {"x", "y", "z"}, keep);
    EXPECT_TRUE(toErased->outputs[0].receivers.empty());
    ASSERT_EQ(toKept->outputs[0].receivers.size(), 1u);
    // The kept connection now points to relay's new index, and connectedInputs holds that input's
    // new address.
    EXPECT_EQ(toKept->outputs[0].receiverInputs[0], static_cast<unsigned>(inputIndex(m, "relay")));
    EXPECT_EQ(m->connectedInputs.size(), 1u);
    EXPECT_EQ(*m->connectedInputs.begin(), &m->inputs[inputIndex(m, "relay")]);
    log.clear();
    toKept->SendOutput(0u, nullptr);
    EXPECT_EQ(log, Log{"m.relay"});
    destroy(m);
    EXPECT_TRUE(toKept->outputs[0].receivers.empty());
}

// Kept inputs that move up by one land on each other's old index: every
// connection must still lead to its own input, in connection order.
TEST_F(DynamicInputs, KeptInputsMovingOntoEachOthersIndexKeepTheirConnections) {
    CoreProbe* m = probe("m");
    CoreProbe* sender = probe("s");
    sender->AddReceiver("out", m, "cstring");
    sender->AddReceiver("out", m, "any");
    first = 0;
    // Two inputs are replaced by three, so every kept input moves up by one, onto the old index of
    // its neighbour.
    replace(m, {"a", "b", "c"}, static_cast<int>(m->inputs.size()) - 2);
    EXPECT_EQ(sender->outputs[0].receiverInputs,
              (std::vector<unsigned>{static_cast<unsigned>(inputIndex(m, "cstring")),
                                     static_cast<unsigned>(inputIndex(m, "any"))}));
    log.clear();
    sender->SendOutput(0u, nullptr);
    EXPECT_EQ(log, (Log{"m.cstring=''", "m.any=null"}));
    destroy(m);
    EXPECT_TRUE(sender->outputs[0].receivers.empty());
}

// Logs, for each input whose handler runs, its name, how many inputs the
// module has at that moment and which input the sender's connection leads to.
class InputWatcher : public Corvane {
public:
    explicit InputWatcher(Corvane& sender) : Corvane(nullptr, "watcher"), sender(sender) {
        inputs.push_back(Input("head", CORVANE_HANDLER(&InputWatcher::take), vorn_cstring, ""));
        inputs.push_back(Input("tail", CORVANE_HANDLER(&InputWatcher::take), vorn_any, ""));
    }
    // Logs "input:count:fed", where `fed` is the input that the sender's first connection leads to
    // right now.
    void take(void*) {
        const Output& out = sender.outputs[0];
        std::string fed = out.receiverInputs.empty() ? "-" : inputs[out.receiverInputs[0]].name;
        seen.push_back(inputs[currentInput].name + ":" + std::to_string(inputs.size()) + ":" + fed);
    }
    Corvane& sender;
    Log seen;
};

TEST_F(DynamicInputs, EachNewInputIsSetBeforeTheNextIsInserted) {
    CoreProbe* sender = probe("s");
    InputWatcher watcher(*sender);
    sender->AddReceiver("out", &watcher, "tail");
    Corvane::Input prototype("dummy", CORVANE_HANDLER(&InputWatcher::take), vorn_cstring, "");
    std::vector<std::string> names = {"a", "c"};
    // Replaces from index 1 and keeps the last input, "tail".
    watcher.replaceInputs(prototype, names, 1, 1);
    // "a:3:tail" shows that "a" was set with 3 inputs in place and the sender already led to the
    // moved "tail". "c" followed with 4 inputs.
    EXPECT_EQ(watcher.seen, (Log{"a:3:tail", "c:4:tail"}));
    ASSERT_EQ(watcher.inputs.size(), 4u);
    ASSERT_EQ(watcher.connectedInputs.size(), 1u);
    EXPECT_EQ(*watcher.connectedInputs.begin(), &watcher.inputs[3]);
    sender->SendOutput(0u, nullptr);
    EXPECT_EQ(watcher.seen.back(), "tail:4:tail");
}

// A loop through a list input: Caldris sends "a b" to the Multiplex input a,
// and the Multiplex's output feeds its own list of inputs. Each new input's
// empty text goes out and comes back as an empty list while the inputs are
// being replaced; that list is refused with one line and the replacement
// ends whole.
TEST(DynamicInputsFlow, AListArrivingDuringTheReplacementIsRefusedWithOneLine) {
    // Runs without the test plugins and is given 60 seconds.
    zarntest::FlowRun run(zarntest::RunOptions().withoutTestPlugins().within(60));
    run.write("data.txt", "a b");
    run.write("list.txt", "data.txt\n");
    zarntest::ChildResult result =
        run.runFlow("Caldris src\n\tlistfile \"list.txt\"\n\n"
                    "Multiplex mx\n\tinputs \"a b\"\n\ta src data\n\tinputs mx out\n\n");
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The whole stderr is this one line, so the returning list is refused exactly once.
    EXPECT_EQ(result.err,
              "mx: new inputs asked for while the inputs are being replaced (a loop in the flow?), request ignored\n");
    EXPECT_NE(result.out.find("src: Reading file data.txt\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("mx deleted\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Caldris weg\n"), std::string::npos) << result.out;
}

}  // namespace
