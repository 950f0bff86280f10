// Suggestions for a typed initial-consonant prefix over a word history of 10,000 user words (plus the
// seed words), against one indexed SQLite query on the same database selecting the same rows.
//   bench_stores [benchmark options]   prints the ratio suggestions / indexed query (goal: at most 3),
//   taken from batches of the two that alternate, as the binding benchmark takes its ratio
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/store/JamoText.h"
#include "foundation/store/StorePlatform.h"
#include "foundation/store/WordHistory.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

constexpr int kUserWords = 10000;
const wchar_t* kFolder = L"\\bench";

// State shared by the benchmarks. `root` is the temporary directory that stands for the handset,
// `file` the database inside it, which both `words` and the plain connection `baseline` work on.
struct Fixture {
    std::string root;
    std::string file;
    std::unique_ptr<AutoreleasePoolScope> pool;
    std::unique_ptr<WordHistory> words;
    sqlite3* baseline = nullptr;
};
// Set by setUp and deleted by tearDown; the benchmark functions use it without a check, so they
// may run only between the two.
Fixture* gFixture = nullptr;

// Random words of two to five Hangul syllables, in the order they were searched.
void addUserWords(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // One transaction around the loop; otherwise SQLite would commit each of the 10,000 inserts on
    // its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO word_history (key, chosungKey, address, posX, posY, priority, hitcount, "
                       "updatetime, wordType, reserved) VALUES(?, ?, '', 1.0, 2.0, 1, 1, ?, 1, 1)",
                       -1, &insert, nullptr);
    // The fixed seed gives the same words on every run, so figures from different runs compare.
    std::mt19937 random(7);
    for (int i = 0; i < kUserWords; ++i) {
        std::u16string word;
        const int syllables = 2 + static_cast<int>(random() % 4);
        for (int s = 0; s < syllables; ++s) {
            // The sum runs from U+AC00 to U+D7A3, the precomposed Hangul syllables, so one UTF-16
            // unit is a whole syllable.
            word.push_back(static_cast<char16_t>(0xAC00 + random() % 11172));
        }
        std::string utf8;
        std::string key;
        jamo::utf16ToUtf8(word, utf8);
        jamo::chosungKeyOfUtf8(utf8, key);
        // SQLITE_TRANSIENT has SQLite copy the text: the bindings survive sqlite3_reset, while
        // `utf8` and `key` end with this pass of the loop.
        sqlite3_bind_text(insert, 1, utf8.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, key.c_str(), -1, SQLITE_TRANSIENT);
        // Each word is one second newer than the one before, so ordering by updatetime descending
        // starts with the last word inserted.
        sqlite3_bind_double(insert, 3, 1.6e9 + i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The order matters: the root is set before the folder is resolved, the template is copied before
// the table gets its directory, and the user words go in through a connection that is closed
// before `baseline` opens.
void setUp() {
    gFixture = new Fixture();
    char pattern[] = "/tmp/kivo-bench-stores-XXXXXX";
    gFixture->root = mkdtemp(pattern);
    platform::setHandsetRoot(gFixture->root);
    gFixture->pool = std::make_unique<AutoreleasePoolScope>();
    const std::string folder = platform::nativePath(kFolder);
    std::filesystem::create_directories(folder);
    gFixture->file = folder + "/history.db";
    std::filesystem::copy_file(std::string(KIVO_BENCH_DB_TEMPLATE_DIR) + "/history.db", gFixture->file);
    platform::beginConsoleCapture(); // no engine platform part here: its missing folders are logged
    gFixture->words = std::make_unique<WordHistory>();
    gFixture->words->table()->setDbDirectory(BasicString::create(kFolder));
    gFixture->words->table()->installDatabase();
    platform::endConsoleCapture();
    addUserWords(gFixture->file);
    sqlite3_open(gFixture->file.c_str(), &gFixture->baseline);
}

// Releases the database users before the directory is removed, and `words` before the pool that
// was opened ahead of it. The error code keeps a failed removal from throwing.
void tearDown() {
    sqlite3_close(gFixture->baseline);
    gFixture->words.reset();
    gFixture->pool.reset();
    std::error_code ignored;
    std::filesystem::remove_all(gFixture->root, ignored);
    delete gFixture;
}

// The pool scope in each call keeps autoreleased objects from piling up in the fixture's pool over
// many iterations, and its cost is part of the measured time. The count is read before the scope
// closes; -1 tells a null list from an empty one.
int suggestOnce(const wchar_t* typed) {
    AutoreleasePoolScope scope;
    WordHistoryEntityList* list = gFixture->words->search(BasicString::create(typed), true);
    benchmark::DoNotOptimize(list);
    return list ? list->count() : -1;
}

void suggestions(benchmark::State& state, const wchar_t* typed) {
    int found = 0;
    for (auto _ : state) {
        found = suggestOnce(typed);
    }
    // The count from the last iteration; the same counter in indexedQuery shows whether both sides
    // found equally many rows.
    state.counters["results"] = found;
}

// The same rows in SQL alone: the prefix range on the chosungKey index, newest first, at most 51.
struct IndexedQuery {
    // Builds the half-open range [key, upper) that holds the strings starting with the key. A key
    // ending in ㄱ (bytes E3 84 B1) gets a bound ending in E3 84 B2. UTF-8 has no byte FF, so the
    // increment can't wrap; the key must not be empty, as back() needs a last byte.
    explicit IndexedQuery(const wchar_t* typed) {
        AutoreleasePoolScope scope;
        key = makeChosungKey(BasicString::create(typed))->utf8();
        upper = key;
        upper.back() = static_cast<char>(static_cast<unsigned char>(upper.back()) + 1);
    }
    // Prepares and finalizes the statement on every call, so parsing and planning count in the
    // query's time.
    int once() const {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(
            gFixture->baseline,
            "SELECT key, address, posX, posY FROM word_history WHERE chosungKey >= ? AND chosungKey "
            "< ? ORDER BY updatetime DESC, priority ASC LIMIT 51",
            -1, &statement, nullptr);
        // SQLITE_STATIC makes no copy; `key` and `upper` are members and outlive the statement.
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, upper.c_str(), -1, SQLITE_STATIC);
        int found = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
            ++found;
        }
        sqlite3_finalize(statement);
        return found;
    }
    std::string key, upper;
};

