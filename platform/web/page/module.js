// The program's start on the page: the failures the page address asks for (fail=OP[@K], repeatable)
// become the entry's arguments; the program itself reads no command line.
Module['arguments'] = new URLSearchParams(window.location.search).getAll('fail');
Module['printErr'] = function (text) { console.error(text); };
// The program's files could not be fetched or compiled: say so in place of the loading line.
Module['onAbort'] = function () {
  tarniveStage.notice('The demo could not be started: its program files could not be loaded ' +
                      '(tarnive.wasm missing, or refused by this browser). Reload the page to try again.', true);
};
