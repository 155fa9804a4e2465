// A stand-in for the login manager on a private system bus: it answers org.freedesktop.login1's
// Inhibit with a file descriptor, which is all that xscreensaver-systemd asks of it before it
// serves the screen-saver interface. Says "ready" on standard error once it has its name.
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace {

int answerInhibit(sd_bus_message* call, void*, sd_bus_error*) {
    int ends[2];
    if (pipe(ends) != 0) {
        return -1;
    }
    const int replied = sd_bus_reply_method_return(call, "h", ends[0]);
    close(ends[0]);
    close(ends[1]);
    return replied;
}

const sd_bus_vtable managerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", answerInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0 ||
        sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                 managerTable, nullptr) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.login1", 0) < 0) {
        std::fprintf(stderr, "login1 stand-in: no bus\n");
        return 1;
    }
    std::fprintf(stderr, "ready\n");
    for (;;) {
        const int processed = sd_bus_process(bus, nullptr);
        if (processed < 0) {
            return 1;
        }
        if (processed == 0 && sd_bus_wait(bus, UINT64_MAX) < 0) {
            return 1;
        }
    }
}
