#pragma once

// A missing set-up object: an error line of 68 '!', then the message as a second error line. The
// program goes on.
void fatalConfigurationError(const wchar_t* message);
