// The engine's clocks.
#pragma once

#include <cstdint>

// Milliseconds since the handset started (32 bits; wraps after about 49.7 days).
uint32_t nowTicks();
// Seconds on the 64-bit monotonic count: the clock of every job, timer, animation and budget.
// It never wraps and never reads 0.
double nowSeconds();
// Seconds since 1970-01-01 UTC, with a fraction.
double unixTimeSeconds();
