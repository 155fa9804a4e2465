/*
 * Does the file operations with POSIX calls; failures stay in errno, except a failed rename's,
 * which replaceFile returns as text.
 */
#include "tools/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool isReplaceable(const char* path) {
    struct stat status;
    // lstat judges a link itself, not its target, so a link to a regular file gives false.
    return lstat(path, &status) != 0 || S_ISREG(status.st_mode);
}

int createNewFile(const char* path) {
    // The same permissions as fopen would give it (0666 less the umask).
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int syncToDisk(int descriptor) { return fsync(descriptor); }

bool replaceFile(const char* from, const char* to, std::string* reason) {
    if (std::rename(from, to) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

int processNumber() { return static_cast<int>(getpid()); }
