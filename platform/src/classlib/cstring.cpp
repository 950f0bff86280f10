// CStringW.
#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "platform/classlib.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace {
// The longest text Format makes; longer results are cut.
constexpr size_t kMaxFormatted = size_t(1) << 20;

bool blank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}
} // namespace

int CStringW::Compare(const wchar_t* s) const {
    // Null compares as an empty string.
    return wcscmp(_s.c_str(), s ? s : L"");
}

int CStringW::CompareNoCase(const wchar_t* s) const {
    return _wcsicmp(_s.c_str(), s ? s : L"");
}

void CStringW::FormatV(const wchar_t* format, va_list args) {
    // The result is built in full before it replaces _s, so an argument may point into this
    // string's old text. A null format empties the string.
    _s = format ? platform::formatWide(kMaxFormatted, format, args) : std::wstring();
}

void CStringW::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CStringW::AppendFormat(const wchar_t* format, ...) {
    if (!format) {
        return;
    }
    va_list args;
    va_start(args, format);
    _s += platform::formatWide(kMaxFormatted, format, args);
    va_end(args);
}

wchar_t* CStringW::GetBuffer(int minLength) {
    // Grows but doesn't shrink, and keeps the text. Until ReleaseBuffer runs, the length counts
    // the null padding too.
    if (minLength > int(_s.size())) {
        _s.resize(size_t(minLength), L'\0');
    }
    return _s.data();
}

wchar_t* CStringW::GetBufferSetLength(int length) {
    _s.resize(size_t(std::max(0, length)), L'\0');
    return _s.data();
}

void CStringW::ReleaseBuffer(int newLength) {
    // A negative length cuts at the first null: "abc" written into a buffer of 10 leaves 3
    // characters. Any other length is limited to the current size, so this can't grow the text.
    size_t n = newLength < 0 ? wcsnlen(_s.data(), _s.size()) : std::min(size_t(newLength), _s.size());
    _s.resize(n);
}

CStringW CStringW::Left(int count) const {
    // Counts out of range are clamped: on "abc", 10 gives the whole text and -1 gives an empty
    // one.
    return CStringW(_s.substr(0, size_t(std::clamp(count, 0, GetLength()))));
}

CStringW CStringW::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CStringW(_s.substr(_s.size() - size_t(count)));
}

CStringW CStringW::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    int rest = GetLength() - first;
    // A negative count takes the rest. On "abcdef", first 4 with count 10 is cut to 2 and gives
    // "ef".
    count = count < 0 ? rest : std::min(count, rest);
    return CStringW(_s.substr(size_t(first), size_t(count)));
}

int CStringW::Find(wchar_t ch, int start) const {
    if (start < 0 || start > GetLength()) {
        return -1;
    }
    size_t at = _s.find(ch, size_t(start));
    return at == std::wstring::npos ? -1 : int(at);
}

int CStringW::Find(const wchar_t* sub, int start) const {
    // A start equal to the length is allowed; an empty sub is found there.
    if (!sub || start < 0 || start > GetLength()) {
        return -1;
    }
    size_t at = _s.find(sub, size_t(start));
    return at == std::wstring::npos ? -1 : int(at);
}

int CStringW::ReverseFind(wchar_t ch) const {
    size_t at = _s.rfind(ch);
    return at == std::wstring::npos ? -1 : int(at);
}

int CStringW::Replace(const wchar_t* from, const wchar_t* to) {
    if (!from || !*from) {
        return 0;
    }
    // Copied, because either pointer may lead into the text that is about to change.
    const std::wstring f = from, t = to ? to : L"";
    int n = 0;
    // The search resumes behind the inserted text, so a replacement containing the pattern can't
    // loop: "a" to "aa" turns "aba" into "aabaa" and counts 2.
    for (size_t at = _s.find(f); at != std::wstring::npos; at = _s.find(f, at + t.size())) {
        _s.replace(at, f.size(), t);
        ++n;
    }
    return n;
}

int CStringW::Replace(wchar_t from, wchar_t to) {
    int n = 0;
    for (wchar_t& c : _s) {
        if (c == from) {
            c = to;
            ++n;
        }
    }
    return n;
}

int CStringW::Insert(int index, const wchar_t* s) {
    if (s) {
        // An index outside the text inserts at the nearer end; a null s inserts nothing.
        _s.insert(size_t(std::clamp(index, 0, GetLength())), s);
    }
    return GetLength();
}

int CStringW::Delete(int index, int count) {
    // A count running past the end erases up to the end; a bad index or count changes nothing.
    if (index >= 0 && index < GetLength() && count > 0) {
        _s.erase(size_t(index), size_t(count));
    }
    return GetLength();
}

CStringW& CStringW::TrimLeft() {
    size_t i = 0;
    while (i < _s.size() && blank(_s[i])) {
        ++i;
    }
    _s.erase(0, i);
    return *this;
}

CStringW& CStringW::TrimRight() {
    while (!_s.empty() && blank(_s.back())) {
        _s.pop_back();
    }
    return *this;
}

CStringW& CStringW::Trim() {
    // The right side goes first, so erasing at the front has fewer characters to move.
    return TrimRight().TrimLeft();
}

CStringW& CStringW::MakeUpper() {
    for (wchar_t& c : _s) {
        // Maps one character to one, so the length stays the same; the mapping follows the C
        // locale setting.
        c = wchar_t(std::towupper(wint_t(c)));
    }
    return *this;
}

CStringW& CStringW::MakeLower() {
    for (wchar_t& c : _s) {
        c = wchar_t(std::towlower(wint_t(c)));
    }
    return *this;
}

BOOL CStringW::LoadString(UINT id) {
    const wchar_t* text = nullptr;
    // A buffer size of 0 makes LoadStringW store a pointer to the resource text instead of copying
    // it. That text need not end in a null, so the returned length decides how much is copied
    // below.
    int n = ::LoadStringW(classlibResourceInstance(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || !text) {
        // On failure the string keeps its former text.
        return FALSE;
    }
    _s.assign(text, size_t(n));
    return TRUE;
}
