// How the updater's windows draw: their colours, the handset's Korean gothic face at a pixel height, the
// PNG resources decoded through the imaging factory, the title band and the two frames.
#pragma once

#include <string>

#include "platform/gdi.h"
#include "platform/win.h"

namespace updater {

constexpr COLORREF kBackgroundColour = RGB(231, 233, 255);
constexpr COLORREF kOuterFrameColour = RGB(20, 20, 44);
constexpr COLORREF kInnerFrameColour = RGB(174, 175, 208); // also the filled part of the progress bar
constexpr COLORREF kTitleColour = RGB(255, 255, 255);
constexpr COLORREF kMessageColour = RGB(0, 0, 0);
constexpr COLORREF kCaptionColour = RGB(48, 50, 105);
constexpr COLORREF kPressedCaptionColour = RGB(255, 255, 255);

constexpr int kTitleBandBitmap = 141;
constexpr int kTitleBandHeight = 64;

// Every text of the updater's windows is drawn in the handset's Korean gothic face.
constexpr const wchar_t* kFace = L"벨모라 고딕체";

// A text of the updater's string table; empty when it has none.
std::wstring loadText(UINT id);

// The PNG resource at 0, 0 in its own size; a missing or undecodable resource draws nothing.
void drawPngResource(HDC dc, UINT pngId);

// The title band (bitmap 141 capped over 0, 0, width, 64) with the title centred in it.
void drawTitleBand(HDC dc, int width, const wchar_t* title);

// The outer frame on rect and the inner frame one pixel inside it.
void drawFrames(HDC dc, const RECT& rect);

} // namespace updater
