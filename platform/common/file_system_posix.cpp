#include "platform/common/file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The temporary files that an ending signal removes before the process ends as that signal says.
// Changed only with those signals blocked, so the handler sees each slot either free or with its
// whole name.
constexpr int temporarySlots = 8;

struct TemporarySlot {
    char path[PATH_MAX];
    volatile sig_atomic_t live;
};

TemporarySlot temporaries[temporarySlots];

// A terminal that closes, Ctrl-C and kill's default.
const int endingSignals[] = {SIGHUP, SIGINT, SIGTERM};

// In the handler only unlink, sigaction and raise, all async-signal-safe. The raised signal stays
// pending while the handler runs (it is blocked there), and ends the process once it returns.
void removeTemporariesAndEnd(int signalNumber) {
    for (TemporarySlot& slot : temporaries) {
        if (slot.live != 0) {
            unlink(slot.path);
        }
    }
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signalNumber, &byDefault, nullptr);
    raise(signalNumber);
}

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : endingSignals) {
        sigaddset(&set, signalNumber);
    }
    return set;
}

void handleEndingSignals() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    struct sigaction action = {};
    action.sa_handler = removeTemporariesAndEnd;
    action.sa_mask = endingSignalSet();
    for (const int signalNumber : endingSignals) {
        // A signal the process was started ignoring (nohup, a background job of a script) stays so.
        struct sigaction previous;
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            sigaction(signalNumber, &action, nullptr);
        }
    }
}

sigset_t blockEndingSignals() {
    const sigset_t set = endingSignalSet();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &set, &previous);
    return previous;
}

// Puts the signal mask back without touching errno, which the caller reports.
void restoreSignals(const sigset_t& previous) {
    const int error = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
}

void forgetTemporary(const char* path) {
    for (TemporarySlot& slot : temporaries) {
        if (slot.live != 0 && std::strcmp(slot.path, path) == 0) {
            slot.live = 0;
            return;
        }
    }
}

TemporarySlot* freeSlot() {
    for (TemporarySlot& slot : temporaries) {
        if (slot.live == 0) {
            return &slot;
        }
    }
    return nullptr;
}

}  // namespace

bool isReplaceable(const char* path) {
    struct stat status;
    return lstat(path, &status) != 0 || S_ISREG(status.st_mode);
}

// Opening is the test itself, so that ACLs, read-only mounts and a running program's file
// (ETXTBSY) count as the kernel counts them. Nothing is written or truncated, and a pipe put at
// the path meanwhile does not hold the open up.
int writeRefusal(const char* path) {
    const int descriptor = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) {
        close(descriptor);
        return 0;
    }
    return errno == ENOENT ? 0 : errno;
}

int createTemporaryFile(const char* path) {
    handleEndingSignals();
    if (std::strlen(path) >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const sigset_t previous = blockEndingSignals();
    TemporarySlot* slot = freeSlot();
    int descriptor = -1;
    if (slot == nullptr) {
        errno = EMFILE;
    } else {
        // The same permissions as fopen would give it (0666 less the umask).
        descriptor = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (descriptor >= 0) {
        std::strcpy(slot->path, path);
        slot->live = 1;
    }
    restoreSignals(previous);
    return descriptor;
}

int createScratchFile() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') {
        folder = "/tmp";
    }
    const int unnamed = open(folder, O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        return unnamed;
    }
    // A file system without unnamed files: a named one, removed at once (no signal in between).
    std::string name = std::string(folder) + "/tarnive-capture-XXXXXX";
    const sigset_t previous = blockEndingSignals();
    const int descriptor = mkostemp(&name[0], O_CLOEXEC);
    if (descriptor >= 0) {
        unlink(name.c_str());
    }
    restoreSignals(previous);
    return descriptor;
}

int keepModeOf(const char* target, int descriptor) {
    struct stat status;
    if (lstat(target, &status) != 0 || !S_ISREG(status.st_mode)) {
        return 0;
    }
    // The owner and group where the process may set them (root may; anyone may give their file a
    // group they are in); else the file stays the process's own. The mode goes after them, since a
    // change of owner clears the set-ID bits.
    static_cast<void>(fchown(descriptor, status.st_uid, status.st_gid) == 0 ||
                      fchown(descriptor, static_cast<uid_t>(-1), status.st_gid) == 0);
    return fchmod(descriptor, status.st_mode & 07777) == 0 ? 0 : errno;
}

int syncToDisk(int descriptor) { return fsync(descriptor); }

// A POSIX system removes nothing on a close: the signal handler does the removing, until the
// rename.
bool keepTemporaryFile(int, std::string*) { return true; }

bool replaceFile(const char* from, const char* to, std::string* reason) {
    const sigset_t previous = blockEndingSignals();
    const bool renamed = std::rename(from, to) == 0;
    if (renamed) {
        forgetTemporary(from);
    }
    restoreSignals(previous);
    if (!renamed) {
        *reason = std::strerror(errno);
    }
    return renamed;
}

void removeTemporaryFile(const char* path) {
    const sigset_t previous = blockEndingSignals();
    unlink(path);
    forgetTemporary(path);
    restoreSignals(previous);
}

bool seekFile(FILE* file, long long offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }

int processNumber() { return static_cast<int>(getpid()); }
