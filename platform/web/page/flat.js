// The GL subset's drawing through a 2D canvas, where the browser gives no WebGL context: the same
// frame records as present.js keeps, drawn with putImageData and a drawImage at the zoom without
// smoothing, so that the canvas holds the same pixels. Every fragment of a transfer lies at depth 0
// (the never-set raster position); the depth buffer is the cleared depth except where a transfer
// that passed its test was drawn since the last depth clear, always from the lower-left corner.
var tarniveFlat = (function () {
  var depthBits = 16777215;  // a 24-bit depth buffer, as WebGL's default one

  // Whether a fragment at depth 0 passes against a stored depth, by the depth function.
  function passes(func, stored) {
    switch (func) {
      case 0x0200: return false;          // GL_NEVER
      case 0x0201: return 0 < stored;     // GL_LESS
      case 0x0202: return stored === 0;   // GL_EQUAL
      case 0x0203: return true;           // GL_LEQUAL
      case 0x0204: return false;          // GL_GREATER
      case 0x0205: return stored !== 0;   // GL_NOTEQUAL
      case 0x0206: return stored === 0;   // GL_GEQUAL
      default: return true;               // GL_ALWAYS
    }
  }

  function colourByte(value) { return Math.round(Math.min(1, Math.max(0, value)) * 255); }

  // The last clear colour's fill style, kept by its packed bytes: a run clears to one colour, so
  // the style string is built once, not every frame.
  var styleColour = -1;
  var style = '';

  function fillStyle(colour) {
    var packed = colourByte(colour[0]) * 65536 + colourByte(colour[1]) * 256 + colourByte(colour[2]);
    if (packed !== styleColour) {
      styleColour = packed;
      style = 'rgb(' + (packed >> 16) + ',' + ((packed >> 8) & 255) + ',' + (packed & 255) + ')';
    }
    return style;
  }

  // The transferred pixels, rows bottom first and padded to rowBytes, as an image of their own
  // size, rows top first; taken now, as a texture upload would take them. The image is opaque
  // (alpha: false), so that its drawing replaces the pixels under it without blending them.
  function takePixels(context, pixels, width, height, rowBytes) {
    var index = context.doubleBuffered ? context.drawCount++ : 0;
    if (index === context.images.length) {
      var canvas = document.createElement('canvas');
      context.images.push({ canvas: canvas, g: canvas.getContext('2d', { alpha: false }), data: null });
    }
    var held = context.images[index];
    if (held.data === null || held.data.width !== width || held.data.height !== height) {
      held.canvas.width = width;
      held.canvas.height = height;
      held.data = new ImageData(width, height);
      held.data.data.fill(255);  // every alpha byte, once: the copy below writes only the colours
    }
    var out = held.data.data;
    var heap = HEAPU8;
    for (var row = 0; row < height; ++row) {
      var from = pixels + row * rowBytes;
      var to = (height - 1 - row) * width * 4;
      for (var column = 0; column < width; ++column) {
        out[to] = heap[from];
        out[to + 1] = heap[from + 1];
        out[to + 2] = heap[from + 2];
        from += 3;
        to += 4;
      }
    }
    held.g.putImageData(held.data, 0, 0);
    return held;
  }

  function clear(context, step) {
    var g = context.g;
    if (step.mask & 0x4000) {
      g.fillStyle = fillStyle(step.colour);
      g.fillRect(0, 0, g.canvas.width, g.canvas.height);
    }
    if (step.mask & 0x0100) {
      context.drawnCount = 0;
      context.clearedDepth = Math.round(Math.min(1, Math.max(0, step.depth)) * depthBits);
    }
  }

  function drawImage(g, image, width, height) {
    g.imageSmoothingEnabled = false;
    g.drawImage(image, 0, g.canvas.height - height, width, height);
  }

  // Where the fragments pass only on part of the canvas: drawn whole, then the part that failed
  // given back its pixels from before.
  function drawWhereDrawnBefore(context, image, width, height, passesWhereDrawn) {
    var g = context.g;
    var canvasWidth = g.canvas.width;
    var canvasHeight = g.canvas.height;
    var before = g.getImageData(0, 0, canvasWidth, canvasHeight);
    drawImage(g, image, width, height);
    var after = g.getImageData(0, 0, canvasWidth, canvasHeight);
    for (var y = 0; y < canvasHeight; ++y) {
      for (var x = 0; x < canvasWidth; ++x) {
        var drawnBefore = false;
        for (var index = 0; index < context.drawnCount && !drawnBefore; ++index) {
          var rect = context.drawn[index];
          drawnBefore = x < rect.width && y >= canvasHeight - rect.height;
        }
        if (drawnBefore !== passesWhereDrawn) {
          var at = (y * canvasWidth + x) * 4;
          after.data[at] = before.data[at];
          after.data[at + 1] = before.data[at + 1];
          after.data[at + 2] = before.data[at + 2];
        }
      }
    }
    g.putImageData(after, 0, 0);
  }

  function draw(context, step) {
    var width = step.width * step.zoomX;
    var height = step.height * step.zoomY;
    // A negative zoom draws away from the lower-left corner, off the canvas.
    if (!(width > 0 && height > 0)) {
      return;
    }
    var image = step.texture.canvas;
    if (!step.depthTest) {
      drawImage(context.g, image, width, height);
      return;
    }
    var fresh = passes(step.depthFunc, context.clearedDepth);
    var drawn = context.drawnCount > 0 ? passes(step.depthFunc, 0) : fresh;
    if (fresh && drawn) {
      drawImage(context.g, image, width, height);
    } else if (fresh || drawn) {
      drawWhereDrawnBefore(context, image, width, height, drawn);
    }
    // Depth 0 is written where the fresh part passed; where drawn before it is 0 already.
    if (fresh) {
      if (context.drawnCount === context.drawn.length) {
        context.drawn.push({ width: 0, height: 0 });
      }
      var rect = context.drawn[context.drawnCount++];
      rect.width = width;
      rect.height = height;
    }
  }

  return {
    build: function (g) {
      return {
        flat: true, g: g, images: [], doubleBuffered: false, steps: [tarnivePresent.blankStep()], stepCount: 0,
        drawCount: 0, drawn: [], drawnCount: 0, clearedDepth: depthBits
      };
    },
    takePixels: takePixels,
    run: function (context, step) {
      if (step.clear) {
        clear(context, step);
      } else {
        draw(context, step);
      }
    }
  };
})();
