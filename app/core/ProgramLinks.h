// The links that the program's own code fills, all in one start-up step: the toolkit's application flags
// and the screen host's hooks, the pages' helpers, the route input's position and favourites, what the
// settings window changes in the main frame, the GPS and the layers, and the engine's hooks the program
// fills (route summaries, result order, the detail screen; the engine's check, SeamCheck.h, names those).
// None of them has a fallback: an empty one is a feature that silently does nothing, so the start-up checks
// that none is left empty. (The override links, AppLinks and the boxes' hooks, fall back to the real code
// when unset and are not here.)
#pragma once

#include <string>
#include <vector>

// Fills every link; the lambdas find the main frame when they are called, so this runs before it exists.
void installProgramLinks();
// The names of the links still empty ("settings.setMenuShown", ...); none after installProgramLinks.
std::vector<std::string> emptyProgramLinks();
// installProgramLinks, then the check: each empty link is logged as an error, and a debug build stops.
void installAndCheckProgramLinks();
