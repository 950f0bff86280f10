// Serves the resource tables that the generated sources register at start.
#include "platform/resources.h"

#include "platform/kernel.h"

#include <algorithm>
#include <cwchar>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Module {
    std::wstring name;
    std::vector<const platform::ResourceTable*> tables;
};

// Modules are never freed, so a handle stays unique and harmless to pass after its tables went away.
struct Registry {
    std::mutex lock;
    Module main;
    std::deque<Module> named;
};

Registry& registry() {
    static Registry* r = new Registry; // outlives every static registrar, whatever the order of exit
    return *r;
}

bool isMainName(const wchar_t* name) {
    return name == nullptr || name[0] == L'\0';
}

// Caller holds the lock.
Module* moduleOf(Registry& r, HMODULE handle) {
    if (handle == nullptr || handle == GetModuleHandleW(nullptr)) {
        return &r.main;
    }
    for (Module& m : r.named) {
        if (handle == reinterpret_cast<HMODULE>(&m)) {
            return &m;
        }
    }
    return nullptr;
}

wchar_t upperAscii(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
}

bool equalNoCase(const wchar_t* a, const wchar_t* b) {
    for (; *a && *b; ++a, ++b) {
        if (upperAscii(*a) != upperAscii(*b)) {
            return false;
        }
    }
    return *a == *b;
}

// A name or type as asked: a number, or a text ("#123" being the number 123).
struct Key {
    bool numeric = false;
    WORD id = 0;
    const wchar_t* text = nullptr;
};

Key keyOf(LPCWSTR p) {
    Key k;
    if (IS_INTRESOURCE(p)) {
        k.numeric = true;
        k.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(p));
        return k;
    }
    if (p[0] == L'#' && p[1] != L'\0') {
        unsigned long v = 0;
        const wchar_t* c = p + 1;
        for (; *c >= L'0' && *c <= L'9' && v <= 0xFFFF; ++c) {
            v = v * 10 + static_cast<unsigned long>(*c - L'0');
        }
        if (*c == L'\0' && v <= 0xFFFF) {
            k.numeric = true;
            k.id = static_cast<WORD>(v);
            return k;
        }
    }
    k.text = p;
    return k;
}

bool matches(const Key& k, const wchar_t* itemText, WORD itemId) {
    if (k.numeric) {
        return itemText == nullptr && itemId == k.id;
    }
    return itemText != nullptr && equalNoCase(k.text, itemText);
}

// Caller holds the lock: is p one of the module's items?
const platform::ResourceItem* itemOf(const Module& m, HRSRC p) {
    auto* item = reinterpret_cast<const platform::ResourceItem*>(p);
    for (const platform::ResourceTable* t : m.tables) {
        if (t->itemCount != 0 && item >= t->items && item < t->items + t->itemCount) {
            return item;
        }
    }
    return nullptr;
}

// Caller holds the lock: the item behind a resource handle of that module, or null for a foreign or
// made-up handle, so that a wrong handle reads nothing instead of stray memory.
const platform::ResourceItem* checkedItem(HMODULE module, HRSRC resource) {
    if (resource == nullptr) {
        return nullptr;
    }
    Registry& r = registry();
    if (Module* m = moduleOf(r, module)) {
        if (const platform::ResourceItem* item = itemOf(*m, resource)) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    if (name == nullptr || type == nullptr) {
        return nullptr;
    }
    const Key nameKey = keyOf(name);
    const Key typeKey = keyOf(type);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    Module* m = moduleOf(r, module);
    if (m == nullptr) {
        return nullptr;
    }
    for (const platform::ResourceTable* t : m->tables) {
        for (size_t i = 0; i < t->itemCount; ++i) {
            const platform::ResourceItem& item = t->items[i];
            if (matches(typeKey, item.typeName, item.typeId) && matches(nameKey, item.name, item.id)) {
                return reinterpret_cast<HRSRC>(const_cast<platform::ResourceItem*>(&item));
            }
        }
    }
    return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    std::lock_guard<std::mutex> guard(registry().lock);
    const platform::ResourceItem* item = checkedItem(module, resource);
    return item ? const_cast<unsigned char*>(item->data) : nullptr;
}

// The loaded handle is the bytes themselves, as on the handset.
LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    std::lock_guard<std::mutex> guard(registry().lock);
    const platform::ResourceItem* item = checkedItem(module, resource);
    return item ? static_cast<DWORD>(item->size) : 0;
}

BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax < 0) {
        return 0;
    }
    const platform::ResourceString* found = nullptr;
    if (id <= 0xFFFF) {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        if (Module* m = moduleOf(r, instance)) {
            for (const platform::ResourceTable* t : m->tables) {
                const platform::ResourceString* end = t->strings + t->stringCount;
                const platform::ResourceString* s = std::lower_bound(
                    t->strings, end, id, [](const platform::ResourceString& e, UINT v) { return e.id < v; });
                if (s != end && s->id == id) {
                    found = s;
                    break;
                }
            }
        }
    }
    if (bufferMax == 0) {
        *reinterpret_cast<const wchar_t**>(buffer) = found ? found->text : L"";
        return found ? static_cast<int>(found->length) : 0;
    }
    size_t n = found ? std::min(found->length, static_cast<size_t>(bufferMax - 1)) : 0;
    if (n != 0) {
        std::wmemcpy(buffer, found->text, n);
    }
    buffer[n] = L'\0';
    return static_cast<int>(n);
}

namespace platform {

HMODULE registerResourceTable(const ResourceTable* table) {
    if (table == nullptr) {
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    Module* m = &r.main;
    if (!isMainName(table->module)) {
        m = nullptr;
        for (Module& candidate : r.named) {
            if (candidate.name == table->module) {
                m = &candidate;
                break;
            }
        }
        if (m == nullptr) {
            r.named.push_back(Module{table->module, {}});
            m = &r.named.back();
        }
    }
    if (std::find(m->tables.begin(), m->tables.end(), table) == m->tables.end()) {
        m->tables.push_back(table);
    }
    return m == &r.main ? GetModuleHandleW(nullptr) : reinterpret_cast<HMODULE>(m);
}

void unregisterResourceTable(const ResourceTable* table) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto drop = [table](Module& m) { std::erase(m.tables, table); };
    drop(r.main);
    for (Module& m : r.named) {
        drop(m);
    }
}

// The kernel's handle of the program is the one name of its module.
HMODULE mainModule() {
    return GetModuleHandleW(nullptr);
}

size_t resourceSizeAt(const void* data) {
    if (data == nullptr) {
        return 0;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto search = [data](const Module& m) -> size_t {
        for (const platform::ResourceTable* t : m.tables) {
            for (size_t i = 0; i < t->itemCount; ++i) {
                if (t->items[i].data == data) {
                    return t->items[i].size;
                }
            }
        }
        return 0;
    };
    if (size_t n = search(r.main)) {
        return n;
    }
    for (const Module& m : r.named) {
        if (size_t n = search(m)) {
            return n;
        }
    }
    return 0;
}

HMODULE resourceModule(const wchar_t* name) {
    if (isMainName(name)) {
        return mainModule();
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (Module& m : r.named) {
        if (m.name == name) {
            return reinterpret_cast<HMODULE>(&m);
        }
    }
    return nullptr;
}

} // namespace platform
