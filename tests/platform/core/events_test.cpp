/*
 * Pins down what happens when handlers change an event's subscriptions while it is being raised. A
 * raise works through the handlers it began with, and additions and removals count from the next
 * raise on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/event.h"

namespace vk {
namespace {

TEST(Events, ARaiseCallsTheHandlersSubscribedWhenItBegan) {
    Event<int> ev;
    std::vector<std::string> calls;
    // Declared ahead of the first handler, which captures it by reference and reads the id
    // assigned further down.
    Event<int>::Id second = 0;
    ev.subscribe([&](int v) {
        calls.push_back("first " + std::to_string(v));
        ev.unsubscribe(second);                                        // removed during the raise: still called
        ev.subscribe([&](int) { calls.push_back("added"); });          // added during the raise: not called
    });
    second = ev.subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
    ev.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1"}));
    calls.clear();
    ev.raise(2);
    // This raise removes the same id a second time, which does no harm, and adds another handler
    // that is again not called yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added"}));
}

TEST(Events, AHandlerMayRemoveItselfAndItsOwner) {
    Event<> ev;
    int owner = 0, calls = 0;
    Event<>::Id self = 0;
    self = ev.subscribe([&] {
        ++calls;
        ev.unsubscribe(self);
    });
    ev.subscribe([&] { ++calls; }, &owner);
    ev.subscribe([&] { ++calls; }, &owner);
    ev.raise();
    // One call from the handler that removes itself and two from the owner's handlers.
    EXPECT_EQ(calls, 3);
    ev.unsubscribeOwner(&owner);
    ev.raise();
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(ev.empty());
}

TEST(Events, ClearingDuringARaiseKeepsThatRaiseWhole) {
    Event<> ev;
    int calls = 0;
    ev.subscribe([&] {
        ++calls;
        ev.clear();
    });
    ev.subscribe([&] { ++calls; });
    ev.raise();
    EXPECT_EQ(calls, 2);
    ev.raise();
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace vk
