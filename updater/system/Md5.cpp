// MD5 over OpenSSL's digest interface.
#include "updater/system/Md5.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "platform/fs.h"
#include "platform/kernel.h"

namespace updater {
namespace {

// Frees the OpenSSL context on every return path. The allocation can fail and leave ctx null, so
// both users test it before handing it to OpenSSL.
struct DigestContext {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
};

std::wstring hexOf(const unsigned char* digest, unsigned size) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring text;
    for (unsigned i = 0; i < size; ++i) {
        // High four bits first, so the byte 0xAF becomes "af". md5OfFile compares this text
        // exactly, so changing the digit case here would make lower-case expected digests fail.
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 15]);
    }
    return text;
}

struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

} // namespace

bool md5Hex(const void* bytes, size_t length, unsigned algorithm, std::wstring& text) {
    DigestContext d;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    // The tests run left to right and stop at the first failure, so a null context never reaches
    // the digest calls. On failure text keeps its old value.
    if (algorithm != kAlgorithmMd5 || !d.ctx || EVP_DigestInit_ex(d.ctx, EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(d.ctx, bytes, length) != 1 || EVP_DigestFinal_ex(d.ctx, digest, &size) != 1) {
        return false;
    }
    text = hexOf(digest, size);
    return true;
}

int md5OfFile(const std::wstring& path, const std::wstring& expected, unsigned algorithm) {
    // The file is opened before the algorithm is checked, so one that cannot be opened gives -1
    // even with an unsupported algorithm. Share mode 0 asks for sole use of the file while it is
    // hashed.
    FileHandle file{
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
        return -1;
    }
    DigestContext d;
    if (algorithm != kAlgorithmMd5 || !d.ctx || EVP_DigestInit_ex(d.ctx, EVP_md5(), nullptr) != 1) {
        return 255;
    }
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.handle, buffer.data(), DWORD(buffer.size()), &got, nullptr)) {
            return 255;
        }
        // At the end of the file ReadFile succeeds with zero bytes, which is the normal way out of
        // the loop. An empty file leaves at once and gets the digest of no data.
        if (got == 0) {
            break;
        }
        if (EVP_DigestUpdate(d.ctx, buffer.data(), got) != 1) {
            return 255;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (EVP_DigestFinal_ex(d.ctx, digest, &size) != 1) {
        return 255;
    }
    return hexOf(digest, size) == expected ? 0 : 1;
}

} // namespace updater
