// Which way the page draws its windows: with WebGL ('gl'), or through a 2D canvas ('pixels',
// flat.js), which gives the same pixels. The address may ask for either (present=gl,
// present=pixels). Otherwise a WebGL that is a software rasterizer, as far as the browser tells,
// draws through the 2D canvas: the texture upload and the zoomed quad cost a software WebGL several
// times the CPU of a 2D canvas's putImageData and drawImage.
var tarnivePresentChoice = (function () {
  var softwareNames = /SwiftShader|llvmpipe|softpipe|Software|Microsoft Basic Render/i;
  var chosen = '';

  // What the browser tells of its renderer and vendor matches a software rasterizer's name. Its
  // own names come first: Firefox gives its renderer there (and may withhold the unmasked ones
  // from pages), Chromium only "WebKit WebGL" and the unmasked names through the extension.
  function namesSoftware(gl) {
    if (softwareNames.test(gl.getParameter(gl.RENDERER) + ' ' + gl.getParameter(gl.VENDOR))) {
      return true;
    }
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    return !!info && softwareNames.test(gl.getParameter(info.UNMASKED_RENDERER_WEBGL) + ' ' +
                                        gl.getParameter(info.UNMASKED_VENDOR_WEBGL));
  }

  // Whether WebGL here is software: a context refused for a major performance caveat (a browser
  // without any WebGL is refused too, and draws through the 2D canvas either way), or one whose
  // names say so. The probe's context is given back at once: a browser keeps only a few alive.
  function softwareWebgl(makeContext) {
    var gl = makeContext({ failIfMajorPerformanceCaveat: true });
    if (!gl) {
      return true;
    }
    var software = namesSoftware(gl);
    var loser = gl.getExtension('WEBGL_lose_context');
    if (loser) {
      loser.loseContext();
    }
    return software;
  }

  // The way for an address's query (search) where makeContext(attributes) gives a WebGL context
  // of a canvas of its own, or null.
  function choose(search, makeContext) {
    var asked = new URLSearchParams(search).get('present');
    if (asked === 'gl' || asked === 'pixels') {
      return asked;
    }
    return softwareWebgl(makeContext) ? 'pixels' : 'gl';
  }

  function probeContext(attributes) {
    return document.createElement('canvas').getContext('webgl', attributes);
  }

  return {
    choose: choose,
    // This page's way, found when its first window is given a context and kept for the page's life.
    way: function () {
      if (chosen === '') {
        chosen = choose(window.location.search, probeContext);
      }
      return chosen;
    }
  };
})();
