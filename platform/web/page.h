// The page's side of the backend, written in the page's own script (page/library.js): the viewport,
// the canvases, input, WebGL presentation, dialogs, the wake lock. Numbers are window handles.
#pragma once

extern "C" {

int tarnive_viewport_width();
int tarnive_viewport_height();

void tarnive_canvas_create(int window, int x, int y, int width, int height);
void tarnive_canvas_show(int window, int visible);
void tarnive_canvas_place(int window, int x, int y, int width, int height);
void tarnive_canvas_destroy(int window);

// What the page reports of the input, in the order it happened: three numbers each, the kind and
// then its values (page/input.js numbers them alike).
enum {
    tarnive_input_key_down = 1,     // a key went down (virtual key)
    tarnive_input_key_repeat = 2,   // a held key's repeat (virtual key): no new press
    tarnive_input_key_up = 3,       // a key went up (virtual key)
    tarnive_input_buttons = 4,      // the mouse buttons held now (1 left, 2 right, 4 middle)
    tarnive_input_pointer = 5,      // the pointer moved (x, y in screen pixels)
    tarnive_input_release_all = 6,  // the page lost the focus or was hidden: nothing is held
};
int tarnive_take_input(int* reports, int capacity);
// Moves up to capacity of the reports queued since the last call into reports; their number.
int tarnive_demo_size();
// The length of the demo the page was given to play (page/demo.js), or -1 for none.
void tarnive_demo_copy(unsigned char* into);
// Copies that demo's bytes to into, which has room for them.
void tarnive_cursor_visible(int visible);

int tarnive_gl_attach(int window, int doubleBuffered);
// A WebGL context for the canvas (made once per canvas), with a back buffer when double-buffered;
// 0 when the browser gives none.
void tarnive_gl_clear(int window, unsigned mask, float red, float green, float blue, float alpha, double depth);
void tarnive_gl_draw_pixels(int window, const unsigned char* pixels, int width, int height, int rowBytes,
                            float zoomX, float zoomY, int depthTest, unsigned depthFunc);
void tarnive_gl_present(int window);
// The back buffer copied to the canvas, which the page shows once the program yields.
void tarnive_wait_for_frame();
// Returns at the next animation frame: the program's yield to the page.

int tarnive_message_box(const char* caption, const char* text, unsigned type);
// A modal dialog; returns when it is dismissed.
void tarnive_keep_awake(int awake);

void tarnive_page_notice(const char* text);
// Says on the page, in place of the demo, why it does not run.
void tarnive_page_ended(int result);
// Takes away every canvas left and says that the demo has ended.
}
