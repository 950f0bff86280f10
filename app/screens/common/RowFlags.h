// The flags of the rows of the settings and map-type windows (the same row model in both).
#pragma once

#include <cstdint>

constexpr uint32_t kRowDisabled = 0x2;
constexpr uint32_t kRowChecked = 0x8;
constexpr uint32_t kRowRadio = 0x200;
constexpr uint32_t kRowClosing = 0x800;
constexpr uint32_t kRowCheckBox = 0x2000;
constexpr uint32_t kRowHeader = 0x20000;
