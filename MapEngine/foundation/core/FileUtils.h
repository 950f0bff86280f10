// Whole-file helpers on handset paths. A null path is handed on as a null pointer, which the system
// rejects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class BasicString;
class BasicData;
class MutableBasicData;

// Pieces in which readFile reads, and the capacity it starts with.
constexpr int32_t kReadFilePieceSize = 1024;
constexpr int32_t kReadFileInitialCapacity = 8192;

bool fileExists(BasicString* path); // any file or folder
bool deleteFile(BasicString* path);
// Never overwrites: an existing destination stays unchanged and the result is false.
bool copyFile(BasicString* source, BasicString* destination);
// The whole file in an autoreleased buffer; the empty buffer (and "cannot read file : %s") when it
// cannot be opened.
MutableBasicData* readFile(BasicString* path);
// Reads an open stream to its end in kReadFilePieceSize pieces into out. When pieceSizes is given it
// receives the size of every piece appended.
void readStreamInPieces(FILE* file, MutableBasicData* out, std::vector<int32_t>* pieceSizes = nullptr);
// Creates or truncates the file and writes the data; false (and "cannot write file : %s") when it
// cannot be opened or not every byte reached it (the cut file is then removed).
bool writeFile(BasicString* path, BasicData* data);
// Recursive: creates every missing folder along the path ("\" and "/" alike); a folder that cannot be
// created is logged ("cannot create directory : %s" with that prefix) and ends the walk with false.
bool createDirectory(BasicString* path, bool recursive);
