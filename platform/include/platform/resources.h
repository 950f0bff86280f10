// The handset's resources: typed blobs and string tables built into each program.
//
// A program's resource folder (resources/<program>/, see resources/README.md) is compiled at build time
// into a table that registers itself before main runs. Several tables live side by side, one module
// each: the program's own (GetModuleHandleW(NULL), or a null module) and named ones, for tests.
// Lookups never fail loudly: a missing resource answers null, a missing string an empty text.
#pragma once

#include <cstddef>

#include "platform/types.h"

// ---- names and types ----------------------------------------------------------------------------------
// A resource name or type is either a text or a 16-bit number carried in the pointer.
// (platform/win.h defines the same two macros, token for token.)
#define MAKEINTRESOURCEW(i) ((LPWSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// ---- lookups ------------------------------------------------------------------------------------------
// Names given as text match without regard to ASCII case; "#123" is the number 123. A null module is the
// program's own. Bitmaps (RT_BITMAP) are stored as packed DIBs: the BMP file without its 14-byte header.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
#define FindResource FindResourceW
// The resource's bytes stay valid for the life of the process; LockResource answers them.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data); // nothing to free: answers FALSE, as for any resource that stays loaded

// Copies the string into the buffer, cut to bufferMax - 1 characters and terminated, and answers the
// number of characters copied. With bufferMax 0 the buffer receives a read-only pointer to the whole
// (terminated) text and the answer is its length. A missing string answers 0 and leaves an empty text.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
#define LoadString LoadStringW

namespace platform {

// ---- the tables (written by the resource compiler) ----------------------------------------------------
struct ResourceItem {
    const wchar_t* typeName; // null when the type is a number
    WORD typeId;
    const wchar_t* name; // null when the name is a number
    WORD id;
    const unsigned char* data; // never null
    size_t size;
};

struct ResourceString {
    WORD id;
    const wchar_t* text; // terminated
    size_t length;
};

struct ResourceTable {
    const wchar_t* module; // null or empty: the program's own module
    const ResourceItem* items;
    size_t itemCount;
    const ResourceString* strings; // sorted by id
    size_t stringCount;
};

// Adds a table to its module (made on first use) and answers the module. Tables of one module are
// searched in the order they were added. The table must outlive its registration.
HMODULE registerResourceTable(const ResourceTable* table);
void unregisterResourceTable(const ResourceTable* table);

// A static object of the generated table: registers it before main, removes it at exit.
class ResourceTableRegistrar {
public:
    explicit ResourceTableRegistrar(const ResourceTable* table) : _table(table) {
        registerResourceTable(table);
    }
    ~ResourceTableRegistrar() { unregisterResourceTable(_table); }
    ResourceTableRegistrar(const ResourceTableRegistrar&) = delete;
    ResourceTableRegistrar& operator=(const ResourceTableRegistrar&) = delete;

private:
    const ResourceTable* _table;
};

// The program's own module: GetModuleHandleW(NULL), which a null module also means. Never null,
// whether or not a table was registered for it.
HMODULE mainModule();
// The module of a named table, or null when no table of that name was registered.
HMODULE resourceModule(const wchar_t* name);
// The size of the resource whose bytes begin at data (what LockResource answered), 0 when data is not
// the start of a registered resource. Readers of templates handed over as bare pointers use it to stay
// inside the resource.
size_t resourceSizeAt(const void* data);

} // namespace platform
