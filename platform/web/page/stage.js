// The screen and the windows on it. The screen is the viewport's size when the page starts, never
// smaller than the start window (960x720); the stage that holds it is scaled down with CSS, never
// up, and centred, so that the whole screen stays in view through every resize and rotation. Each
// window is one canvas, absolutely placed on the stage in screen pixels, 320·s × 240·s with a
// backing store of the same size.
var tarniveStage = (function () {
  var canvases = {};
  var smallestWidth = 960;
  var smallestHeight = 720;
  var screenWidth = 0;
  var screenHeight = 0;
  // Where the stage stands in the viewport now, and its scale.
  var left = 0;
  var top = 0;
  var scale = 1;
  // A device pixel ratio of 1.25 at full size gives a frame pixel 3.75 device pixels: 3 keeps 80 %.
  var crispShare = 0.75;
  // The line that says the demo runs without a window, once found.
  var headless = null;
  // The zoom and device pixel ratio the stage was last laid out for. The viewport and the touch
  // keys lay it out again themselves when they change, so a window made or moved needs a new
  // layout only when one of these two did; that spares the forced re-measure on every move.
  var laidZoom = 0;
  var laidRatio = 0;

  function stage() { return document.getElementById('stage'); }

  function readScreen() {
    if (screenWidth === 0) {
      screenWidth = Math.max(smallestWidth, document.documentElement.clientWidth);
      screenHeight = Math.max(smallestHeight, document.documentElement.clientHeight);
    }
  }

  // The viewport's part left to the stage: all of it, less the touch keys' strip when shown.
  function area() {
    var width = document.documentElement.clientWidth;
    var height = document.documentElement.clientHeight;
    var keys = document.getElementById('keys');
    if (keys && !keys.hidden) {
      var box = keys.getBoundingClientRect();
      if (document.body.classList.contains('keys-beside')) {
        width = Math.max(1, width - box.width);
      } else {
        height = Math.max(1, height - box.height);
      }
    }
    return { width: width, height: height };
  }

  // The zoom of the first window: the number of screen pixels per frame pixel.
  function zoom() {
    for (var number in canvases) {
      return Math.max(1, Math.round(canvases[number].width / 320));
    }
    return 3;
  }

  // The scale that fits the screen into the area; below it, the largest one that gives each frame
  // pixel a whole number of device pixels, so that a fractional device pixel ratio stays crisp,
  // where that keeps at least crispShare of the fitted size. The stage's corner also falls on a
  // device pixel.
  function layout() {
    readScreen();
    var room = area();
    var fit = Math.min(1, room.width / screenWidth, room.height / screenHeight);
    var ratio = window.devicePixelRatio || 1;
    var frameDevicePixels = fit * ratio * zoom();
    var whole = Math.floor(frameDevicePixels + 1e-9);
    scale = whole >= 1 && whole >= frameDevicePixels * crispShare ? whole / (ratio * zoom()) : fit;
    left = Math.round((room.width - screenWidth * scale) / 2 * ratio) / ratio;
    top = Math.round((room.height - screenHeight * scale) / 2 * ratio) / ratio;
    laidZoom = zoom();
    laidRatio = ratio;
    var element = stage();
    element.style.width = screenWidth + 'px';
    element.style.height = screenHeight + 'px';
    element.style.transform = 'translate(' + left + 'px, ' + top + 'px) scale(' + scale + ')';
  }

  function place(canvas, x, y, width, height) {
    canvas.style.left = x + 'px';
    canvas.style.top = y + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    // A new size clears the canvas: set it only when it changes.
    if (canvas.width !== width) { canvas.width = width; }
    if (canvas.height !== height) { canvas.height = height; }
  }

  function refit() {
    if (zoom() !== laidZoom || (window.devicePixelRatio || 1) !== laidRatio) {
      layout();
    }
  }

  function toScreen(value, offset, size) {
    var pixel = Math.floor((value - offset) / scale + 1e-6);
    return Math.min(size - 1, Math.max(0, pixel));
  }

  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);

  return {
    viewportWidth: function () { readScreen(); return screenWidth; },
    viewportHeight: function () { readScreen(); return screenHeight; },
    layout: layout,
    // A place in the viewport, in CSS pixels, as a screen pixel; the screen's edge past its sides.
    screenX: function (clientX) { return toScreen(clientX, left, screenWidth); },
    screenY: function (clientY) { return toScreen(clientY, top, screenHeight); },
    scale: function () { return scale; },
    canvas: function (number) { return canvases[number] || null; },
    create: function (number, x, y, width, height) {
      var canvas = document.createElement('canvas');
      canvas.dataset.window = String(number);
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', 'The demo: a wire-frame cube turning among clouds of stars');
      canvas.style.visibility = 'hidden';
      place(canvas, x, y, width, height);
      canvases[number] = canvas;
      stage().appendChild(canvas);
      refit();
    },
    show: function (number, visible) {
      canvases[number].style.visibility = visible ? 'visible' : 'hidden';
      tarniveStage.loaded();
    },
    place: function (number, x, y, width, height) {
      place(canvases[number], x, y, width, height);
      refit();
    },
    destroy: function (number) {
      tarnivePresent.release(number);
      canvases[number].remove();
      delete canvases[number];
    },
    destroyAll: function () {
      Object.keys(canvases).forEach(function (number) { tarniveStage.destroy(number); });
      stage().textContent = '';
    },
    // A frame with no window shown: the program runs on without one, so the page says how it ends.
    // It runs every frame, so it allocates nothing: the line is looked up once, the windows walked
    // in place.
    sayWhetherWindowless: function (ended) {
      var windowless = !ended;
      for (var number in canvases) {
        if (canvases[number].style.visibility === 'visible') {
          windowless = false;
          break;
        }
      }
      var line = headless || (headless = document.getElementById('headless'));
      if (windowless === line.hidden) {
        line.textContent = 'The demo runs on without a window, since none could be made. Escape or a mouse ' +
                           'button ends it (or the ESC key, on a touch screen).';
        line.hidden = !windowless;
        if (windowless) {
          tarniveStage.loaded();
        }
      }
    },
    // The loading line goes once the program shows something.
    loaded: function () { document.getElementById('loading').hidden = true; },
    notice: function (text, restartable) {
      tarniveStage.loaded();
      document.getElementById('notice-text').textContent = text;
      var restart = document.getElementById('notice-restart');
      restart.hidden = !restartable;
      restart.onclick = function () { window.location.reload(); };
      document.getElementById('notice').hidden = false;
      if (restartable) {
        restart.focus();
      }
    }
  };
})();
