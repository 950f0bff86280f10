// The radio interface layer's stand-in: operator queries answered on a thread of their own.
#include "platform/radio.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "platform/fs.h"
#include "platform/kernel.h"

namespace {

// Hands out numbered radio handles and answers operator queries through the callback given at
// opening, on a detached thread after a delay. The answer is settled when the query is made, from
// the script if one is set and otherwise from handset.ini. The query returns a command number that
// the callback receives too, so the two can be matched. One mutex guards the handles and the
// script.
struct Radio {
    RILRESULTCALLBACK result = nullptr;
    DWORD param = 0;
};

struct RadioState {
    std::mutex mu;
    std::map<uintptr_t, Radio> open;
    // Starts at 1 so that no handle is null, and counts up so that a late answer cannot reach a
    // radio opened after its own was closed.
    uintptr_t nextHandle = 1;
    std::atomic<LONG> nextCommand{1};
    std::optional<platform::RadioScript> script;
};

RadioState& state() {
    // Never freed, because detached answer threads may still lock the mutex while the program
    // exits.
    static RadioState* s = new RadioState;
    return *s;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace

namespace platform {

// Reads the file anew on each call, so an edit shows at the next query. The first matching key
// wins, and a value may itself contain '='.
std::optional<std::string> handsetState(const std::string& key) {
    std::ifstream in(nativePath(L"\\Windows\\handset.ini"));
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) {
            continue;
        }
        if (trim(line.substr(0, eq)) == key) {
            return trim(line.substr(eq + 1));
        }
    }
    return std::nullopt;
}

void setRadioScript(const RadioScript& script) {
    std::lock_guard<std::mutex> g(state().mu);
    state().script = script;
}

void resetRadioScript() {
    std::lock_guard<std::mutex> g(state().mu);
    state().script.reset();
}

std::string operatorNamesRecord(const std::string& longName) {
    RILOPERATORNAMES names{};
    names.cbSize = sizeof names;
    names.dwParams = RIL_PARAM_ON_LONGNAME;
    // The record starts zeroed and the last byte is left alone, so a name that is too long is cut
    // but still terminated.
    std::strncpy(names.szLongName, longName.c_str(), sizeof names.szLongName - 1);
    return std::string(reinterpret_cast<const char*>(&names), sizeof names);
}

} // namespace platform

HRESULT RIL_Initialize(DWORD, RILRESULTCALLBACK result, RILNOTIFYCALLBACK, DWORD, DWORD param, HRIL* handle) {
    if (!handle) {
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> g(state().mu);
    if (state().script && state().script->refuseOpen) {
        return E_FAIL;
    }
    uintptr_t id = state().nextHandle++;
    state().open[id] = Radio{result, param};
    *handle = reinterpret_cast<HRIL>(id);
    return S_OK;
}

// Success returns the command number, which starts at 1, so callers must test for failure and not
// compare with S_OK.
HRESULT RIL_GetCurrentOperator(HRIL handle, DWORD) {
    platform::RadioScript answer;
    {
        std::lock_guard<std::mutex> g(state().mu);
        if (!state().open.count(reinterpret_cast<uintptr_t>(handle))) {
            return E_INVALIDARG;
        }
        if (state().script) {
            answer = *state().script;
        } else {
            std::optional<std::string> name = platform::handsetState("operator");
            std::optional<std::string> delay = platform::handsetState("operator.delay");
            answer.delayMs = delay ? static_cast<uint32_t>(std::strtoul(delay->c_str(), nullptr, 10)) : 0;
            if (name && !name->empty()) {
                answer.data = platform::operatorNamesRecord(*name);
            } else {
                // Having no operator name is not a failed call: the error arrives through the
                // callback, without data.
                answer.resultCode = RIL_RESULT_ERROR;
            }
        }
    }
    if (answer.refuseQuery) {
        return E_FAIL;
    }
    const LONG command = state().nextCommand++;
    const uintptr_t id = reinterpret_cast<uintptr_t>(handle);
    // With no delay the callback may run before the caller has received the command number.
    std::thread([id, command, answer] {
        platform::nameThread("radio-answer");
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        Radio radio;
        {
            std::lock_guard<std::mutex> g(state().mu);
            auto it = state().open.find(id);
            if (it == state().open.end()) {
                return; // closed meanwhile
            }
            // Copied so that the callback runs without the lock and may call these functions
            // itself.
            radio = it->second;
        }
        if (radio.result) {
            radio.result(answer.resultCode, command, answer.data ? answer.data->data() : nullptr,
                         answer.data ? static_cast<DWORD>(answer.data->size()) : 0, radio.param);
        }
    }).detach();
    return command;
}

// Answers still in their delay find the handle gone and end without a callback.
HRESULT RIL_Deinitialize(HRIL handle) {
    std::lock_guard<std::mutex> g(state().mu);
    return state().open.erase(reinterpret_cast<uintptr_t>(handle)) ? S_OK : E_INVALIDARG;
}
