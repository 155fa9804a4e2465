// A reader at the other end of a named pipe, for the tests of outputs written into one.
#pragma once

#include <functional>
#include <string>

std::string readPipeWhile(const std::string& pipe, const std::function<void()>& writer);
// Everything written into the named pipe (which must exist) while the writer runs. A writer that
// never opened the pipe does not leave the read waiting.
