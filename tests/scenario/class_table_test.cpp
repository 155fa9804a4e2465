// The window-class table every backend shares.
#include <gtest/gtest.h>

#include "platform/common/class_table.h"

namespace {

// Registers, finds and removes window classes through class_table and checks what each call
// answers. No test resets the table, so a class left behind would still be there for the next test
// in the same process; the tests that register one therefore remove it again, and the count of 1
// below relies on that. Whether a class still has windows is decided by the function handed to
// remove, so fixed answers stand in for real windows.
LRESULT CALLBACK quietProcedure(HWND, UINT, WPARAM, LPARAM) { return 0; }

WNDCLASSA classNamed(const char* name, HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = quietProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name;
    return windowClass;
}

bool noWindows(const class_table::WindowClass*) { return false; }
bool someWindows(const class_table::WindowClass*) { return true; }

// Only has to differ from the nullptr that a later test passes as the other instance.
HINSTANCE const ownModule = reinterpret_cast<HINSTANCE>(0x400000);

TEST(ClassTable, ANameRegistersOnceWithoutRegardToCase) {
    const WNDCLASSA first = classNamed("OpenGL", ownModule);
    const WNDCLASSA again = classNamed("OPENGL", ownModule);
    EXPECT_NE(class_table::add(&first), 0);
    EXPECT_EQ(class_table::add(&again), 0);
    // Asserted, because the next line reads through the pointer.
    ASSERT_NE(class_table::find("opengl"), nullptr);
    EXPECT_EQ(class_table::find("opengl")->procedure, quietProcedure);
    EXPECT_TRUE(class_table::remove("OpenGL", ownModule, noWindows));
    EXPECT_EQ(class_table::find("OpenGL"), nullptr);
}

TEST(ClassTable, UnregisteringFailsUnlessRegisteredForTheInstanceWithoutWindows) {
    const WNDCLASSA windowClass = classNamed("OpenGL", ownModule);
    EXPECT_FALSE(class_table::remove("OpenGL", ownModule, noWindows));  // not registered
    ASSERT_NE(class_table::add(&windowClass), 0);
    EXPECT_FALSE(class_table::remove("OpenGL", nullptr, noWindows));     // another instance's
    EXPECT_FALSE(class_table::remove("OpenGL", ownModule, someWindows));  // it still has windows
    EXPECT_EQ(class_table::count(), 1);
    EXPECT_TRUE(class_table::remove("OpenGL", ownModule, noWindows));
    EXPECT_EQ(class_table::count(), 0);
}

TEST(ClassTable, IncompleteClassesAreRefused) {
    WNDCLASSA windowClass = classNamed(nullptr, ownModule);
    EXPECT_EQ(class_table::add(nullptr), 0);
    EXPECT_EQ(class_table::add(&windowClass), 0);
    // Complete again, so the null procedure is the one reason left to refuse it.
    windowClass = classNamed("OpenGL", ownModule);
    windowClass.lpfnWndProc = nullptr;
    EXPECT_EQ(class_table::add(&windowClass), 0);
}

TEST(ClassTable, AtomsNeverRunOutOverALongRunOfRebuilds) {
    const WNDCLASSA windowClass = classNamed("OpenGL", ownModule);
    // ATOM has 16 bits, so 0xC000 to 0xFFFF holds 16384 values. A counter that never reused them
    // would wrap to 0 before round 40000 and fail the range check.
    for (int rebuild = 0; rebuild < 40000; ++rebuild) {
        const ATOM atom = class_table::add(&windowClass);
        ASSERT_GE(atom, 0xC000) << "rebuild " << rebuild;
        ASSERT_TRUE(class_table::remove("OpenGL", ownModule, noWindows));
    }
}

}  // namespace
