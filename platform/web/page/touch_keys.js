// Keys for a touch screen: buttons beside the stage for Escape, F1 to F5 and M, shown where the
// pointer is coarse or once the page sees a touch. A button held is that key held: it sends the
// page's own key events, so the program sees it exactly as a key; a tap shorter than a frame counts
// as the page's input counts any quick press.
var tarniveTouchKeys = (function () {
  var keyOf = { ESC: 'Escape', F1: 'F1', F2: 'F2', F3: 'F3', F4: 'F4', F5: 'F5', M: 'm' };
  var shown = false;
  var stopped = false;

  function keys() { return document.getElementById('keys'); }

  function send(button, type) {
    var key = keyOf[button.dataset.key];
    window.dispatchEvent(new KeyboardEvent(type, { key: key, code: key === 'm' ? 'KeyM' : key, bubbles: true }));
  }

  // The strip below the stage in portrait, beside it in landscape.
  function arrange() {
    var landscape = document.documentElement.clientWidth > document.documentElement.clientHeight;
    document.body.classList.toggle('keys-beside', landscape);
    tarniveStage.layout();
  }

  function show() {
    if (shown || stopped) {
      return;
    }
    shown = true;
    keys().hidden = false;
    arrange();
  }

  function press(event) {
    var button = event.currentTarget;
    event.preventDefault();
    if (button.dataset.held === '1') {
      return;
    }
    if (button.setPointerCapture) {
      button.setPointerCapture(event.pointerId);
    }
    button.dataset.held = '1';
    send(button, 'keydown');
  }

  function release(event) {
    var button = event.currentTarget;
    if (button.dataset.held !== '1') {
      return;
    }
    button.dataset.held = '';
    send(button, 'keyup');
  }

  function setUp() {
    var buttons = keys().querySelectorAll('button[data-key]');
    for (var index = 0; index < buttons.length; ++index) {
      var button = buttons[index];
      button.addEventListener('pointerdown', press);
      button.addEventListener('pointerup', release);
      button.addEventListener('pointercancel', release);
      button.addEventListener('lostpointercapture', release);
      button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    }
    if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) {
      show();
    }
    window.addEventListener('pointerdown', function (event) {
      if (event.pointerType === 'touch') {
        show();
      }
    }, true);
    window.addEventListener('resize', function () {
      if (shown) {
        arrange();
      }
    });
  }

  setUp();

  return {
    shown: function () { return shown; },
    // Once the run has ended there is nothing for the keys to do.
    stop: function () {
      stopped = true;
      keys().hidden = true;
      tarniveStage.layout();
    }
  };
})();
