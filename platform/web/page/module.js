// The program's start on the page: a demo to play (demo.js) and the failures the page address asks
// for (fail=OP[@K], repeatable) become the entry's arguments; the program itself reads no command line.
Module['arguments'] = tarniveDemo.arguments().concat(new URLSearchParams(window.location.search).getAll('fail'));
Module['preRun'] = [tarniveDemo.prepare];
Module['printErr'] = function (text) { console.error(text); };
// An abort before the runtime started means the program's files could not be fetched or compiled;
// after it, the program stopped on an error. Either is said on the page in place of the demo.
Module['onRuntimeInitialized'] = function () { Module['tarniveStarted'] = true; };
Module['onAbort'] = function (what) {
  tarniveStage.destroyAll();
  tarniveStage.notice(Module['tarniveStarted']
    ? 'The demo stopped on an error (' + what + '). Reload the page to run it again.'
    : 'The demo could not be started: its program files could not be loaded (tarnive.wasm missing, or ' +
      'refused by this browser). Reload the page to try again.', true);
};
