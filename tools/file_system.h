// The few file operations that differ between the POSIX systems and Windows, for writing outputs
// whole.
#pragma once

#include <string>

bool isReplaceable(const char* path);
// True when nothing is at the path or the path itself is a regular file: only then may a finished
// temporary file be renamed over it. Devices, pipes, folders and links are written in place.
int createNewFile(const char* path);
// A descriptor of a file that did not exist, open for writing (binary), or -1 with errno set.
int syncToDisk(int descriptor);
// 0 once what the system holds of the file is on the disk, or -1 with errno set.
bool replaceFile(const char* from, const char* to, std::string* reason);
// Renames from over to, replacing a regular file there in one step; false with the system's reason.
int processNumber();
