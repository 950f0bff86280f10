// The check that every late-bound part of the engine is in place. An empty seam slot is skipped silently at
// run time (the call that would reach the part does nothing), so a part the composition root forgot shows
// only as a feature that quietly does not work; this check names it at start instead.
#pragma once

#include <string>
#include <vector>

namespace enginehost {

// Who fills a slot: the composition root (plugEngineParts), or the application that hosts the engine (the
// map program: the platform abstraction and its four parts the engine took at start, the main frame's
// panorama viewer host window, detail screen and alert box, and the wording and order of results, filled
// in its start-up step). The development hosts have no application.
enum class SlotOwner { Engine, Application };

// The names of the owner's slots that are empty ("drawLoop.busy", "panorama.viewFactory", ...).
std::vector<std::string> emptySeamSlots(SlotOwner owner);

// In debug builds: logs every empty slot of the owner and stops the program when there is one. Nothing in
// release builds. The root runs it for its own slots after plugging; the application for its own once it
// has filled them.
void checkSeamSlots(SlotOwner owner);

} // namespace enginehost
