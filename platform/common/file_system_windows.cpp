// Compiled on the target's own <windows.h>: the C runtime's rename never replaces a file.
#include "platform/common/file_system.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

std::string systemMessage(DWORD code) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

// The C runtime's numbers for the system's errors that creating a file meets.
int errnoOf(DWORD code) {
    switch (code) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        default:
            return EIO;
    }
}

int openDescriptor(HANDLE file) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        errno = EMFILE;
    }
    return descriptor;
}

}  // namespace

// A device name such as NUL is found by no directory look-up (and NUL.tmp is that device again), so
// the type of what the name opens decides: only a file on a disk may be replaced.
bool isReplaceable(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return true;
    }
    const bool onDisk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return onDisk;
}

// The read-only attribute is what a write-open would meet.
int writeRefusal(const char* path) {
    if (_access(path, 2) == 0 || errno == ENOENT) {
        return 0;
    }
    return errno;
}

// Marked for deletion from the start, so that the system removes it however the process ends
// (Ctrl-C included) until keepTemporaryFile takes the mark away.
int createTemporaryFile(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        return -1;
    }
    FILE_DISPOSITION_INFO removal = {TRUE};
    if (SetFileInformationByHandle(file, FileDispositionInfo, &removal, sizeof removal) == 0) {
        errno = errnoOf(GetLastError());
        CloseHandle(file);
        DeleteFileA(path);
        return -1;
    }
    return openDescriptor(file);
}

int createScratchFile() {
    char folder[MAX_PATH + 1] = {};
    char name[MAX_PATH + 1] = {};
    if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "tnv", 0, name) == 0) {
        errno = errnoOf(GetLastError());
        return -1;
    }
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        DeleteFileA(name);
        return -1;
    }
    return openDescriptor(file);
}

// A file on Windows has no mode beyond the read-only attribute, which writeRefusal turned away.
int keepModeOf(const char*, int) { return 0; }

int syncToDisk(int descriptor) { return _commit(descriptor); }

bool keepTemporaryFile(int descriptor, std::string* reason) {
    FILE_DISPOSITION_INFO removal = {FALSE};
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (file == INVALID_HANDLE_VALUE || SetFileInformationByHandle(file, FileDispositionInfo, &removal, sizeof removal) == 0) {
        *reason = systemMessage(GetLastError());
        return false;
    }
    return true;
}

bool replaceFile(const char* from, const char* to, std::string* reason) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        *reason = systemMessage(GetLastError());
        return false;
    }
    return true;
}

// Closed, a file still marked goes by itself; one that was kept is removed by name.
void removeTemporaryFile(const char* path) { std::remove(path); }

bool seekFile(FILE* file, long long offset) { return _fseeki64(file, offset, SEEK_SET) == 0; }

int processNumber() { return _getpid(); }
