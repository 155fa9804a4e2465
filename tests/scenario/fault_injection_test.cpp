// The shared fault injection: the written form OP[@K] (the capture tool's --fail, the page's
// fail=), and the counting that makes exactly the K-th call fail. The process's table is shared,
// so each case names a call number no other test reaches.
#include <gtest/gtest.h>

#include "platform/common/fault_injection.h"

namespace {

TEST(FaultInjection, ReadsTheWrittenFormAndRefusesEverythingElse) {
    const struct {
        const char* written;
        bool accepted;
    } cases[] = {
        {"GetDC@900001", true},      {"wglMakeCurrent@2147483646", true},
        {"GetDC@0", false},          {"GetDC@-3", false},
        {"GetDC@+3", false},         {"GetDC@ 3", false},
        {"GetDC@3x", false},         {"GetDC@", false},
        {"GetDC@2147483647", false}, {"GetDC@99999999999", false},
        {"GetDC@1@2", false},        {"getdc@900001", false},
        {"@900001", false},          {"", false},
        {"NoSuchCall@900001", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(fault_injection::failCallWritten(testCase.written), testCase.accepted) << testCase.written;
    }
}

TEST(FaultInjection, OnlyTheNamedCallFailsAndCallsAreNumberedFromOne) {
    ASSERT_TRUE(fault_injection::failCallWritten("SendMessageA@2"));
    ASSERT_TRUE(fault_injection::failCall("SendMessageA", 4));
    bool failed[5] = {};
    for (int expected = 1; expected <= 5; ++expected) {
        int call = 0;
        failed[expected - 1] = fault_injection::countCall(fault_injection::opSendMessageA, &call);
        EXPECT_EQ(call, expected);
    }
    EXPECT_FALSE(failed[0]);
    EXPECT_TRUE(failed[1]);
    EXPECT_FALSE(failed[2]);
    EXPECT_TRUE(failed[3]);
    EXPECT_FALSE(failed[4]);
    // Another operation's count is its own.
    int call = 0;
    EXPECT_FALSE(fault_injection::countCall(fault_injection::opPostMessageA, &call));
    EXPECT_EQ(call, 1);
}

TEST(FaultInjection, NamesAreThePlatformsOwn) {
    EXPECT_STREQ(fault_injection::nameOf(fault_injection::opwglCreateContext), "wglCreateContext");
    EXPECT_STREQ(fault_injection::nameOf(fault_injection::opGl), "gl");
    EXPECT_STREQ(fault_injection::nameOf(fault_injection::opGetModuleHandleA), "GetModuleHandleA");
}

}  // namespace
