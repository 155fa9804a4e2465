/*
 * Counts the calls of each operation and decides which of them fail. Names become Operation values
 * when a fault is scripted, so countCall compares only numbers. Counts and faults are shared by
 * the whole process until reset. Counting goes on with no fault set, so a fault scripted late
 * still means the call number since the last reset, and one whose number has already passed does
 * not fire.
 */
#include "platform/common/fault_injection.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace fault_injection {

namespace {

// Operation indexes this table, so its order must be the enum's. A missing name would leave a null
// at the end, which strcmp in operationNamed would then read.
const char* const operationNames[operationCount] = {
    "GetModuleHandleA", "LoadIconA", "LoadCursorA", "RegisterClassA", "UnregisterClassA",
    "AdjustWindowRectEx", "CreateWindowExA", "ShowWindow", "SetForegroundWindow", "SetFocus",
    "DestroyWindow", "MoveWindow", "GetWindowRect", "DefWindowProcA", "PeekMessageA",
    "TranslateMessage", "DispatchMessageA", "PostMessageA", "SendMessageA", "PostQuitMessage",
    "MessageBoxA", "GetAsyncKeyState", "GetCursorPos", "ShowCursor", "GetSystemMetrics", "GetDC",
    "ReleaseDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext", "wglMakeCurrent",
    "wglDeleteContext", "SwapBuffers", "gl",
};

struct Fault {
    Operation operation;
    int nthCall;
};

int callCounts[operationCount];
std::vector<Fault> faults;

// A call number: whole decimal digits, 1 up to INT_MAX - 1.
bool readCallNumber(const char* text, int* number) {
    // strtol alone would skip leading spaces and take a sign, so "+3" and " 3" are refused here.
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > INT_MAX - 1) {
        return false;
    }
    *number = static_cast<int>(value);
    return true;
}

// The operation of that name, or operationCount for none.
Operation operationNamed(const char* name) {
    int index = 0;
    while (index < operationCount && std::strcmp(operationNames[index], name) != 0) {
        ++index;
    }
    return static_cast<Operation>(index);
}

}  // namespace

const char* nameOf(Operation operation) { return operationNames[operation]; }

bool isOperation(const char* name) { return operationNamed(name) != operationCount; }

bool readWritten(const char* written, std::string* operation, int* nthCall) {
    const char* at = std::strchr(written, '@');
    int nth = 1;
    if (at != nullptr && !readCallNumber(at + 1, &nth)) {
        return false;
    }
    // For "gl@3" the @ is at offset 2, so the name is "gl" and nth is 3. The outputs are written
    // only once both parts hold.
    std::string name(written, at != nullptr ? static_cast<size_t>(at - written) : std::strlen(written));
    if (!isOperation(name.c_str())) {
        return false;
    }
    *operation = name;
    *nthCall = nth;
    return true;
}

bool failCall(const char* operation, int nthCall) {
    const Operation named = operationNamed(operation);
    if (named == operationCount || nthCall < 1) {
        return false;
    }
    faults.push_back(Fault{named, nthCall});
    return true;
}

bool failCallWritten(const char* written) {
    std::string operation;
    int nth = 0;
    return readWritten(written, &operation, &nth) && failCall(operation.c_str(), nth);
}

bool countCall(Operation operation, int* callNumber) {
    // Incremented before the comparison, so the first call is number 1, as in Fault.
    const int call = ++callCounts[operation];
    *callNumber = call;
    for (const Fault& fault : faults) {
        if (fault.operation == operation && fault.nthCall == call) {
            return true;
        }
    }
    return false;
}

void reset() {
    std::fill(std::begin(callCounts), std::end(callCounts), 0);
    faults.clear();
}

}  // namespace fault_injection
