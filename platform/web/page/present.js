// The GL subset's drawing on a canvas with WebGL: the clear, and a pixel transfer as one texture of
// the transferred pixels (NEAREST, so that each becomes a block of zoom × zoom canvas pixels)
// on a quad from the canvas's lower-left corner at depth 0, the never-set raster position.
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
    return { gl: gl, textures: [], quad: new Float32Array(16), doubleBuffered: false, frame: [] };
  }

  function nearestTexture(gl) {
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return { texture: texture, width: 0, height: 0 };
  }

  // The transferred pixels, copied now into the frame's next texture (one for each transfer).
  function takePixels(context, pixels, width, height, rowBytes) {
    var gl = context.gl;
    var index = context.doubleBuffered ? context.frame.filter(function (step) { return step.draw; }).length : 0;
    if (index === context.textures.length) {
      context.textures.push(nearestTexture(gl));
    }
    var held = context.textures[index];
    gl.bindTexture(gl.TEXTURE_2D, held.texture);
    // A fresh view each time: the module's memory may have grown since the last call.
    var bytes = HEAPU8.subarray(pixels, pixels + rowBytes * (height - 1) + width * 3);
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
    // Two triangles as a strip: x, y in clip space, then the texture coordinate.
    context.quad.set([-1, -1, 0, 0, right, -1, 1, 0, -1, top, 0, 1, right, top, 1, 1]);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, context.quad);
    if (step.depthTest) {
      gl.enable(gl.DEPTH_TEST);
      gl.depthFunc(step.depthFunc);
    } else {
      gl.disable(gl.DEPTH_TEST);
    }
    gl.bindTexture(gl.TEXTURE_2D, step.texture);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  function perform(context, step) {
    if (context.doubleBuffered) {
      context.frame.push(step);
    } else {
      run(context, step);
    }
  }

  return {
    attach: function (number, doubleBuffered) {
      if (contexts[number]) {
        return 1;
      }
      var canvas = tarniveStage.canvas(number);
      var gl = canvas && canvas.getContext('webgl', {
        alpha: false, depth: true, stencil: false, antialias: false, premultipliedAlpha: false,
        preserveDrawingBuffer: false
      });
      var context = gl && build(gl);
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
        context.frame.length = 0;
      }
      perform(context, { clear: true, mask: mask, colour: [red, green, blue, alpha], depth: depth });
    },
    drawPixels: function (number, pixels, width, height, rowBytes, zoomX, zoomY, depthTest, depthFunc) {
      var context = contexts[number];
      if (!context) {
        return;
      }
      perform(context, {
        draw: true, texture: takePixels(context, pixels, width, height, rowBytes), width: width, height: height,
        zoomX: zoomX, zoomY: zoomY, depthTest: depthTest, depthFunc: depthFunc
      });
    },
    // The swap: the frame drawn on the canvas, which the page shows once the program yields.
    present: function (number) {
      var context = contexts[number];
      if (!context) {
        return;
      }
      context.frame.forEach(function (step) { run(context, step); });
      context.frame.length = 0;
    },
    // Gives the canvas's WebGL context back at once: a browser keeps only a few alive.
    release: function (number) {
      var context = contexts[number];
      if (!context) {
        return;
      }
      delete contexts[number];
      var loser = context.gl.getExtension('WEBGL_lose_context');
      if (loser) {
        loser.loseContext();
      }
    }
  };
})();
