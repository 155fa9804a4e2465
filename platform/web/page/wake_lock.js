// The screen kept awake with the Screen Wake Lock while a window refuses the screen saver. The
// browser drops the lock whenever the page is hidden: it is asked for again when the page shows.
// A browser may refuse it (no support, power saving): the demo runs on without it.
var tarniveWakeLock = (function () {
  var wanted = false;
  var lock = null;
  var asking = false;

  function ask() {
    if (!wanted || lock || asking || !navigator.wakeLock || document.visibilityState !== 'visible') {
      return;
    }
    asking = true;
    navigator.wakeLock.request('screen').then(function (granted) {
      asking = false;
      lock = granted;
      lock.addEventListener('release', function () { lock = null; });
      if (!wanted) {
        letGo();
      }
    }, function () {
      asking = false;
    });
  }

  function letGo() {
    if (lock) {
      var held = lock;
      lock = null;
      held.release().catch(function () {});
    }
  }

  document.addEventListener('visibilitychange', ask);

  return {
    keepAwake: function (awake) {
      wanted = awake;
      if (awake) {
        ask();
      } else {
        letGo();
      }
    },
    held: function () { return lock !== null; }
  };
})();
