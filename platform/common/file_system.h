// The few file operations that differ between the POSIX systems and Windows, for writing outputs
// whole.
#pragma once

#include <cstdio>
#include <string>

bool isReplaceable(const char* path);
// True when nothing is at the path or the path itself is a regular file: only then may a finished
// temporary file be renamed over it. Devices, pipes, folders and links are written in place.
int writeRefusal(const char* path);
// 0 when the process could open what is at the path for writing (or nothing is there), else the
// system's error (EACCES for a read-only file): such a file is not replaced, as cp would not
// write it either.
int createTemporaryFile(const char* path);
// A descriptor of a new file at the path, open for reading and writing (binary), or -1 with errno
// set (EEXIST when something is there). Until keepTemporaryFile, replaceFile or
// removeTemporaryFile, the file is removed when the process is ended by SIGHUP, SIGINT or SIGTERM
// (on Windows: ended in any way); a signal the process was started ignoring stays ignored.
int createScratchFile();
// A descriptor of a new unnamed file in the temporary folder, open for reading and writing, that
// goes when it is closed or the process ends; -1 with errno set.
int keepModeOf(const char* target, int descriptor);
// Gives the open file the mode of the regular file at the target (and its owner and group where
// the process may set them); 0 when done or nothing is there, else the system's error.
int syncToDisk(int descriptor);
// 0 once what the system holds of the file is on the disk, or -1 with errno set.
bool keepTemporaryFile(int descriptor, std::string* reason);
// Stops the system removing the file when it is closed; called just before a finished temporary
// file is closed to be renamed. False with the system's reason.
bool replaceFile(const char* from, const char* to, std::string* reason);
// Renames from over to, replacing a regular file there in one step; false with the system's reason.
void removeTemporaryFile(const char* path);
// Removes a temporary file that will not be renamed, and stops watching it for signals.
bool seekFile(FILE* file, long long offset);
// Puts the stream at the byte offset from its start; false with errno set.
int processNumber();
