#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel.h"
#include "platform/resources.h"

namespace {

HMODULE testModule() {
    return platform::resourceModule(L"restest");
}

std::string bytesOf(HMODULE module, HRSRC r) {
    HGLOBAL g = LoadResource(module, r);
    const char* p = static_cast<const char*>(LockResource(g));
    return p ? std::string(p, SizeofResource(module, r)) : std::string();
}

TEST(Resources, StringsAreCopiedCutAndTerminated) {
    HMODULE m = testModule();
    ASSERT_NE(m, nullptr);
    wchar_t buf[260];
    EXPECT_EQ(LoadStringW(m, 3, buf, 260), 2);
    EXPECT_STREQ(buf, L"취소");
    EXPECT_EQ(LoadStringW(m, 58, buf, 260), 11);
    EXPECT_STREQ(buf, L"검색결과 더보기...");
    EXPECT_EQ(LoadStringW(m, 100, buf, 260), int(wcslen(L"tab\tquote\" backslash\\ → end")));
    EXPECT_STREQ(buf, L"tab\tquote\" backslash\\ → end");

    // Cut to the buffer, always terminated.
    wchar_t small[3] = {L'x', L'x', L'x'};
    EXPECT_EQ(LoadStringW(m, 58, small, 3), 2);
    EXPECT_STREQ(small, L"검색");
    wchar_t one[1] = {L'x'};
    EXPECT_EQ(LoadStringW(m, 58, one, 1), 0);
    EXPECT_EQ(one[0], L'\0');
}

TEST(Resources, SizeZeroAnswersReadOnlyPointer) {
    const wchar_t* text = nullptr;
    EXPECT_EQ(LoadStringW(testModule(), 92, reinterpret_cast<LPWSTR>(&text), 0), 6);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text, 6), L"교통요금 :");
    EXPECT_EQ(text[6], L'\0');
}

TEST(Resources, MissingStringsAreEmpty) {
    wchar_t buf[16] = L"stale";
    EXPECT_EQ(LoadStringW(testModule(), 2, buf, 16), 0);
    EXPECT_STREQ(buf, L"");
    wcscpy(buf, L"stale");
    EXPECT_EQ(LoadStringW(testModule(), 65535, buf, 16), 0); // present, but empty
    EXPECT_STREQ(buf, L"");
    wcscpy(buf, L"stale");
    EXPECT_EQ(LoadStringW(testModule(), 0x10001, buf, 16), 0); // beyond 16 bits: never id 1
    EXPECT_STREQ(buf, L"");
    const wchar_t* text = nullptr;
    EXPECT_EQ(LoadStringW(testModule(), 7, reinterpret_cast<LPWSTR>(&text), 0), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, L"");
    EXPECT_EQ(LoadStringW(testModule(), 3, nullptr, 10), 0);
}

TEST(Resources, ModulesKeepTheirOwnTables) {
    wchar_t buf[64];
    EXPECT_EQ(LoadStringW(testModule(), 1, buf, 64), 9);
    EXPECT_STREQ(buf, L"Kivo Maps");
    // The program's own module: by its handle and by a null one.
    EXPECT_EQ(LoadStringW(platform::mainModule(), 1, buf, 64), 11);
    EXPECT_STREQ(buf, L"main module");
    EXPECT_EQ(LoadStringW(nullptr, 1, buf, 64), 11);
    EXPECT_EQ(platform::mainModule(), GetModuleHandleW(nullptr));
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 1, buf, 64), 11);
    EXPECT_EQ(LoadStringW(nullptr, 3, buf, 64), 0);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCE(349), L"DATABASEFILES"), nullptr);
    EXPECT_EQ(platform::resourceModule(L"nosuchmodule"), nullptr);
    // A handle that is no module finds nothing.
    int notAModule = 0;
    EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(&notAModule), MAKEINTRESOURCE(349), L"DATABASEFILES"),
              nullptr);
    EXPECT_EQ(LoadStringW(reinterpret_cast<HMODULE>(&notAModule), 1, buf, 64), 0);
}

TEST(Resources, CustomTypesNamesAndNumbers) {
    HMODULE m = testModule();
    struct Case {
        LPCWSTR name;
        LPCWSTR type;
        std::string bytes;
    };
    const std::string seeds = "맛집,200\n은행,200\n서울역,400\n";
    const Case cases[] = {
        {MAKEINTRESOURCE(349), L"DATABASEFILES", seeds},
        {MAKEINTRESOURCE(349), L"databaseFiles", seeds}, // named types ignore case
        {L"#349", L"DATABASEFILES", seeds},              // "#n" is the number n
        {MAKEINTRESOURCE(475), RT_RCDATA, std::string("\x00\x01\x02\xff\x22\x5c\x3f\x3f\x3d", 9)},
        {L"HI_RES_AWARE", L"CEUX", std::string("\x01\x00", 2)},
        {L"hi_res_aware", L"ceux", std::string("\x01\x00", 2)},
        {MAKEINTRESOURCE(206), L"PNG", "PNGDATA"},
        {MAKEINTRESOURCE(363), L"DATABASEFILES", std::string("\x00\x01\x02\xff\x22\x5c\x3f\x3f\x3d", 9)},
    };
    for (const Case& c : cases) {
        HRSRC r = FindResourceW(m, c.name, c.type);
        ASSERT_NE(r, nullptr) << (IS_INTRESOURCE(c.name) ? -1 : 0);
        EXPECT_EQ(bytesOf(m, r), c.bytes);
    }
}

TEST(Resources, BitmapsArePackedDibs) {
    HMODULE m = testModule();
    HRSRC r = FindResourceW(m, MAKEINTRESOURCE(164), RT_BITMAP);
    ASSERT_NE(r, nullptr);
    std::string dib = bytesOf(m, r);
    ASSERT_EQ(dib.size(), 48u); // 40-byte header and one padded row
    uint32_t headerSize;
    std::memcpy(&headerSize, dib.data(), 4);
    EXPECT_EQ(headerSize, 40u);
}

TEST(Resources, MissingResourcesAreNull) {
    HMODULE m = testModule();
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCE(350), L"DATABASEFILES"), nullptr);
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCE(349), L"PNG"), nullptr);
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCE(349), RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceW(m, L"349", L"DATABASEFILES"), nullptr); // a name, not a number
    EXPECT_EQ(FindResourceW(m, L"#", L"DATABASEFILES"), nullptr);
    EXPECT_EQ(FindResourceW(m, L"#99999", L"DATABASEFILES"), nullptr);
    EXPECT_EQ(FindResourceW(m, nullptr, L"PNG"), nullptr);
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCE(206), nullptr), nullptr);
    EXPECT_EQ(LoadResource(m, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_EQ(SizeofResource(m, nullptr), 0u);
    // A made-up handle reads nothing.
    int bogus[8] = {};
    EXPECT_EQ(LoadResource(m, reinterpret_cast<HRSRC>(bogus)), nullptr);
    EXPECT_EQ(SizeofResource(m, reinterpret_cast<HRSRC>(bogus)), 0u);
}

TEST(Resources, LookupsFromManyThreads) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            wchar_t buf[32];
            for (int i = 0; i < 2000; ++i) {
                if (LoadStringW(testModule(), 4, buf, 32) != 2 ||
                    FindResourceW(testModule(), MAKEINTRESOURCE(349), L"DATABASEFILES") == nullptr) {
                    ++failures;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
