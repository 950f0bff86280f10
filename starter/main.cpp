// The starter: starts the updater from its fixed place in the handset's Windows folder and ends at once.
// It has no window and reads no command line; a missing updater or a failed start is not reported.
#include "platform/fs.h"
#include "platform/kernel.h"
#include "updater/system/Programs.h"

int main() {
    const wchar_t kUpdater[] = L"\\Windows\\Kivo Maps Updater.exe";
    if (GetFileAttributesW(kUpdater) != INVALID_FILE_ATTRIBUTES) {
        // An empty command line: the updater runs its normal check, with the network question.
        updater::launchProgram(kUpdater, L"", false);
    }
    return 0;
}
