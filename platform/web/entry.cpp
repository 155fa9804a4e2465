// The page's entry: the page's backend, the failures the page address asks for (fail=OP[@K], one
// argument each) and the demo it plays (--play PATH, a file the page put into its file system),
// then the system's WinMain; when it returns, the page says that the demo has ended.
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/common/demo_file.h"
#include "platform/common/demo_playback.h"
#include "platform/common/face.h"
#include "platform/common/screen_saver_question.h"
#include "platform/web/page.h"
#include "platform/web/web_layer.h"

namespace {

const char* const program = "tarnive";

// The operations a failure can name, for the page to list.
std::string operationList() {
    std::string list;
    for (int operation = 0; operation < fault_injection::operationCount; ++operation) {
        list += operation == 0 ? "" : ", ";
        list += fault_injection::nameOf(static_cast<fault_injection::Operation>(operation));
    }
    return list;
}

// The demo to play, read whole before anything runs; false once the page says why it cannot.
bool playDemo(const char* path) {
    demo_file::Demo demo;
    // The page holds the demo's bytes (page/demo.js); the path only names it.
    std::vector<unsigned char> bytes(static_cast<size_t>(std::max(tarnive_demo_size(), 0)));
    if (!bytes.empty()) {
        tarnive_demo_copy(bytes.data());
    }
    std::string reason;
    if (!demo_playback::loadText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path, program, webBackend,
                                 &demo, &reason)) {
        // The reason is on standard error already, as the desktop program gives it; the page says
        // it too.
        tarnive_page_notice(("The demo cannot be played: " + reason + ".").c_str());
        return false;
    }
    demo_playback::start(demo, false);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform_backend::select(&webBackend);
    face::setSwapObserver(web::waitForFrame, nullptr);
    const char* playPath = nullptr;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--play") == 0 && index + 1 < argc) {
            playPath = argv[++index];
        } else if (!fault_injection::failCallWritten(argv[index])) {
            const std::string notice = std::string("The page address asks for a failure that does not exist: fail=") +
                                       argv[index] + ". Write fail=OPERATION or fail=OPERATION@CALL, with one of " +
                                       "these operations: " + operationList() + ".";
            std::fprintf(stderr, "%s: %s\n", program, notice.c_str());
            tarnive_page_notice(notice.c_str());
            return 2;
        }
    }
    if (playPath != nullptr && !playDemo(playPath)) {
        return 2;
    }
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    screen_saver_question::end();
    tarnive_page_ended(result);
    return result;
}
