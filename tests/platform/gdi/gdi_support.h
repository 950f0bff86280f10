// A memory DC on a top-down 32-bit DIB section whose pixels the tests read directly.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dib_canvas.h"
#include "platform/gdi.h"

namespace gditest {

using Canvas = testsupport::DibCanvas;

} // namespace gditest
