// Files of a test: whole files read back, and names in the test's temporary folder.
#pragma once

#include <string>

std::string readFile(const std::string& path);
std::string scratchPath(const std::string& name);
// A name in the test's temporary folder, unique to this process.
