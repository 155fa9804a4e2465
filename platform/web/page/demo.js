// Demos played on the page, frame for frame as `tarnive --play` plays them: the program is given
// --play /demo and takes the demo's bytes from here when it starts (no file system: the page's
// program needs none, and carrying one would double its download).
// A demo comes from the page address (play=URL: a demo beside the page, or any address the page
// may fetch), or from a file chosen with the notice's file button or dropped on the page. A file
// chosen during or after a run is handed to the page's next load through the session's storage,
// since a program runs once per page load: the page reloads and plays it, and plays it again at
// each reload (Start again); any other way to the page forgets it.
var tarniveDemo = (function () {
  var path = '/demo';
  var handedKey = 'tarnive-demo';
  var handed = takeHanded();
  var address = new URLSearchParams(window.location.search).get('play');
  var bytes = handed;  // the demo's, once the page has them

  // The bytes of the file handed over to this reload, or null.
  function takeHanded() {
    try {
      var navigation = window.performance.getEntriesByType('navigation')[0];
      if (!navigation || navigation.type !== 'reload') {
        window.sessionStorage.removeItem(handedKey);
        return null;
      }
      var stored = window.sessionStorage.getItem(handedKey);
      if (stored === null) {
        return null;
      }
      var text = window.atob(stored);
      var bytes = new Uint8Array(text.length);
      for (var index = 0; index < text.length; ++index) {
        bytes[index] = text.charCodeAt(index);
      }
      return bytes;
    } catch (error) {
      return null;
    }
  }

  function handOver(file) {
    file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      var text = '';
      for (var at = 0; at < bytes.length; at += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
      }
      window.sessionStorage.setItem(handedKey, window.btoa(text));
      window.location.reload();
    }).catch(function (error) {
      tarniveStage.notice('The demo file ' + file.name + ' could not be handed to the page (' + error.message +
                          '). Reload the page to try again.', true);
    });
  }

  function setUp() {
    var chooser = document.getElementById('demo-file');
    document.getElementById('notice-play').addEventListener('click', function () { chooser.click(); });
    chooser.addEventListener('change', function () {
      if (chooser.files.length > 0) {
        handOver(chooser.files[0]);
      }
    });
    // A file dragged over the page may be dropped anywhere on it.
    window.addEventListener('dragover', function (event) {
      if (event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types, 'Files') >= 0) {
        event.preventDefault();
        event.dataTransfer.dropEffect = 'copy';
      }
    });
    window.addEventListener('drop', function (event) {
      var files = event.dataTransfer ? event.dataTransfer.files : null;
      if (files && files.length > 0) {
        event.preventDefault();
        handOver(files[0]);
      }
    });
  }

  setUp();

  return {
    // The program's arguments for the demo to play: none without one.
    arguments: function () { return handed || address ? ['--play', path] : []; },
    // The demo's bytes, or null.
    bytes: function () { return bytes; },
    // Before the program starts: the demo fetched, if it comes from an address; a fetch that fails
    // is said on the page, and the program does not start.
    prepare: function () {
      if (handed || !address) {
        return;
      }
      addRunDependency('tarnive-demo');
      fetch(address).then(function (response) {
        if (!response.ok) {
          throw new Error('the server answered ' + response.status + (response.statusText ? ' ' + response.statusText : ''));
        }
        return response.arrayBuffer();
      }).then(function (buffer) {
        bytes = new Uint8Array(buffer);
        removeRunDependency('tarnive-demo');
      }, function (error) {
        tarniveStage.notice('The demo at ' + address + ' could not be fetched (' + error.message + '). Check the ' +
                            'play= address, or reload the page to try again.', false);
      });
    }
  };
})();
