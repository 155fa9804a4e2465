/*
 * Keeps a count of the windows whose procedure held back the saver or power-down command, and asks
 * the backend for its hold when that count leaves 0. ask sends the commands, and noteDefaulted,
 * reached during the send, reports back through the window note's defaultedSaver. release only
 * lowers the count; the hold itself goes in settle or end.
 */
#include "platform/common/screen_saver_question.h"

#include "platform/common/face.h"

namespace screen_saver_question {

namespace {

int refusingWindows = 0;
bool refusalHeld = false;

// True when the procedure passed the command on to the default handling (or the window went).
bool procedureAllows(HWND window, WPARAM command, LPARAM lParam) {
    face::WindowNote* note = face::windowNote(window);
    note->defaultedSaver = false;
    face::backend().sendMessage(window, WM_SYSCOMMAND, command, lParam);
    // Looked up again because the procedure may have destroyed the window during the send, which
    // leaves the old pointer unusable.
    note = face::windowNote(window);
    return note == nullptr || note->defaultedSaver;
}

}  // namespace

void ask(HWND window) {
    const face::WindowNote* note = face::windowNote(window);
    if (note == nullptr || note->refusesSaver) {
        return;
    }
    const bool saverAllowed = procedureAllows(window, SC_SCREENSAVE, 0);
    const bool powerDownAllowed = face::windowNote(window) != nullptr && procedureAllows(window, SC_MONITORPOWER, 2);
    face::WindowNote* asked = face::windowNote(window);
    if (asked == nullptr || (saverAllowed && powerDownAllowed)) {
        return;
    }
    asked->refusesSaver = true;
    // After a release the count can be 0 with the hold still on; the next refusing window then
    // takes it over without a second backend call.
    if (refusingWindows++ == 0 && !refusalHeld) {
        refusalHeld = true;
        face::backend().holdScreenAwake(true);
    }
}

void noteDefaulted(HWND window, WPARAM command) {
    face::WindowNote* note = face::windowNote(window);
    if (note != nullptr && (command == SC_SCREENSAVE || command == SC_MONITORPOWER)) {
        note->defaultedSaver = true;
    }
}

void release(HWND window) {
    face::WindowNote* note = face::windowNote(window);
    if (note != nullptr && note->refusesSaver) {
        note->refusesSaver = false;
        --refusingWindows;
    }
}

void settle() {
    if (refusalHeld && refusingWindows == 0) {
        end();
    }
}

void end() {
    if (!refusalHeld) {
        return;
    }
    refusalHeld = false;
    face::backend().holdScreenAwake(false);
}

void reset() {
    refusingWindows = 0;
    refusalHeld = false;
}

}  // namespace screen_saver_question
