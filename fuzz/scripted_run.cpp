#include "fuzz/scripted_run.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/frame_loop.h"
#include "app/pointer.h"
#include "fuzz/byte_reader.h"
#include "platform/sim/sim_control.h"
#include "platform/window.h"
#include "raster/frame_buffer.h"
#include "raster/text.h"
#include "scene/rotation.h"
#include "scene/scene_draw.h"
#include "scene/vertex_table.h"
#include "tools/capture_options.h"

namespace {

// ---- Decoding ------------------------------------------------------------------------------

const int commonScreens[][2] = {{1920, 1080}, {1280, 1024}, {3840, 2160}, {800, 600},
                                {320, 240},   {1600, 1200}, {640, 480},   {7680, 4320}};

// Tiny screens (1..8 pixels a side), common ones, any side from 1 to 65535, or one a few pixels
// off a window size: every screen the capture tool takes, so that a run is always one it can
// replay. The simulated desktop allocates for a window's client area only, never for the screen,
// so a huge screen costs nothing: it only places the window.
void decodeScreen(ByteReader& in, ScriptedRun& run) {
    switch (next8(in) % 4) {
        case 0:
            run.screenWidth = 1 + next8(in) % 8;
            run.screenHeight = 1 + next8(in) % 8;
            break;
        case 1: {
            const int* screen = commonScreens[next8(in) % 8];
            run.screenWidth = screen[0];
            run.screenHeight = screen[1];
            break;
        }
        case 2:
            // 0 stands for 1, the narrowest screen, so that both ends of the range are reached.
            run.screenWidth = std::max(1, static_cast<int>(next16(in)));
            run.screenHeight = std::max(1, static_cast<int>(next16(in)));
            break;
        default: {
            const int scale = 1 + next8(in) % 5;
            run.screenWidth = 320 * scale + static_cast<int8_t>(next8(in));
            run.screenHeight = 240 * scale + static_cast<int8_t>(next8(in));
            break;
        }
    }
}

const int32_t edgeValues[] = {INT32_MIN, INT32_MIN + 1, -2, -1, 0, 1, INT32_MAX - 1, INT32_MAX};

// Any 32-bit position, one near the screen's centre (so the pointer is often over the window), or
// one at the edges of the 32-bit range.
PointerMove decodePointerMove(ByteReader& in, const ScriptedRun& run) {
    PointerMove move = {0, 0, 1 + next8(in) % run.passes};
    switch (next8(in) % 3) {
        case 0:
            move.x = nextInt(in);
            move.y = nextInt(in);
            break;
        case 1:
            move.x = run.screenWidth / 2 + static_cast<int16_t>(next16(in));
            move.y = run.screenHeight / 2 + static_cast<int16_t>(next16(in));
            break;
        default:
            move.x = edgeValues[next8(in) % 8];
            move.y = edgeValues[next8(in) % 8];
            break;
    }
    return move;
}

const int heldKeys[] = {VK_F1, VK_F2, VK_F3, VK_F4, VK_F5, 'M', VK_LBUTTON, VK_RBUTTON, VK_ESCAPE};

// A key held for one to four passes: each pass with an F key held rebuilds the window, so long
// holds would only repeat the same rebuild at a high cost.
KeyHold decodeKeyHold(ByteReader& in, const ScriptedRun& run) {
    KeyHold hold;
    hold.virtualKey = heldKeys[next8(in) % 9];
    hold.fromPass = 1 + next8(in) % run.passes;
    hold.toPass = hold.fromPass + next8(in) % 4;
    return hold;
}

int operationCount() {
    int count = 0;
    while (sim::operationName(count) != nullptr) {
        ++count;
    }
    return count;
}

// Mostly one of the first 64 calls, where every operation of a short run lies; sometimes any.
FailingCall decodeFailure(ByteReader& in) {
    static const int operations = operationCount();
    FailingCall failure;
    failure.operation = next8(in) % operations;
    const uint8_t choice = next8(in);
    failure.nthCall = 1 + (choice < 192 ? choice % 64 : next16(in));
    return failure;
}

const UINT postedKinds[] = {WM_CLOSE, WM_SIZE, WM_SYSCOMMAND, WM_QUIT, WM_KEYDOWN, WM_ACTIVATE, WM_MOVE, WM_DESTROY};
const WPARAM systemCommands[] = {SC_CLOSE, SC_SCREENSAVE, SC_MONITORPOWER, SC_MOVE};

PostedMessage decodeMessage(ByteReader& in, const ScriptedRun& run) {
    PostedMessage posted;
    posted.pass = 1 + next8(in) % run.passes;
    const uint8_t kind = next8(in);
    posted.toWindow = (kind & 0x80) == 0;
    posted.message = (kind & 0x40) ? next16(in) : postedKinds[kind % 8];
    posted.wParam = posted.message == WM_SYSCOMMAND && (kind & 0x20) == 0 ? systemCommands[next8(in) % 4]
                                                                            : next32(in);
    posted.lParam = nextInt(in);
    return posted;
}

// ---- Playing and checking --------------------------------------------------------------------

struct FixedBox {
    const char* caption;
    const char* text;
    UINT type;
};

// The only message boxes the program shows: failures while opening, then while closing.
const FixedBox fixedBoxes[] = {
    {"ERROR", "Failed To Register The Window Class.", MB_OK | MB_ICONWARNING},
    {"ERROR", "Window Creation Error.", MB_OK | MB_ICONWARNING},
    {"ERROR", "Can't Create A GL Device Context.", MB_OK | MB_ICONWARNING},
    {"ERROR", "Can't Find A Suitable PixelFormat.", MB_OK | MB_ICONWARNING},
    {"ERROR", "Can't Set The PixelFormat.", MB_OK | MB_ICONWARNING},
    {"ERROR", "Can't Create A GL Rendering Context.", MB_OK | MB_ICONWARNING},
    {"ERROR", "Can't Activate The GL Rendering Context.", MB_OK | MB_ICONWARNING},
    {"ERROR", "Initialization Failed.", MB_OK | MB_ICONWARNING},
    {"SHUTDOWN ERROR", "Release Of DC And RC Failed.", MB_OK | MB_ICONINFORMATION},
    {"SHUTDOWN ERROR", "Release Rendering Context Failed.", MB_OK | MB_ICONINFORMATION},
    {"SHUTDOWN ERROR", "Release Device Context Failed.", MB_OK | MB_ICONINFORMATION},
    {"SHUTDOWN ERROR", "Could Not Release hWnd.", MB_OK | MB_ICONINFORMATION},
    {"SHUTDOWN ERROR", "Could Not Unregister Class.", MB_OK | MB_ICONINFORMATION},
};

bool isFixedBox(int index) {
    for (const FixedBox& box : fixedBoxes) {
        if (std::strcmp(sim::messageBoxCaption(index), box.caption) == 0 &&
            std::strcmp(sim::messageBoxText(index), box.text) == 0 && sim::messageBoxType(index) == box.type) {
            return true;
        }
    }
    return false;
}

struct RunawayGuard {
    int lastPass;
    bool ranOn;
};

// Escape is held from the last pass on, so that pass must be the last one. Should the program go
// on, the guard notes it and ends the run itself, so that the harness can report it.
void guardLastPass(int swaps, void* user) {
    RunawayGuard* guard = static_cast<RunawayGuard*>(user);
    if (swaps > guard->lastPass) {
        guard->ranOn = true;
        stopRequested = 1;
    }
}

void script(const ScriptedRun& run) {
    sim::setMessageBoxOutput(nullptr);
    sim::setPixelsKept(run.pixelsKept);
    sim::setScreen(run.screenWidth, run.screenHeight);
    sim::holdKey(VK_ESCAPE, run.passes, INT_MAX);
    for (const PointerMove& move : run.pointer) {
        sim::setPointer(move.x, move.y, move.fromPass);
    }
    for (const KeyHold& hold : run.keys) {
        sim::holdKey(hold.virtualKey, hold.fromPass, hold.toPass);
    }
    for (const FailingCall& failure : run.failures) {
        sim::failCall(sim::operationName(failure.operation), failure.nthCall);
    }
    for (const PostedMessage& posted : run.messages) {
        sim::postAtPass(posted.pass, posted.toWindow, posted.message, posted.wParam, posted.lParam);
    }
}

std::string checkRun(const ScriptedRun& run, const RunOutcome& outcome, bool ranOn) {
    if (ranOn) {
        return "the run went on past pass " + std::to_string(run.passes) + ", where Escape is held";
    }
    if (outcome.result != 0) {
        return "WinMain returned " + std::to_string(outcome.result);
    }
    for (int index = 0; index < sim::messageBoxCount(); ++index) {
        if (!isFixedBox(index)) {
            return "a message box of no fixed text: " + outcome.boxes[static_cast<size_t>(index)];
        }
    }
    if (run.failures.empty() && (sim::liveWindows() != 0 || sim::heldDeviceContexts() != 0 ||
                                 sim::liveContexts() != 0 || sim::registeredClasses() != 0)) {
        return "a run without failures left a window, device context, GL context or class behind";
    }
    return std::string();
}

uint64_t hashOfShownImage() {
    int width = 0;
    int height = 0;
    const unsigned char* image = sim::shownImage(&width, &height);
    if (image == nullptr) {
        return 0;
    }
    uint64_t hash = 14695981039346656037ull ^ static_cast<uint64_t>(width) ^ (static_cast<uint64_t>(height) << 32);
    for (size_t index = 0; index < static_cast<size_t>(width) * static_cast<size_t>(height) * 3; ++index) {
        hash = (hash ^ image[index]) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

ScriptedRun decodeRun(const uint8_t* data, size_t size) {
    ByteReader in = readerOf(data, size);
    ScriptedRun run;
    decodeScreen(in, run);
    run.passes = 1 + next8(in) % maxScriptedPasses;
    for (int count = next8(in) % 6; count > 0; --count) {
        run.pointer.push_back(decodePointerMove(in, run));
    }
    for (int count = next8(in) % 6; count > 0; --count) {
        run.keys.push_back(decodeKeyHold(in, run));
    }
    for (int count = next8(in) % 4; count > 0; --count) {
        run.failures.push_back(decodeFailure(in));
    }
    for (int count = next8(in) % 4; count > 0; --count) {
        run.messages.push_back(decodeMessage(in, run));
    }
    // One run in eight keeps its windows' pixels: the zoomed transfers cost most of a run that
    // keeps them, and the checks do not look at pixels.
    run.pixelsKept = (next8(in) & 7) == 7;
    return run;
}

std::string describeRun(const ScriptedRun& run) {
    std::string options = "--screen " + std::to_string(run.screenWidth) + "x" + std::to_string(run.screenHeight) +
                          " --passes " + std::to_string(run.passes);
    for (const PointerMove& move : run.pointer) {
        options += " --pointer " + std::to_string(move.x) + "," + std::to_string(move.y) + "@" +
                   std::to_string(move.fromPass);
    }
    for (const KeyHold& hold : run.keys) {
        options += std::string(" --key ") + captureKeyName(hold.virtualKey) + "@" + std::to_string(hold.fromPass) +
                   "-" + std::to_string(hold.toPass);
    }
    for (const FailingCall& failure : run.failures) {
        options += std::string(" --fail ") + sim::operationName(failure.operation) + "@" +
                   std::to_string(failure.nthCall);
    }
    for (const PostedMessage& posted : run.messages) {
        char note[160];
        std::snprintf(note, sizeof note, "\n  posted at pass %d to the %s: message 0x%04x, wParam 0x%llx, lParam %lld",
                      posted.pass, posted.toWindow ? "window" : "thread", posted.message,
                      static_cast<unsigned long long>(posted.wParam), static_cast<long long>(posted.lParam));
        options += note;
    }
    if (!run.pixelsKept) {
        options += "\n  windows keep no pixels";
    }
    return options;
}

// Every process-wide variable of the program that a run changes. Two are left alone, as no run can
// tell them from their start values: the message record the pump fills before every read, and the
// pixel format request, filled once with the same fields by whichever opening comes first.
void resetProgramState() {
    stopRequested = 0;
    pointerColumn = 0;
    pointerRow = 0;
    centerColumn = 0;
    centerRow = 0;
    viewAngles = ViewAngles{0.0f, 0.0f, 0.0f};
    rotationScratch = RotationScratch{};
    seedGenerator(0);
    releaseBuffers();
    fillDestination = nullptr;
    fillStart = 0;
    fillCount = 0;
    fillValue = 0;
    std::memset(TextBuffer, 0, sizeof TextBuffer);
    instanceHandle = nullptr;
    windowHandle = nullptr;
    deviceContext = nullptr;
    renderingContext = nullptr;
    DisplayScale = 3;
    screenWidth = 0;
    screenHeight = 0;
}

RunOutcome playRun(const ScriptedRun& run, bool hashShownImage) {
    resetProgramState();
    sim::resetDesktop();
    script(run);
    RunawayGuard guard = {run.passes, false};
    sim::setSwapHook(guardLastPass, &guard);
    RunOutcome outcome;
    outcome.result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    outcome.swaps = sim::swapCount();
    for (int index = 0; index < sim::messageBoxCount(); ++index) {
        outcome.boxes.push_back(std::string(sim::messageBoxCaption(index)) + ": " + sim::messageBoxText(index));
    }
    outcome.shownHash = hashShownImage ? hashOfShownImage() : 0;
    outcome.problem = checkRun(run, outcome, guard.ranOn);
    // Gives back what the run took, so that each input frees as much as it allocates.
    sim::resetDesktop();
    return outcome;
}
