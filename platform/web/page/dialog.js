// Message boxes: the page's one modal <dialog>, with the caption, the text and an OK button that
// has the focus, so that Enter dismisses it too; Escape does not (a box is dismissed by OK). The
// caption and text also go to the console, as "CAPTION: TEXT".
var tarniveDialog = (function () {
  var iconWarning = 0x30;
  var iconInformation = 0x40;
  var shown = 0;

  function iconOf(type) {
    var icon = type & 0xF0;
    return icon === iconWarning ? '\u26A0' : icon === iconInformation ? '\u2139' : '';
  }

  function log(caption, text, type) {
    var line = caption + ': ' + text;
    if ((type & 0xF0) === iconWarning) {
      console.warn(line);
    } else {
      console.info(line);
    }
  }

  return {
    show: function (caption, text, type, dismissed) {
      log(caption, text, type);
      tarniveStage.loaded();
      var box = document.getElementById('message-box');
      box.querySelector('.icon').textContent = iconOf(type);
      document.getElementById('message-box-caption').textContent = caption;
      document.getElementById('message-box-text').textContent = text;
      // Numbered, so that a box that follows at once on the one just dismissed can be told apart.
      shown += 1;
      box.dataset.number = String(shown);
      box.oncancel = function (event) { event.preventDefault(); };
      box.onclose = function () {
        box.onclose = null;
        dismissed();
      };
      box.showModal();
    }
  };
})();
