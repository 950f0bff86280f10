// The frame rate the draw loop's default intervals and the per-frame budgets are derived from; shared so
// that the jobs and the budgets need not know the loop.
#pragma once

// Frames per second.
constexpr double kDrawLoopFrameRate = 60.0;
