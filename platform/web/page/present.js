// The GL subset's drawing on a canvas with WebGL: the clear, and a pixel transfer as one texture of
// the transferred pixels (NEAREST, so that each becomes a block of zoom × zoom canvas pixels)
// on a quad from the canvas's lower-left corner at depth 0, the never-set raster position.
// Where WebGL is software or the address asks for it (present_choice.js), or where the browser
// gives no WebGL context, the same drawing goes through a 2D canvas: the pixels put into an image
// of their own size, then drawn at the zoom without smoothing (flat.js).
// A double-buffered window keeps the frame's clears and transfers (their pixels taken at once)
// and draws them on the canvas at the swap: an extra copy of a back buffer would cost a zoom-5
// frame its animation frame on software WebGL. A single-buffered window draws as it goes.
var tarnivePresent = (function () {
  var contexts = {};
  var vertexSource =
    'attribute vec4 corner;\n' +
    'varying highp vec2 place;\n' +
    'void main() { place = corner.zw; gl_Position = vec4(corner.xy, -1.0, 1.0); }\n';
  // High precision: a zoomed texture coordinate needs more than mediump's 10 bits to hit its texel.
  var fragmentSource =
    'precision highp float;\n' +
    'uniform sampler2D pixels;\n' +
    'varying highp vec2 place;\n' +
    'void main() { gl_FragColor = vec4(texture2D(pixels, place).rgb, 1.0); }\n';

  function compile(gl, type, source) {
    var shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    return shader;
  }

  function build(gl) {
    var program = gl.createProgram();
    gl.attachShader(program, compile(gl, gl.VERTEX_SHADER, vertexSource));
    gl.attachShader(program, compile(gl, gl.FRAGMENT_SHADER, fragmentSource));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      return null;
    }
    var corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, 16 * 4, gl.DYNAMIC_DRAW);
    gl.useProgram(program);
    var corner = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 4, gl.FLOAT, false, 0, 0);
    gl.uniform1i(gl.getUniformLocation(program, 'pixels'), 0);
    // The transferred rows are padded to 4 bytes, as GL's default unpack alignment has them.
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
    // Two triangles as a strip: x, y in clip space, then the texture coordinate; a transfer sets
    // only the right and top edges.
    var quad = new Float32Array([-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1]);
    // The frame's steps are records kept from frame to frame, so that a frame allocates nothing.
    return {
      gl: gl, textures: [], quad: quad, doubleBuffered: false, steps: [blankStep()], stepCount: 0, drawCount: 0
    };
  }

  function blankStep() {
    return {
      clear: false, mask: 0, colour: [0, 0, 0, 0], depth: 0, texture: null, width: 0, height: 0, zoomX: 0,
      zoomY: 0, depthTest: 0, depthFunc: 0
    };
  }

  // The record for the next step: the frame's next one when double-buffered, else the one scratch
  // record, which is drawn at once.
  function nextStep(context) {
    if (!context.doubleBuffered) {
      return context.steps[0];
    }
    if (context.stepCount === context.steps.length) {
      context.steps.push(blankStep());
    }
    return context.steps[context.stepCount++];
  }

  function forgetFrame(context) {
    context.stepCount = 0;
    context.drawCount = 0;
  }

  function nearestTexture(gl) {
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return { texture: texture, width: 0, height: 0, bytes: null };
  }

  // A view of the transferred bytes, made again only when they move or the module's memory grows
  // (grown memory is a new buffer).
  function pixelView(held, pixels, length) {
    var bytes = held.bytes;
    if (bytes === null || bytes.buffer !== HEAPU8.buffer || bytes.byteOffset !== pixels || bytes.length !== length) {
      held.bytes = HEAPU8.subarray(pixels, pixels + length);
    }
    return held.bytes;
  }

  // The transferred pixels, copied now into the frame's next texture (one for each transfer).
  function takePixels(context, pixels, width, height, rowBytes) {
    var gl = context.gl;
    var index = context.doubleBuffered ? context.drawCount++ : 0;
    if (index === context.textures.length) {
      context.textures.push(nearestTexture(gl));
    }
    var held = context.textures[index];
    gl.bindTexture(gl.TEXTURE_2D, held.texture);
    var bytes = pixelView(held, pixels, rowBytes * (height - 1) + width * 3);
    if (held.width !== width || held.height !== height) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, width, height, 0, gl.RGB, gl.UNSIGNED_BYTE, bytes);
      held.width = width;
      held.height = height;
    } else {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, gl.RGB, gl.UNSIGNED_BYTE, bytes);
    }
    return held.texture;
  }

  function run(context, step) {
    if (context.flat) {
      tarniveFlat.run(context, step);
      return;
    }
    var gl = context.gl;
    if (step.clear) {
      gl.clearColor(step.colour[0], step.colour[1], step.colour[2], step.colour[3]);
      gl.clearDepth(step.depth);
      gl.clear(step.mask);
      return;
    }
    var canvasWidth = gl.drawingBufferWidth;
    var canvasHeight = gl.drawingBufferHeight;
    gl.viewport(0, 0, canvasWidth, canvasHeight);
    var right = -1 + 2 * (step.width * step.zoomX) / canvasWidth;
    var top = -1 + 2 * (step.height * step.zoomY) / canvasHeight;
    var quad = context.quad;
    quad[4] = right;
    quad[12] = right;
    quad[9] = top;
    quad[13] = top;
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, quad);
    if (step.depthTest) {
      gl.enable(gl.DEPTH_TEST);
      gl.depthFunc(step.depthFunc);
    } else {
      gl.disable(gl.DEPTH_TEST);
    }
    gl.bindTexture(gl.TEXTURE_2D, step.texture);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  // A canvas's WebGL context with its program, or null where the browser gives none.
  function webglContext(canvas) {
    var gl = canvas.getContext('webgl', {
      alpha: false, depth: true, stencil: false, antialias: false, premultipliedAlpha: false,
      preserveDrawingBuffer: false
    });
    return gl && build(gl);
  }

  function flatContext(canvas) {
    var g = canvas.getContext('2d', { alpha: false });
    return g && tarniveFlat.build(g);
  }

  function perform(context, step) {
    if (!context.doubleBuffered) {
      run(context, step);
    }
  }

  return {
    // The step records a context keeps, for a context of another kind (flat.js).
    blankStep: blankStep,
    drawsWith: function (number) {
      var context = contexts[number];
      return !context ? '' : context.flat ? '2d' : 'webgl';
    },
    attach: function (number, doubleBuffered) {
      if (contexts[number]) {
        return 1;
      }
      var canvas = tarniveStage.canvas(number);
      // The page's way first (present_choice.js); where it gives no context, the other way: a
      // canvas has one kind of context for life, so only a context refused leaves room for the other.
      var context = canvas && (tarnivePresentChoice.way() === 'pixels' ? flatContext(canvas) || webglContext(canvas)
                                                                     : webglContext(canvas) || flatContext(canvas));
      if (!context) {
        return 0;
      }
      context.doubleBuffered = doubleBuffered;
      contexts[number] = context;
      return 1;
    },
    clear: function (number, mask, red, green, blue, alpha, depth) {
      var context = contexts[number];
      if (!context) {
        return;
      }
      var colourAndDepth = 0x4000 | 0x0100;
      // A clear of both buffers leaves nothing of what was drawn before it in the frame.
      if ((mask & colourAndDepth) === colourAndDepth) {
        forgetFrame(context);
      }
      var step = nextStep(context);
      step.clear = true;
      step.mask = mask;
      step.colour[0] = red;
      step.colour[1] = green;
      step.colour[2] = blue;
      step.colour[3] = alpha;
      step.depth = depth;
      perform(context, step);
    },
    drawPixels: function (number, pixels, width, height, rowBytes, zoomX, zoomY, depthTest, depthFunc) {
      var context = contexts[number];
      if (!context) {
        return;
      }
      var texture = context.flat ? tarniveFlat.takePixels(context, pixels, width, height, rowBytes)
                                 : takePixels(context, pixels, width, height, rowBytes);
      var step = nextStep(context);
      step.clear = false;
      step.texture = texture;
      step.width = width;
      step.height = height;
      step.zoomX = zoomX;
      step.zoomY = zoomY;
      step.depthTest = depthTest;
      step.depthFunc = depthFunc;
      perform(context, step);
    },
    // The swap: the frame drawn on the canvas, which the page shows once the program yields.
    present: function (number) {
      var context = contexts[number];
      if (!context) {
        return;
      }
      for (var index = 0; index < context.stepCount; ++index) {
        run(context, context.steps[index]);
      }
      forgetFrame(context);
    },
    // Gives the canvas's WebGL context back at once: a browser keeps only a few alive.
    release: function (number) {
      var context = contexts[number];
      if (!context) {
        return;
      }
      delete contexts[number];
      if (context.flat) {
        return;
      }
      var loser = context.gl.getExtension('WEBGL_lose_context');
      if (loser) {
        loser.loseContext();
      }
    }
  };
})();
