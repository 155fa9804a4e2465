// The page's entry: the failures the page address asks for (fail=OP[@K], one argument each),
// then the system's WinMain; when it returns, the page says that the demo has ended.
#include <cstdio>
#include <string>

#include "platform/web/page.h"
#include "platform/web/web_layer.h"

// The operations a failure can name, for the page to list.
static std::string operationList() {
    std::string list;
    for (int operation = 0; operation < fault_injection::operationCount; ++operation) {
        list += operation == 0 ? "" : ", ";
        list += fault_injection::nameOf(static_cast<fault_injection::Operation>(operation));
    }
    return list;
}

int main(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (!fault_injection::failCallWritten(argv[index])) {
            const std::string notice = std::string("The page address asks for a failure that does not exist: fail=") +
                                       argv[index] + ". Write fail=OPERATION or fail=OPERATION@CALL, with one of " +
                                       "these operations: " + operationList() + ".";
            std::fprintf(stderr, "tarnive: %s\n", notice.c_str());
            tarnive_page_notice(notice.c_str());
            return 2;
        }
    }
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), 1);
    tarnive_page_ended(result);
    return result;
}
