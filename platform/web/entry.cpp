// The page's entry: the failures the page address asks for (fail=OP[@K], one argument each),
// then the system's WinMain; when it returns, the page says that the demo has ended.
#include <cstdio>
#include <string>

#include "platform/web/page.h"
#include "platform/web/web_layer.h"

int main(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (!fault_injection::failCallWritten(argv[index])) {
            const std::string notice = std::string("The page address asks for a failure that does not exist: fail=") +
                                       argv[index] + ". Write fail=OPERATION or fail=OPERATION@CALL.";
            std::fprintf(stderr, "tarnive: %s\n", notice.c_str());
            tarnive_page_notice(notice.c_str());
            return 2;
        }
    }
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    tarnive_page_ended(result);
    return result;
}
