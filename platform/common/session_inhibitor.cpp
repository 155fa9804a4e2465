// Taken once, held on one connection, handed back by UnInhibit; a service also drops it when the
// connection closes, so a program that dies leaves nothing behind. Without a session bus or
// without the service, nothing happens and nothing is printed.
#include <systemd/sd-bus.h>

#include <cstdint>

#include "platform/common/session_inhibitor.h"

namespace session_inhibitor {

namespace {

const char* const service = "org.freedesktop.ScreenSaver";
const char* const objectPath = "/org/freedesktop/ScreenSaver";
// A hung bus must not hold up the window for long.
const uint64_t callTimeoutMicroseconds = 2000000;

sd_bus* sessionBus = nullptr;
uint32_t inhibitorCookie = 0;

void closeSessionBus() { sessionBus = sd_bus_flush_close_unref(sessionBus); }

}  // namespace

void take() {
    if (sessionBus != nullptr || sd_bus_open_user(&sessionBus) < 0) {
        return;
    }
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const bool taken =
        sd_bus_message_new_method_call(sessionBus, &call, service, objectPath, service, "Inhibit") >= 0 &&
        sd_bus_message_append(call, "ss", "Tarnive", "showing a real-time animation") >= 0 &&
        sd_bus_call(sessionBus, call, callTimeoutMicroseconds, &error, &reply) >= 0 &&
        sd_bus_message_read(reply, "u", &inhibitorCookie) >= 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    if (!taken) {
        closeSessionBus();
    }
}

void drop() {
    if (sessionBus == nullptr) {
        return;
    }
    // No wait for the answer: the flush on closing delivers the call.
    sd_bus_call_method_async(sessionBus, nullptr, service, objectPath, service, "UnInhibit", nullptr, nullptr, "u",
                             inhibitorCookie);
    closeSessionBus();
}

}  // namespace session_inhibitor
