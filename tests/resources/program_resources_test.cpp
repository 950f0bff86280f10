// Every resource the programs' own code loads is in the program's table: bitmaps, PNG images, strings,
// dialog templates, menu bars and the database files, found by scanning the sources (source_scan.h) and
// looked up in the tables that kivo_maps_resources and kivo_updater_resources build for the programs
// (here in modules of their own). Calls whose ids the scan cannot settle are accounted for one by one
// below, most by asking the program's own maps; a new one fails until it is settled or accounted for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "core/Settings.h"
#include "platform/resources.h"
#include "screens/menu/MenuBuilders.h"
#include "screens/subway/SubwayCaptionRow.h"
#include "source_scan.h"
#include "toolkit/menu/MenuModel.h"
#include "toolkit/tableview/TableViewRows.h"

using namespace resscan;

namespace {

using Ids = std::vector<std::pair<Kind, int>>;

// Where the programs hand an id to the platform, directly or through a function the scan cannot read
// into (a kind or type argument, or ids kept in a member).
const std::vector<Loader> kLoaders = {
    {"loadString", 1, 0, Kind::String},
    {"LoadStringW", 4, 1, Kind::String},
    {"LoadBitmapW", 2, 1, Kind::Bitmap},
    {"FindResourceW", 3, 1, Kind::Png, -1, 2},
    {"loadImage", 5, 1, Kind::Bitmap, 4},
    {"loadImageResource", 3, 1, Kind::Bitmap, 2},
    {"BaseWindow", 1, 0, Kind::Dialog},
    {"createMenuBar", 2, 1, Kind::RcData},
    {"createMenuBarEx", 3, 1, Kind::RcData},
    {"setThreePartBitmaps", 6, 0, Kind::Bitmap},
    {"setThreePartBitmaps", 6, 1, Kind::Bitmap},
    {"setThreePartBitmaps", 6, 2, Kind::Bitmap},
    {"setThreePartBitmaps", 6, 3, Kind::Bitmap},
    {"setThreePartBitmaps", 6, 4, Kind::Bitmap},
    {"setThreePartBitmaps", 6, 5, Kind::Bitmap},
    {"init", 8, 7, Kind::Bitmap}, // TextButton::init, its six bitmaps
};

Ids pngs(const std::set<int>& ids) {
    Ids out;
    for (int id : ids) {
        out.push_back({Kind::Png, id});
    }
    return out;
}

Ids strings(std::initializer_list<int> ids) {
    Ids out;
    for (int id : ids) {
        out.push_back({Kind::String, id});
    }
    return out;
}

Ids transitIcons(int (*map)(int)) {
    std::set<int> ids;
    for (int code = 0; code < 100000; ++code) {
        ids.insert(map(code));
    }
    return pngs(ids);
}

// The images of every row of the menus the program builds.
Ids menuImages() {
    Ids out;
    std::function<void(MenuModel*)> walk = [&](MenuModel* m) {
        const MenuItemRecord& r = m->record();
        for (uint32_t id : {r.icon, r.checkedMarkImage, r.uncheckedMarkImage}) {
            if (id) {
                out.push_back({Kind::Png, int(id)});
            }
        }
        for (uint32_t id : {r.normalBitmap, r.pressedBitmap}) {
            if (id) {
                out.push_back({Kind::Bitmap, int(id)});
            }
        }
        for (int i = 0; i < m->itemCount(); ++i) {
            walk(m->itemAt(i));
        }
    };
    for (MenuModel* menu :
         {makeMainMenuModel(), makeMapContextMenuModel(), makeMapTypeMenuModel(*Settings::instance())}) {
        std::unique_ptr<MenuModel> owned(menu);
        walk(menu);
    }
    return out;
}

Ids lineImages() {
    std::set<int> ids;
    for (int32_t line = -1; line < 30; ++line) {
        UINT six[6] = {};
        if (subwayLineImages(line, six)) {
            ids.insert(six, six + 6);
        }
    }
    ids.erase(0);
    return pngs(ids);
}

// A call the scan cannot settle: the file, the expression as the scan names it, and the ids it loads.
struct Account {
    const char* file;
    const char* expression;
    std::function<Ids()> ids; // null: the ids are scanned where they are given
};

const std::vector<Account>& accounts() {
    static const std::vector<Account> list = {
        {"app/toolkit/tableview/TableViewRows.cpp", "transitInlineIconId(code)",
         [] { return transitIcons(transitInlineIconId); }},
        {"app/screens/route/TransitPages.cpp", "transitTypeIconId(codeOf(step->type()))",
         [] { return transitIcons(transitTypeIconId); }},
        // busIconOf: 206 + the bus kind 0..8, 215 for any other.
        {"app/screens/busstop/BusStopPage.cpp", "busIconOf(bus->busTypeIndex())",
         [] {
             return pngs({206, 207, 208, 209, 210, 211, 212, 213, 214, 215});
         }},
        {"app/toolkit/menu/PopupMenu.cpp", "record.icon", menuImages},
        {"app/toolkit/menu/PopupMenu.cpp", "record.checkedMarkImage", menuImages},
        {"app/toolkit/menu/PopupMenu.cpp", "record.uncheckedMarkImage", menuImages},
        {"app/toolkit/menu/PopupMenu.cpp", "record.normalBitmap", menuImages},
        {"app/toolkit/menu/PopupMenu.cpp", "record.pressedBitmap", menuImages},
        {"app/screens/subway/SubwayCaptionRow.cpp", "m_imageIds[]", lineImages},
        // The three web-page rows of a station (1006 to 1008): their titles and addresses.
        {"app/screens/subway/SubwayPages.cpp", "kFirstLastText + n",
         [] {
             return strings({66, 67, 68});
         }},
        {"app/screens/subway/SubwayPages.cpp", "kFirstLastAddress + n",
         [] {
             return strings({70, 71, 72});
         }},
        // Scanned where they are given: "res:<id>" names, setThreePartBitmaps, TextButton::init.
        {"MapEngine/map/image/WinDrawableBuilder.cpp", "id & 0xFFFF", nullptr},
        {"MapEngine/map/image/WinDrawableBuilder.cpp", "parseResId(name)", nullptr},
        {"app/toolkit/ImageButton.cpp", "m_ids[]", nullptr},
        {"app/toolkit/TextButton.cpp", "bitmapIds", nullptr},
        {"app/toolkit/TextButton.cpp", "bitmapIds + 3", nullptr},
    };
    return list;
}

struct Program {
    const char* name;
    const wchar_t* module;
    std::vector<std::string> sources;
};

const std::vector<Program> kPrograms = {
    {"kivo-maps", L"kivo-maps", {"app/", "MapEngine/"}},
    {"kivo-maps-updater", L"kivo-maps-updater", {"updater/"}},
};

bool present(HMODULE module, Kind kind, int id) {
    if (kind == Kind::String) {
        const wchar_t* text = nullptr;
        return LoadStringW(module, UINT(id), reinterpret_cast<LPWSTR>(&text), 0) > 0;
    }
    const LPCWSTR types[] = {nullptr, RT_BITMAP, L"PNG", RT_DIALOG, RT_RCDATA, L"DATABASEFILES"};
    return FindResourceW(module, MAKEINTRESOURCEW(id), types[int(kind)]) != nullptr;
}

class ProgramResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scan = new Scan(KIVO_SOURCE_DIR, {"app", "MapEngine", "updater"});
        scan->run(kLoaders);
    }
    static void TearDownTestSuite() {
        delete scan;
        scan = nullptr;
    }
    static bool accounted(const Unsettled& u, const Account& a) {
        return u.file == a.file && u.expression == a.expression;
    }
    static Scan* scan;
};