void indexedQuery(benchmark::State& state, const wchar_t* typed) {
    // Built ahead of the loop, so deriving the key range is not timed.
    IndexedQuery query(typed);
    int found = 0;
    for (auto _ : state) {
        found = query.once();
    }
    state.counters["results"] = found;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Filled by alternating and read by main after the runs, keyed by the typed prefix; a later run of
// the same benchmark overwrites the earlier ratio.
std::map<std::string, double> gRatios;

// The ratio itself: batches of the two sides alternate, each timed in this thread's CPU time, so that the
// load of a shared machine falls on both alike.
void alternating(benchmark::State& state, const std::string& name, const wchar_t* typed) {
    IndexedQuery query(typed);
    // One iteration is ten suggestions and then ten queries, so the time the library prints for it
    // covers twenty calls.
    constexpr int kBatch = 10;
    double suggested = 0, queried = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        for (int i = 0; i < kBatch; ++i) {
            suggestOnce(typed);
        }
        // Ends the first batch and starts the second. Sums of 0.030 s and 0.012 s would give a
        // ratio of 2.5.
        double t1 = threadSeconds();
        for (int i = 0; i < kBatch; ++i) {
            query.once();
        }
        double t2 = threadSeconds();
        suggested += t1 - t0;
        queried += t2 - t1;
    }
    const double ratio = queried > 0 ? suggested / queried : 0;
    state.counters["ratio"] = ratio;
    gRatios[name] = ratio;
}

// Collects each run's time per iteration by name, so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps plain runs and skips aggregates such as the mean of repetitions; with repetitions the
    // last one stays. The base call still prints the table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setUp();
    const struct {
        const char* name;
        const wchar_t* typed;
    } prefixes[] = {{"ㅅㅇ", L"ㅅㅇ"}, {"ㄱ", L"ㄱ"}, {"ㅁㅈㄱ", L"ㅁㅈㄱ"}};
    for (const auto& p : prefixes) {
        const std::string name = p.name;
        benchmark::RegisterBenchmark(("suggestions/" + name).c_str(), suggestions, p.typed);
        benchmark::RegisterBenchmark(("indexed_query/" + name).c_str(), indexedQuery, p.typed);
        benchmark::RegisterBenchmark(("alternating/" + name).c_str(), alternating, name, p.typed);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& p : prefixes) {
        const std::string name = p.name;
        auto search = reporter.times.find("suggestions/" + name);
        auto query = reporter.times.find("indexed_query/" + name);
        // A benchmark filter on the command line can leave out either side, and then no ratio is
        // printed.
        if (search != reporter.times.end() && query != reporter.times.end() && query->second > 0) {
            std::printf("ratio suggestions/indexed query for %s over %d words, runs above: %.2f\n",
                        name.c_str(), kUserWords, search->second / query->second);
        }
        // Asking count first keeps operator[] from inserting a zero for a prefix whose alternating
        // benchmark did not run.
        if (gRatios.count(name)) {
            std::printf("ratio suggestions/indexed query for %s over %d words, alternating batches: %.2f "
                        "(goal <= 3)\n",
                        name.c_str(), kUserWords, gRatios[name]);
        }
    }
    tearDown();
    benchmark::Shutdown();
    return 0;
}
