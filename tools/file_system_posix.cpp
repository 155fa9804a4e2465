#include "tools/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool isReplaceable(const char* path) {
    struct stat status;
    return lstat(path, &status) != 0 || S_ISREG(status.st_mode);
}

FILE* createNewFile(const char* path, bool* nameTaken, std::string* reason) {
    // Created with the same permissions as fopen would give it (0666 less the umask).
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    FILE* file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (file == nullptr) {
        *nameTaken = errno == EEXIST;
        *reason = std::strerror(errno);
        if (descriptor >= 0) {
            close(descriptor);
            unlink(path);
        }
    }
    return file;
}

bool syncFile(FILE* file, std::string* reason) {
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool replaceFile(const char* from, const char* to, std::string* reason) {
    if (std::rename(from, to) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

int processNumber() { return static_cast<int>(getpid()); }
