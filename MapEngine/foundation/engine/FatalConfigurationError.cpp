#include "foundation/engine/FatalConfigurationError.h"

#include "foundation/core/Log.h"

void fatalConfigurationError(const wchar_t* message) {
    logError(L"%s", L"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
    logError(L"%s", message);
}
