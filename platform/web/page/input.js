// Keys, mouse buttons and the pointer, as the page's events report them: the page is the whole
// system, so events anywhere on it count. Each report is queued, in order, for the program, which
// takes the queue each time it looks at its input (platform/web/input.cpp keeps what is held, and
// the presses until they are asked about). When the page loses the focus or is hidden, a release
// of everything is queued, so that no key sticks. A touch or pen contact moves the pointer and is
// no button.
var tarniveInput = (function () {
  // The kinds of report, numbered as platform/web/page.h numbers them; three numbers each.
  var keyDown = 1;
  var keyRepeat = 2;
  var keyUp = 3;
  var buttons = 4;
  var pointer = 5;
  var releaseAll = 6;
  var queue = [];
  var running = true;  // once the demo has ended, the browser's keys and menu are its own again

  var namedKeys = {
    'Escape': 0x1B, 'Enter': 0x0D, ' ': 0x20, 'Tab': 0x09, 'Backspace': 0x08, 'Shift': 0x10,
    'Control': 0x11, 'Alt': 0x12, 'ArrowLeft': 0x25, 'ArrowUp': 0x26, 'ArrowRight': 0x27,
    'ArrowDown': 0x28, 'F1': 0x70, 'F2': 0x71, 'F3': 0x72, 'F4': 0x73, 'F5': 0x74, 'F6': 0x75,
    'F7': 0x76, 'F8': 0x77, 'F9': 0x78, 'F10': 0x79, 'F11': 0x7A, 'F12': 0x7B
  };
  // The program's keys: the browser's own actions for them (F5 reloads, F1 opens help) are off.
  var programKeys = { 0x1B: true, 0x4D: true, 0x70: true, 0x71: true, 0x72: true, 0x73: true, 0x74: true };

  function report(kind, first, second) {
    if (!running) {
      return;
    }
    // Only the latest place of a run of moves matters: a move after a move replaces it, so that
    // the queue stays short while the program waits in a message box.
    var last = queue.length - 3;
    if (kind === pointer && last >= 0 && queue[last] === pointer) {
      queue[last + 1] = first;
      queue[last + 2] = second;
      return;
    }
    queue.push(kind, first, second);
  }

  // Letters and digits by what the layout gives, as the platform's key codes are; by the key's
  // place only when the layout gives no Latin character (another script, a dead key).
  function virtualKeyOf(event) {
    if (Object.prototype.hasOwnProperty.call(namedKeys, event.key)) {
      return namedKeys[event.key];
    }
    var character = event.key.length === 1 ? event.key.toUpperCase().charCodeAt(0) : 0;
    if (character >= 0x20 && character <= 0x7E) {
      var letterOrDigit = (character >= 0x30 && character <= 0x39) || (character >= 0x41 && character <= 0x5A);
      return letterOrDigit ? character : 0;
    }
    var place = /^Key([A-Z])$/.exec(event.code) || /^Digit([0-9])$/.exec(event.code);
    return place ? place[1].charCodeAt(0) : 0;
  }

  function onKey(event) {
    var virtualKey = virtualKeyOf(event);
    if (virtualKey === 0) {
      return;
    }
    // A key's repeats are no new presses: a held key reads as before.
    report(event.type === 'keyup' ? keyUp : event.repeat ? keyRepeat : keyDown, virtualKey, 0);
    if (running && programKeys[virtualKey]) {
      event.preventDefault();
    }
  }

  function onPointer(event) {
    // The touch keys beside the stage are keys, not places on the screen.
    if (event.target && event.target.closest && event.target.closest('#keys')) {
      return;
    }
    // Through the stage's scale: the screen pixel under the pointer.
    report(pointer, tarniveStage.screenX(event.clientX), tarniveStage.screenY(event.clientY));
    if (event.pointerType === 'mouse') {
      // The held buttons as a whole: a second button pressed while one is held comes as a move.
      report(buttons, event.buttons & 7, 0);
    }
  }

  function letGoOfAll() {
    report(releaseAll, 0, 0);
  }

  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);
  window.addEventListener('pointermove', onPointer, true);
  window.addEventListener('pointerdown', onPointer, true);
  window.addEventListener('pointerup', onPointer, true);
  window.addEventListener('pointercancel', onPointer, true);
  window.addEventListener('contextmenu', function (event) {
    if (running) {
      event.preventDefault();
    }
  }, true);
  window.addEventListener('blur', letGoOfAll);
  window.addEventListener('pagehide', letGoOfAll);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState !== 'visible') {
      letGoOfAll();
    }
  });

  return {
    // Moves up to capacity reports, oldest first, into the program's memory at the address given
    // (three 32-bit numbers each); their number.
    take: function (address, capacity) {
      var count = Math.min(capacity, queue.length / 3);
      for (var index = 0; index < count * 3; ++index) {
        HEAP32[(address >> 2) + index] = queue[index];
      }
      queue.splice(0, count * 3);
      return count;
    },
    showCursor: function (visible) { document.documentElement.style.cursor = visible ? '' : 'none'; },
    stop: function () {
      running = false;
      queue.length = 0;
    }
  };
})();
