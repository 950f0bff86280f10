// File names of saved map pictures. The proposed name comes from the map service's address text and the
// final one from the user's field, so neither may name another folder: the address loses the characters
// a file name cannot hold, and a typed name that holds them is refused.
#pragma once

#include <string>

// The longest save folder kept (with its final "\") and the longest name stem.
constexpr size_t kSaveFolderMax = 255;
constexpr size_t kPictureStemMax = 120;

// The address as a file name: separators, wildcards, quotes and control characters dropped, blanks and
// dots trimmed at both ends, cut to kPictureStemMax; "nonamed.jpg" when nothing is left.
std::wstring proposedPictureName(const std::wstring& address);
// The stem of a typed name (blanks trimmed, a final ".jpg" in any case dropped); false when it is empty,
// only dots, too long, or holds a character a file name cannot hold.
bool pictureStem(const std::wstring& typed, std::wstring& stem);
// stem + ".jpg" in the folder (which ends with "\"), or stem(2).jpg, stem(3).jpg ... when taken. Empty
// when no free name was found.
std::wstring uniquePicturePath(const std::wstring& folder, const std::wstring& stem);
