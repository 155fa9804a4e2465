// The few file operations that differ between the POSIX systems and Windows, for writing outputs
// whole: each false or null result leaves the system's reason in *reason.
#pragma once

#include <cstdio>
#include <string>

bool isReplaceable(const char* path);
// True when nothing is at the path or the path itself is a regular file: only then may a finished
// temporary file be renamed over it. Devices, pipes, folders and links are written in place.
FILE* createNewFile(const char* path, bool* nameTaken, std::string* reason);
// Creates a file that did not exist, for writing (binary); *nameTaken when the name is in use.
bool syncFile(FILE* file, std::string* reason);
// Hands what the C library has buffered to the system and waits until it is on the disk.
bool replaceFile(const char* from, const char* to, std::string* reason);
// Renames from over to, replacing a regular file there in one step.
int processNumber();
