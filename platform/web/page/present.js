// The GL subset's drawing on a canvas with WebGL: the clear, and a pixel transfer as one texture of
// the transferred pixels (NEAREST, so that each becomes a block of zoom × zoom canvas pixels)
// on a quad from the canvas's lower-left corner at depth 0, the never-set raster position.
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
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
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
    return { gl: gl, textureWidth: 0, textureHeight: 0, quad: new Float32Array(16) };
  }

  return {
    attach: function (number) {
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
      contexts[number] = context;
      return 1;
    },
    clear: function (number, mask, red, green, blue, alpha, depth) {
      var context = contexts[number];
      if (!context) {
        return;
      }
      var gl = context.gl;
      gl.clearColor(red, green, blue, alpha);
      gl.clearDepth(depth);
      gl.clear(mask);
    },
    drawPixels: function (number, pixels, width, height, rowBytes, zoomX, zoomY, depthTest, depthFunc) {
      var context = contexts[number];
      if (!context) {
        return;
      }
      var gl = context.gl;
      // A fresh view each time: the module's memory may have grown since the last call.
      var bytes = HEAPU8.subarray(pixels, pixels + rowBytes * (height - 1) + width * 3);
      if (context.textureWidth !== width || context.textureHeight !== height) {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, width, height, 0, gl.RGB, gl.UNSIGNED_BYTE, bytes);
        context.textureWidth = width;
        context.textureHeight = height;
      } else {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, gl.RGB, gl.UNSIGNED_BYTE, bytes);
      }
      var canvasWidth = gl.drawingBufferWidth;
      var canvasHeight = gl.drawingBufferHeight;
      gl.viewport(0, 0, canvasWidth, canvasHeight);
      var right = -1 + 2 * (width * zoomX) / canvasWidth;
      var top = -1 + 2 * (height * zoomY) / canvasHeight;
      // Two triangles as a strip: x, y in clip space, then the texture coordinate.
      context.quad.set([-1, -1, 0, 0, right, -1, 1, 0, -1, top, 0, 1, right, top, 1, 1]);
      gl.bufferSubData(gl.ARRAY_BUFFER, 0, context.quad);
      if (depthTest) {
        gl.enable(gl.DEPTH_TEST);
        gl.depthFunc(depthFunc);
      } else {
        gl.disable(gl.DEPTH_TEST);
      }
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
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
