// The handset's radio interface layer, as far as the map program asks it: the current network operator's
// names, answered asynchronously through the result callback on a thread of the layer.
//
// A query returns its command id (positive) at once; later, on the layer's thread, the result callback
// receives (result code, that command id, answer data, answer size, the callback parameter). The answer
// to RIL_GetCurrentOperator is a RILOPERATORNAMES record.
//
// Stand-in: the operator comes from the handset-state file "\Windows\handset.ini" (lines "key=value"):
//   operator=NAME          the long name answered (8-bit text as stored, cut to 31 bytes);
//   operator.delay=MS      how long the answer takes (0 by default).
// Without an operator the answer is RIL_RESULT_ERROR with no data, as on a handset without service.
// Tests replace the answer with platform::setRadioScript.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

typedef HANDLE HRIL;

#define RIL_RESULT_OK 0x00000001
#define RIL_RESULT_ERROR 0x00000003
#define RIL_NCLASS_ALL 0x00FF0000
#define RIL_OPFORMAT_LONG 0x00000001
#define RIL_PARAM_ON_LONGNAME 0x00000001

typedef void (*RILRESULTCALLBACK)(DWORD code, HRESULT commandId, const void* data, DWORD size, DWORD param);
typedef void (*RILNOTIFYCALLBACK)(DWORD code, const void* data, DWORD size, DWORD param);

typedef struct rilopnames_tag {
    DWORD cbSize;
    DWORD dwParams;
    char szLongName[32];
    char szShortName[16];
    char szNumName[16];
    char szCountryCode[8];
} RILOPERATORNAMES;

// S_OK and a handle; E_FAIL (negative) when the radio cannot be opened.
HRESULT RIL_Initialize(DWORD index, RILRESULTCALLBACK result, RILNOTIFYCALLBACK notify, DWORD classes,
                       DWORD param, HRIL* handle);
// The command id (positive), or E_INVALIDARG for an unknown handle.
HRESULT RIL_GetCurrentOperator(HRIL handle, DWORD format);
// S_OK; E_INVALIDARG for an unknown handle. Answers still under way are not delivered afterwards.
HRESULT RIL_Deinitialize(HRIL handle);

namespace platform {

// One value of the handset-state file, or nothing.
std::optional<std::string> handsetState(const std::string& key);

// Test double of the radio: every operator query is answered after delayMs with this code and these
// bytes (none: no data). refuseOpen makes RIL_Initialize fail. reset() puts the stand-in back.
struct RadioScript {
    bool refuseOpen = false;
    bool refuseQuery = false;
    uint32_t delayMs = 0;
    DWORD resultCode = RIL_RESULT_OK;
    std::optional<std::string> data;
};
void setRadioScript(const RadioScript& script);
void resetRadioScript();
// The bytes of an operator-names record with this long name (cut to 31 bytes).
std::string operatorNamesRecord(const std::string& longName);

} // namespace platform
