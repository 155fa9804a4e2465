// The program's start on the page: the failures the page address asks for (fail=OP[@K], repeatable)
// become the entry's arguments; the program itself reads no command line.
Module['arguments'] = new URLSearchParams(window.location.search).getAll('fail');
Module['printErr'] = function (text) { console.error(text); };
