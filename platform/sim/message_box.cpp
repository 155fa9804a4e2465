// Message boxes of the simulated desktop: recorded, printed as one line, dismissed at once.
#include <cerrno>

#include "platform/sim/sim_state.h"

using namespace sim;

// Records the caption, text and type of a message box for a harness to read by index, writes one
// line to the chosen stream, and answers IDOK without waiting.
struct BoxRecord {
    std::string caption;
    std::string text;
    UINT type;
};
static std::vector<BoxRecord> boxes;
static FILE* boxOut = stdout;
static int boxOutError = 0;

void sim::resetMessageBoxes() {
    boxes.clear();
    boxOut = stdout;
    boxOutError = 0;
}

void sim::setMessageBoxOutput(FILE* out) { boxOut = out; }

int sim::messageBoxOutputError() { return boxOutError; }

int sim::messageBoxCount() { return static_cast<int>(boxes.size()); }
// An index out of range throws, as at() does.
const char* sim::messageBoxCaption(int index) { return boxes.at(static_cast<size_t>(index)).caption.c_str(); }
const char* sim::messageBoxText(int index) { return boxes.at(static_cast<size_t>(index)).text.c_str(); }
UINT sim::messageBoxType(int index) { return boxes.at(static_cast<size_t>(index)).type; }

int sim::messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Null is replaced first, since a std::string cannot be built from it.
    const char* shownCaption = caption != nullptr ? caption : "Error";
    const char* shownText = text != nullptr ? text : "";
    boxes.push_back(BoxRecord{shownCaption, shownText, type});
    line("MessageBoxA(owner %d, \"%s\", \"%s\", 0x%x) -> %d", windowNumberOf(owner), shownText, shownCaption, type, IDOK);
    if (boxOut != nullptr) {
        errno = 0;
        const bool written = std::fprintf(boxOut, "%s: %s\n", shownCaption, shownText) >= 0 && std::fflush(boxOut) == 0;
        if (!written && boxOutError == 0) {
            // EIO stands in when the failed write left errno at 0, so that 0 keeps meaning no
            // error; later failures do not replace the first.
            boxOutError = errno != 0 ? errno : EIO;
        }
    }
    return IDOK;
}
