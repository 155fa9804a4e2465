/*
 * Decides from the first argument whether the demo runs. A recognised option's text goes through
 * answer and any other word through usageError, and what either returns becomes the process's exit
 * status. Nothing is kept between calls.
 */
#include "platform/x11/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace x11 {

namespace {

const char usageText[] =
    "usage: tarnive [--help|-h] [--version]\n"
    "\n"
    "Shows a spinning wire-frame cube in two star clouds in a window on the X display\n"
    "($DISPLAY), until Escape or a mouse button ends it.\n"
    "\n"
    "Keys (read whichever window has the focus, for as long as they are held):\n"
    "  pointer     steers the view; the title label follows it\n"
    "  Escape      ends the run, as do the left and the right mouse button\n"
    "  F1 to F5    rebuild the window at scale 1 to 5 (320x240 up to 1600x1200),\n"
    "              centred; it opens at scale 3 (960x720)\n"
    "  M           moves the window's top-left corner to the pointer and shows the\n"
    "              pointer\n"
    "\n"
    "Exit status: 0 when the run ended, 1 without an X display or when the display\n"
    "was lost, 2 for a usage error.\n";

// The answer on standard output; 1 and the reason on standard error when it could not be
// written in full (a full disk, a closed pipe), else 0.
int answer(const char* text) {
    // Cleared so that an older error is not reported as the reason; if the stream fails without
    // setting errno, EIO is named instead.
    errno = 0;
    // fputs may only fill the buffer, so a full disk can first show at the flush.
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return 0;
    }
    std::fprintf(stderr, "tarnive: cannot write standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

int usageError(const char* word) {
    // "-x" is an unknown option, a lone "-" is not an option. For an empty word the first test
    // fails, so word[1], past its end, is not read.
    const bool looksLikeOption = word[0] == '-' && word[1] != '\0';
    std::fprintf(stderr, "tarnive: %s: %s\n", word[0] != '\0' ? word : "\"\"",
                 looksLikeOption ? "unknown option" : "not an option");
    std::fputs(usageText, stderr);
    return 2;
}

}  // namespace

bool readCommandLine(int argc, char** argv, int* exitStatus) {
    if (argc < 2) {
        return true;
    }
    // Later words are ignored: "--help x" gives 0, "x --help" gives 2.
    const char* word = argv[1];
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
        *exitStatus = answer(usageText);
    } else if (std::strcmp(word, "--version") == 0) {
        *exitStatus = answer("tarnive " TARNIVE_VERSION "\n");
    } else {
        *exitStatus = usageError(word);
    }
    return false;
}

}  // namespace x11
