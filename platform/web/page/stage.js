// The stage that covers the viewport, and the windows on it: one canvas each, absolutely placed,
// 320·s × 240·s CSS pixels with a backing store of the same size, kept crisp when a display
// has more device pixels than CSS pixels.
var tarniveStage = (function () {
  var canvases = {};

  function stage() { return document.getElementById('stage'); }

  function place(canvas, x, y, width, height) {
    canvas.style.left = x + 'px';
    canvas.style.top = y + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    // A new size clears the canvas: set it only when it changes.
    if (canvas.width !== width) { canvas.width = width; }
    if (canvas.height !== height) { canvas.height = height; }
  }

  return {
    viewportWidth: function () { return document.documentElement.clientWidth; },
    viewportHeight: function () { return document.documentElement.clientHeight; },
    canvas: function (number) { return canvases[number] || null; },
    create: function (number, x, y, width, height) {
      var canvas = document.createElement('canvas');
      canvas.dataset.window = String(number);
      canvas.style.visibility = 'hidden';
      place(canvas, x, y, width, height);
      canvases[number] = canvas;
      stage().appendChild(canvas);
    },
    show: function (number, visible) {
      canvases[number].style.visibility = visible ? 'visible' : 'hidden';
    },
    place: function (number, x, y, width, height) {
      place(canvases[number], x, y, width, height);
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
    notice: function (text, restartable) {
      document.getElementById('notice-text').textContent = text;
      var restart = document.getElementById('notice-restart');
      restart.hidden = !restartable;
      restart.onclick = function () { window.location.reload(); };
      document.getElementById('notice').hidden = false;
    }
  };
})();
