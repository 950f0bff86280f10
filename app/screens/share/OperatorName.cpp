// The operator-name lookup.
#include "screens/share/OperatorName.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/text.h"

namespace {

// What the callback hands to the waiting lookup. The mutex guards every field, so an answer arriving
// while the lookup gives up either lands before (and is freed by it) or finds nobody waiting.
struct RilPendingResult {
    HRIL handle = nullptr;
    std::string data;
    bool hasData = false;
    DWORD code = 0;
    DWORD param = 0;
    bool answered = false;
    HRESULT awaited = 0; // the command id of the waiting query; 0 when nobody waits
};

std::mutex gMutex;
std::condition_variable gAnswered;
RilPendingResult gPending;

void noNotifications(DWORD, const void*, DWORD, DWORD) {}

} // namespace

int openRil() {
    HRIL handle = nullptr;
    HRESULT hr = RIL_Initialize(1, &onRilResult, &noNotifications, RIL_NCLASS_ALL, 0, &handle);
    std::lock_guard<std::mutex> g(gMutex);
    gPending.handle = hr < 0 ? nullptr : handle;
    return hr < 0 ? 1 : 0;
}

int closeRil() {
    HRIL handle;
    {
        std::lock_guard<std::mutex> g(gMutex);
        handle = gPending.handle;
        gPending.handle = nullptr;
    }
    if (!handle) {
        return 1;
    }
    return RIL_Deinitialize(handle) < 0 ? 1 : 0;
}

void onRilResult(DWORD code, HRESULT commandId, const void* data, DWORD size, DWORD param) {
    std::lock_guard<std::mutex> g(gMutex);
    if (gPending.awaited == 0 || commandId != gPending.awaited || gPending.answered) {
        return; // late, or the answer to another query
    }
    gPending.hasData = data && size;
    gPending.data = gPending.hasData ? std::string(static_cast<const char*>(data), size) : std::string();
    gPending.code = code;
    gPending.param = param;
    gPending.answered = true;
    gAnswered.notify_all();
}

int getOperatorName(wchar_t* buffer, uint32_t waitMs) {
    std::unique_lock<std::mutex> lock(gMutex);
    gPending.answered = false;
    gPending.data.clear();
    // Sent under the lock: an answer however fast finds its command id stored.
    HRESULT command = gPending.handle ? RIL_GetCurrentOperator(gPending.handle, RIL_OPFORMAT_LONG) : E_FAIL;
    int result = kOperatorNoAnswer;
    if (command > 0) {
        gPending.awaited = command;
        if (gAnswered.wait_for(lock, std::chrono::milliseconds(waitMs), [] { return gPending.answered; })) {
            if (gPending.code != RIL_RESULT_OK) {
                result = kOperatorError;
            } else if (!gPending.hasData) {
                result = kOperatorNoData;
            } else {
                char name[32] = {};
                constexpr size_t kOffset = offsetof(RILOPERATORNAMES, szLongName);
                if (gPending.data.size() > kOffset) {
                    std::memcpy(name, gPending.data.data() + kOffset,
                                std::min<size_t>(kOperatorNameBytes, gPending.data.size() - kOffset));
                }
                wchar_t wide[32] = {};
                MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 32);
                std::wcscpy(buffer, wide);
                result = kOperatorNameWritten;
            }
        }
    }
    gPending.awaited = 0;
    gPending.answered = false;
    gPending.data.clear();
    gPending.hasData = false;
    return result;
}
