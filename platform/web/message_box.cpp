// MessageBoxA: a modal dialog on the page with the caption, the text and an OK button; the
// program waits until OK or Enter dismisses it. The page also writes "CAPTION: TEXT" to the console.
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

int web::messageBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    return tarnive_message_box(caption != nullptr ? caption : "Error", text != nullptr ? text : "", type);
}