Scan* ProgramResources::scan = nullptr;

TEST_F(ProgramResources, EveryIdTheCodeLoadsIsInItsProgramsTable) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        HMODULE module = platform::resourceModule(program.module);
        ASSERT_NE(module, nullptr);
        std::vector<Use> uses = scan->uses(program.sources);
        std::set<const Account*> taken;
        for (const Unsettled& u : scan->unsettled(program.sources)) {
            const Account* account = nullptr;
            for (const Account& a : accounts()) {
                account = accounted(u, a) ? &a : account;
            }
            if (!account) {
                ADD_FAILURE() << u.file << ":" << u.line << " (" << u.function << "): " << u.loader
                              << " loads '" << u.expression
                              << "', which the scan cannot settle: name the ids as constants, or account for "
                                 "the call in this test";
                continue;
            }
            if (taken.insert(account).second && account->ids) {
                for (const auto& [kind, id] : account->ids()) {
                    uses.push_back({kind, id, u.file + ":" + std::to_string(u.line)});
                }
            }
        }
        std::map<std::pair<Kind, int>, std::string> missing;
        for (const Use& use : uses) {
            if (!present(module, use.kind, use.id)) {
                missing.emplace(std::make_pair(use.kind, use.id), use.where);
            }
        }
        std::ostringstream list;
        for (const auto& [what, where] : missing) {
            list << "\n  " << kindName(what.first) << " " << what.second << " (" << where << ")";
        }
        EXPECT_TRUE(missing.empty()) << program.name << " lacks:" << list.str();
        EXPECT_GT(uses.size(), 20u); // the scan found the program's loads at all
    }
    // Every account still names a call of the code.
    for (const Account& a : accounts()) {
        bool used = false;
        for (const Unsettled& u : scan->unsettled({""})) {
            used = used || accounted(u, a);
        }
        EXPECT_TRUE(used) << a.file << ": '" << a.expression << "' is loaded no more: drop its account";
    }
}

