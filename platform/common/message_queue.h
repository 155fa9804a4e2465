// The thread's queue of posted messages, for the backends that keep no system queue of their own
// (the simulated desktop, the page): posted messages in order, then the quit message once no other
// is waiting. A fixed ring, so that posting takes no memory during a run.
#pragma once

#include "platform/win32.h"

namespace message_queue {

bool post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message; false when the queue is full, as on the original platform.
void postQuit(int exitCode);
bool take(LPMSG message, HWND window, UINT filterMin, UINT filterMax, bool remove);
// The first message for the window (any, when null) within the range (any, when both are 0); the
// quit message only when no range is asked. Removed from the queue when asked.

void reset();
// Empties the queue and forgets a posted quit, as at process start (for runs repeated in one process).

}  // namespace message_queue
