// Keys, mouse buttons and the pointer, kept from the page's events: the page is the whole system,
// so events anywhere on it count. Everything is released when the page loses the focus or is
// hidden, so that no key sticks. A touch or pen contact moves the pointer and is no button.
//
// The program asks once a frame whether a key is down, and a click or a tap can begin and end
// between two frames. So each press is also kept until the next question about that key: that
// question answers "down", even if the release came first, and forgets it.
var tarniveInput = (function () {
  var down = new Uint8Array(256);
  var pressedSinceAsked = new Uint8Array(256);
  var pointerSeen = false;
  var pointerX = 0;  // screen pixels, where the page last saw the pointer
  var pointerY = 0;
  var running = true;  // once the demo has ended, the browser's keys and menu are its own again

  var namedKeys = {
    'Escape': 0x1B, 'Enter': 0x0D, ' ': 0x20, 'Tab': 0x09, 'Backspace': 0x08, 'Shift': 0x10,
    'Control': 0x11, 'Alt': 0x12, 'ArrowLeft': 0x25, 'ArrowUp': 0x26, 'ArrowRight': 0x27,
    'ArrowDown': 0x28, 'F1': 0x70, 'F2': 0x71, 'F3': 0x72, 'F4': 0x73, 'F5': 0x74, 'F6': 0x75,
    'F7': 0x76, 'F8': 0x77, 'F9': 0x78, 'F10': 0x79, 'F11': 0x7A, 'F12': 0x7B
  };
  // The program's keys: the browser's own actions for them (F5 reloads, F1 opens help) are off.
  var programKeys = { 0x1B: true, 0x4D: true, 0x70: true, 0x71: true, 0x72: true, 0x73: true, 0x74: true };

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
    down[virtualKey] = event.type === 'keydown' ? 1 : 0;
    // A key's repeats are no new presses: a held key reads as before.
    if (event.type === 'keydown' && !event.repeat) {
      pressedSinceAsked[virtualKey] = 1;
    }
    if (running && programKeys[virtualKey]) {
      event.preventDefault();
    }
  }

  function setButton(virtualKey, held) {
    if (held && !down[virtualKey]) {
      pressedSinceAsked[virtualKey] = 1;
    }
    down[virtualKey] = held ? 1 : 0;
  }

  function onPointer(event) {
    // The touch keys beside the stage are keys, not places on the screen.
    if (event.target && event.target.closest && event.target.closest('#keys')) {
      return;
    }
    pointerSeen = true;
    // Through the stage's scale: the screen pixel under the pointer.
    pointerX = tarniveStage.screenX(event.clientX);
    pointerY = tarniveStage.screenY(event.clientY);
    if (event.pointerType === 'mouse') {
      // The held buttons as a whole: a second button pressed while one is held comes as a move.
      setButton(0x01, event.buttons & 1);
      setButton(0x02, event.buttons & 2);
      setButton(0x04, event.buttons & 4);
    }
  }

  function releaseAll() {
    down.fill(0);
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
  window.addEventListener('blur', releaseAll);
  window.addEventListener('pagehide', releaseAll);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState !== 'visible') {
      releaseAll();
    }
  });

  return {
    keyDown: function (virtualKey) {
      var answer = down[virtualKey] || pressedSinceAsked[virtualKey];
      pressedSinceAsked[virtualKey] = 0;
      return answer;
    },
    // Before the first pointer event the pointer stands at the viewport's centre.
    pointerX: function () { return pointerSeen ? pointerX : Math.floor(tarniveStage.viewportWidth() / 2); },
    pointerY: function () { return pointerSeen ? pointerY : Math.floor(tarniveStage.viewportHeight() / 2); },
    showCursor: function (visible) { document.documentElement.style.cursor = visible ? '' : 'none'; },
    stop: function () {
      running = false;
      releaseAll();
      pressedSinceAsked.fill(0);
    }
  };
})();
