// The functions the backend imports from the page (declared in platform/web/page.h). Pointers are
// read through the module's current memory views. The two that wait, the frame and the message
// box, suspend the program with Asyncify until the page calls back.
mergeInto(LibraryManager.library, {
  tarnive_viewport_width: function () { return tarniveStage.viewportWidth(); },
  tarnive_viewport_height: function () { return tarniveStage.viewportHeight(); },

  tarnive_canvas_create: function (number, x, y, width, height) { tarniveStage.create(number, x, y, width, height); },
  tarnive_canvas_show: function (number, visible) { tarniveStage.show(number, visible); },
  tarnive_canvas_place: function (number, x, y, width, height) { tarniveStage.place(number, x, y, width, height); },
  tarnive_canvas_destroy: function (number) { tarniveStage.destroy(number); },

  tarnive_take_input: function (reports, capacity) { return tarniveInput.take(reports, capacity); },
  tarnive_demo_size: function () {
    var bytes = tarniveDemo.bytes();
    return bytes ? bytes.length : -1;
  },
  tarnive_demo_copy: function (into) { HEAPU8.set(tarniveDemo.bytes(), into); },
  tarnive_cursor_visible: function (visible) { tarniveInput.showCursor(visible); },

  tarnive_gl_attach: function (number, doubleBuffered) { return tarnivePresent.attach(number, doubleBuffered !== 0); },
  tarnive_gl_present: function (number) { tarnivePresent.present(number); },
  tarnive_gl_clear: function (number, mask, red, green, blue, alpha, depth) {
    tarnivePresent.clear(number, mask, red, green, blue, alpha, depth);
  },
  tarnive_gl_draw_pixels: function (number, pixels, width, height, rowBytes, zoomX, zoomY, depthTest, depthFunc) {
    tarnivePresent.drawPixels(number, pixels, width, height, rowBytes, zoomX, zoomY, depthTest, depthFunc);
  },
  // The loop's one yield: the pass after this one runs in the next animation frame.
  tarnive_wait_for_frame: function () {
    tarniveStage.sayWhetherWindowless();
    return Asyncify.handleSleep(function (wakeUp) {
      window.requestAnimationFrame(function () { wakeUp(0); });
    });
  },

  tarnive_message_box: function (caption, text, type) {
    return Asyncify.handleSleep(function (wakeUp) {
      tarniveDialog.show(UTF8ToString(caption), UTF8ToString(text), type >>> 0, function () { wakeUp(1); });
    });
  },
  tarnive_keep_awake: function (awake) { tarniveWakeLock.keepAwake(awake !== 0); },

  tarnive_page_notice: function (text) { tarniveStage.notice(UTF8ToString(text), false); },
  tarnive_page_ended: function (result) {
    tarniveStage.destroyAll();
    tarniveStage.sayWhetherWindowless(true);
    tarniveInput.showCursor(true);
    tarniveInput.stop();
    tarniveTouchKeys.stop();
    tarniveWakeLock.keepAwake(false);
    tarniveStage.notice('The demo has ended. Reload the page, or press Start again, to run it once more.', true);
  }
});
