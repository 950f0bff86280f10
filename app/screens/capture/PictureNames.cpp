// Picture names: what may stand in a file name, and the first free one.
#include "screens/capture/PictureNames.h"

#include <cwctype>

#include "platform/fs.h"
#include "platform/text.h"

namespace {

// Turns address text and typed text into file names and finds a path that is not yet in use. The
// dialog first shows the proposed name, then passes what its field holds through pictureStem, and
// only an accepted stem goes on to uniquePicturePath. No state is kept between calls.
constexpr int kMaxCounter = 9999;

bool forbidden(wchar_t c) {
    return c < 0x20 || wcschr(L"\\/:*?\"<>|", c) != nullptr;
}

std::wstring trimmed(const std::wstring& text, const wchar_t* edge) {
    const size_t first = text.find_first_not_of(edge);
    if (first == std::wstring::npos) {
        return L"";
    }
    return text.substr(first, text.find_last_not_of(edge) - first + 1);
}

bool endsWithJpg(const std::wstring& name) {
    if (name.size() < 4) {
        return false;
    }
    std::wstring tail = name.substr(name.size() - 4);
    for (wchar_t& c : tail) {
        c = (wchar_t)std::towlower((wint_t)c);
    }
    return tail == L".jpg";
}

} // namespace

std::wstring proposedPictureName(const std::wstring& address) {
    std::wstring kept;
    for (wchar_t c : address) {
        if (!forbidden(c)) {
            kept.push_back(c);
        }
    }
    kept = trimmed(kept, L" \t.");
    if (kept.size() > kPictureStemMax) {
        kept.resize(kPictureStemMax);
        // The cut may have left a blank or a dot at the new end, so the ends are trimmed again.
        kept = trimmed(kept, L" \t.");
    }
    return kept.empty() ? L"nonamed.jpg" : kept;
}

bool pictureStem(const std::wstring& typed, std::wstring& stem) {
    std::wstring name = trimmed(typed, L" \t");
    if (endsWithJpg(name)) {
        name.resize(name.size() - 4);
    }
    // A typed ".jpg" alone is empty by now and is refused; "nonamed.jpg" has become "nonamed", so
    // the ending is not doubled later.
    if (name.empty() || name.size() > kPictureStemMax || name.find_first_not_of(L'.') == std::wstring::npos) {
        return false;
    }
    for (wchar_t c : name) {
        if (forbidden(c)) {
            return false;
        }
    }
    stem = name;
    return true;
}

std::wstring uniquePicturePath(const std::wstring& folder, const std::wstring& stem) {
    std::wstring name = stem + L".jpg";
    for (int counter = 1; counter <= kMaxCounter; ++counter) {
        if (counter > 1) {
            wchar_t numbered[16];
            _snwprintf(numbered, 16, L"(%d).jpg", counter);
            name = stem + numbered;
        }
        std::wstring path;
        if (!platform::joinOutsidePath(folder, name, path)) {
            return L"";
        }
        // Any failure to read the attributes counts as a free name. With a.jpg and a(2).jpg
        // present, the third round returns a(3).jpg.
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            return path;
        }
    }
    return L"";
}