// The scan follows ids through the program's own functions: constants, members, parameters handed on,
// "res:%d" names, row tables, and constructors that pass a template on.
TEST_F(ProgramResources, TheScanFollowsIdsThroughTheProgramsOwnFunctions) {
    std::set<std::pair<Kind, int>> found;
    for (const Use& u : scan->uses({"app/", "MapEngine/"})) {
        found.insert({u.kind, u.id});
    }
    const struct {
        Kind kind;
        int id;
        const char* how;
    } cases[] = {
        {Kind::Png, 22355, "an array of parameters named \"res:%d\" (the zoom buttons)"},
        {Kind::Png, 21402, "a column of a table of rows named \"res:%d\" (the engine's images)"},
        {Kind::Bitmap, 615, "a member's default, drawn through two functions (the tabs)"},
        {Kind::Bitmap, 500, "a row pushed into a list (the save-picture dialog)"},
        {Kind::String, 18, "a constant through three functions to LoadStringW (the panorama)"},
        {Kind::String, 123, "a constant of the e-mail's link"},
        {Kind::Dialog, 324, "a template handed on by two constructors (the CCTV regions)"},
        {Kind::RcData, 475, "a menu bar of a constant of another header"},
        {Kind::DatabaseFiles, 488, "a resource type handed on with its id"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(found.count({c.kind, c.id})) << kindName(c.kind) << " " << c.id << ": " << c.how;
    }
}

// One table per program: an id that two of its indexes give is refused when the table is built.
TEST(ProgramResourceTable, AnIdGivenByTwoIndexesFailsTheBuild) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kivo-rc-twice";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.png") << "a";
    std::ofstream(dir / "first.txt") << "PNG 5 a.png\n";
    std::ofstream(dir / "second.txt") << "PNG 5 a.png\n";
    std::ofstream(dir / "strings.txt") << "7 \"x\"\n";
    std::ofstream(dir / "third.txt") << "STRINGTABLE strings.txt\n";
    std::ofstream(dir / "fourth.txt") << "STRINGTABLE strings.txt\n";
    auto run = [&](const std::string& a, const std::string& b) {
        const std::string command = std::string(KIVO_RC) + " --folder " + dir.string() + " --index " + a +
                                    " --folder " + dir.string() + " --index " + b + " --output " +
                                    (dir / "out.cpp").string() + " 2>&1";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        const int status = pipe ? pclose(pipe) : -1;
        return std::make_pair(status, output);
    };
    auto [status, output] = run("first.txt", "second.txt");
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("second.txt:1: resource PNG #5 given twice (first at"), std::string::npos)
        << output;
    std::tie(status, output) = run("third.txt", "fourth.txt");
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("string 7 given twice"), std::string::npos) << output;
    std::tie(status, output) = run("first.txt", "third.txt");
    EXPECT_EQ(status, 0) << output;
    std::filesystem::remove_all(dir);
}

} // namespace
