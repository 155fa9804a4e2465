/*
 * Turns the argument words into a Request, or answers them at once and says which status to exit
 * with. read() walks the words from left to right; an option's value is consumed with it, and a
 * small reader per kind of option stores it or hands back a reason as text. A null reason means
 * accepted, and any other goes through usageError() and stops the walk. The stored paths and names
 * are argv's own pointers, not copies, so argv must outlive the Request.
 */
#include "platform/common/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace command_line {

namespace {

// Shared by --help on standard output and by usageError() on standard error; fputs adds no
// newline, so the text carries its own.
const char usageText[] =
    "usage: tarnive [--help|-h] [--version]\n"
    "               [--record FILE | --play FILE | --timedemo FILE]\n"
    "\n"
    "Shows a spinning wire-frame cube in two star clouds in a window on the Wayland\n"
    "desktop or the X display, until Escape or a mouse button ends it.\n"
    "\n"
    "Demos:\n"
    "  --record FILE    runs as usual and writes FILE, a demo of what the run learned\n"
    "                   from outside, pass by pass: the screen size, the pointer, the\n"
    "                   keys and buttons, the window's place where it was not the one\n"
    "                   asked for, and the calls that failed\n"
    "  --play FILE      shows the recorded run again, and ends when it ended; Escape\n"
    "                   ends it early (tarnive-capture --play FILE makes pictures of it)\n"
    "  --timedemo FILE  plays it back unpaced and prints \"timedemo: N frames in S s:\n"
    "                   F fps (frame ms p50 A, p99 B, max C)\"\n"
    "\n"
    "Backends:\n"
    "  --backend NAME   wayland (a Wayland compositor through $WAYLAND_DISPLAY,\n"
    "                   natively) or x11 (an X server through $DISPLAY, Xwayland\n"
    "                   included); TARNIVE_BACKEND=NAME in the environment does the\n"
    "                   same. A backend that cannot start says why, and the run ends\n"
    "                   with status 1. Asked for none: wayland where $WAYLAND_DISPLAY\n"
    "                   is set or $XDG_RUNTIME_DIR/wayland-0 exists and the\n"
    "                   compositor offers windows (xdg_wm_base), shared memory and a\n"
    "                   seat; else x11\n"
    "\n"
    "Environment:\n"
    "  TARNIVE_PRESENT=pixels|gl\n"
    "                   how frames reach the screen: pixels draws them in memory\n"
    "                   and hands them over as plain pixels (on Wayland wl_shm\n"
    "                   buffers, on X MIT-SHM images, or XPutImage where the X\n"
    "                   server cannot share memory), gl draws them with the\n"
    "                   system's OpenGL (through EGL on Wayland, GLX on X); unset,\n"
    "                   pixels where that OpenGL is a software rasterizer, else gl\n"
    "\n"
    "Keys (for as long as they are held; on X whichever window has the focus, on\n"
    "Wayland while the demo's window has it):\n"
    "  pointer     steers the view; the title label follows it\n"
    "  Escape      ends the run, as do the left and the right mouse button\n"
    "  F1 to F5    rebuild the window at scale 1 to 5 (320x240 up to 1600x1200),\n"
    "              centred; it opens at scale 3 (960x720)\n"
    "  M           moves the window's top-left corner to the pointer and shows the\n"
    "              pointer\n"
    "\n"
    "Exit status: 0 when the run ended, 1 without a display or when the display\n"
    "was lost (a recording keeps the passes up to then) or the demo could not be\n"
    "written, 2 for a usage error or a demo file it cannot read or play.\n";

// The answer on standard output; 1 and the reason on standard error when it could not be
// written in full (a full disk, a closed pipe), else 0.
int answer(const char* text) {
    // Cleared first so that an old error is not reported as this one; if the failed write sets no
    // errno, the message falls back to EIO.
    errno = 0;
    // The flush matters: the text may sit in the buffer after fputs succeeds, and a full disk
    // would then show up only at exit, after status 0 had been chosen.
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return 0;
    }
    std::fprintf(stderr, "tarnive: cannot write standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

// An empty word is shown as a pair of quotes, so the message still names something.
int usageError(const char* word, const char* reason) {
    std::fprintf(stderr, "tarnive: %s: %s\n", word[0] != '\0' ? word : "\"\"", reason);
    std::fputs(usageText, stderr);
    return 2;
}

// A lone "-" counts as "not an option", like "demo" or an empty word; "-x" is an "unknown option".
const char* strayReason(const char* word) {
    return word[0] == '-' && word[1] != '\0' ? "unknown option" : "not an option";
}

// A demo option and its file; the reason it cannot be taken, or null.
const char* readDemoOption(const char* option, const char* value, Request* demo) {
    if (value == nullptr) {
        return "missing value";
    }
    const bool record = std::strcmp(option, "--record") == 0;
    // Either path being set refuses a second demo option, even the same one repeated. The value is
    // tested earlier, so "--play a --play" reports the missing value instead.
    if (demo->recordPath != nullptr || demo->playPath != nullptr) {
        return "only one of --record, --play and --timedemo";
    }
    (record ? demo->recordPath : demo->playPath) = value;
    // "--timedemo a" shares playPath with --play and differs only in this flag: playPath is "a"
    // and timed is true.
    demo->timed = std::strcmp(option, "--timedemo") == 0;
    return nullptr;
}

// The backend's name; the reason it cannot be taken, or null.
const char* readBackendOption(const char* value, Request* request) {
    if (value == nullptr) {
        return "missing value";
    }
    if (request->backend != nullptr) {
        return "given twice";
    }
    // The name is stored unchecked, so an unknown backend still passes read().
    request->backend = value;
    return nullptr;
}

// Must stay in step with readDemoOption(), which treats whatever is neither --record nor
// --timedemo as --play.
bool isDemoOption(const char* word) {
    return std::strcmp(word, "--record") == 0 || std::strcmp(word, "--play") == 0 || std::strcmp(word, "--timedemo") == 0;
}

}  // namespace

// On false, *demo may already hold options read before the deciding word.
bool read(int argc, char** argv, int* exitStatus, Request* demo) {
    for (int index = 1; index < argc; ++index) {
        const char* word = argv[index];
        if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
            *exitStatus = answer(usageText);
            return false;
        }
        if (std::strcmp(word, "--version") == 0) {
            *exitStatus = answer("tarnive " TARNIVE_VERSION "\n");
            return false;
        }
        const bool backendOption = std::strcmp(word, "--backend") == 0;
        if (!backendOption && !isDemoOption(word)) {
            *exitStatus = usageError(word, strayReason(word));
            return false;
        }
        // The next word is taken whatever it looks like, and the index moves past it: "--play
        // --help" names a file "--help" and prints no usage. An option that ends the line gets
        // null, which the readers report as a missing value.
        const char* value = index + 1 < argc ? argv[++index] : nullptr;
        const char* reason = backendOption ? readBackendOption(value, demo) : readDemoOption(word, value, demo);
        if (reason != nullptr) {
            *exitStatus = usageError(word, reason);
            return false;
        }
    }
    // Reached with no words at all too, leaving *demo as the caller set it; *exitStatus is not
    // written on this path.
    return true;
}

}  // namespace command_line
