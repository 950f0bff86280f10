// Another program on the same handset (KIVO_HANDSET_ROOT):
//   kivo-event-peer set NAME          signals the auto-reset event NAME
//   kivo-event-peer wait NAME MS      waits for it; exit 0 when signalled, 1 on time-out
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    std::wstring name = platform::fromUtf8(argv[2]);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    if (!event) {
        return 3;
    }
    int rc = 2;
    if (std::strcmp(argv[1], "set") == 0) {
        rc = SetEvent(event) ? 0 : 1;
    } else if (std::strcmp(argv[1], "wait") == 0 && argc == 4) {
        rc = WaitForSingleObject(event, (DWORD)std::atoi(argv[3])) == WAIT_OBJECT_0 ? 0 : 1;
    }
    CloseHandle(event);
    return rc;
}
