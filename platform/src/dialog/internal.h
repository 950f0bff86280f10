// Shared pieces of the dialog area.
#pragma once

namespace platform::dialog {

// Registers the STATIC control's class when it is not.
void registerStaticClass();

} // namespace platform::dialog
