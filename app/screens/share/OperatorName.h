// The current network operator's name from the radio layer, synchronous for the caller: open, query and
// wait for the answer, close. One lookup at a time, from the UI thread; the answer comes on the radio's
// thread. An answer that comes after its lookup gave up is dropped, also when a later lookup waits.
#pragma once

#include <cstdint>

#include "platform/radio.h"

constexpr int kOperatorNameWritten = 0;
constexpr int kOperatorNoAnswer = 2;
constexpr int kOperatorNoData = 3;
constexpr int kOperatorError = 4;
constexpr uint32_t kOperatorWaitMs = 15000;
// Bytes of the long name kept; the copy always ends with a zero.
constexpr int kOperatorNameBytes = 30;

// 0 when the radio was opened, 1 when it refused.
int openRil();
// buffer: at least 32 wide characters. 0 name written; 2 query refused or no answer in time; 3 answer
// without data; 4 answer with an error code (the buffer is then untouched).
int getOperatorName(wchar_t* buffer, uint32_t waitMs = kOperatorWaitMs);
// 0 when closed, 1 when the radio refused or nothing was open.
int closeRil();
// The radio's result callback.
void onRilResult(DWORD code, HRESULT commandId, const void* data, DWORD size, DWORD param);
