#include "foundation/engine/JoinPath.h"

#include <string>

#include "foundation/core/BasicString.h"

BasicString* joinPath(BasicString* directory, BasicString* file) {
    std::wstring path;
    if (directory && directory->c_str()) {
        path = directory->c_str();
    }
    if (file && file->c_str()) {
        if (!path.empty() && path.back() != L'/' && path.back() != L'\\') {
            path += L'\\';
        }
        path += file->c_str();
    }
    return BasicString::createFromStdString(path);
}

BasicString* joinPath(BasicString* directory, const wchar_t* file) {
    return joinPath(directory, file ? BasicString::create(file) : nullptr);
}
