#include "tests/scenario/pipe_reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <thread>

std::string readPipeWhile(const std::string& pipe, const std::function<void()>& writer) {
    std::string received;
    std::thread reader([&] {
        const int descriptor = open(pipe.c_str(), O_RDONLY);
        char buffer[65536];
        for (ssize_t got; descriptor >= 0 && (got = read(descriptor, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<size_t>(got));
        }
        if (descriptor >= 0) {
            close(descriptor);
        }
    });
    writer();
    // The reader's open waits for a writer: one that opens and closes at once lets it go.
    const int unblock = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) {
        close(unblock);
    }
    reader.join();
    return received;
}
