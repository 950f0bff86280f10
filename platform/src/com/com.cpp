// CoCreateInstance over the layer's class table; the task allocator. The areas that have classes register
// them (the imaging factory from its own file), so this area calls none of them.
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/com.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {
struct Classes {
    std::mutex mu;
    std::vector<std::pair<CLSID, platform::ComClassFactory>> list;
};
Classes& classes() {
    static Classes* c = new Classes;
    return *c;
}
} // namespace

namespace platform {
void registerComClass(REFCLSID clsid, ComClassFactory factory) {
    Classes& c = classes();
    std::lock_guard<std::mutex> g(c.mu);
    for (auto& e : c.list) {
        if (e.first == clsid) {
            e.second = factory;
            return;
        }
    }
    c.list.emplace_back(clsid, factory);
}
} // namespace platform

HRESULT CoInitializeEx(LPVOID, DWORD) {
    return S_OK;
}

void CoUninitialize() {}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD, REFIID iid, LPVOID* object) {
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    if (outer) {
        return CLASS_E_NOAGGREGATION;
    }
    platform::ComClassFactory factory = nullptr;
    {
        Classes& c = classes();
        std::lock_guard<std::mutex> g(c.mu);
        for (auto& e : c.list) {
            if (e.first == clsid) {
                factory = e.second;
            }
        }
    }
    return factory ? factory(iid, object) : REGDB_E_CLASSNOTREG;
}

LPVOID CoTaskMemAlloc(size_t size) {
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(LPVOID memory) {
    std::free(memory);
}
