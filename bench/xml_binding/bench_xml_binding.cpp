// Binding the largest answers of the stand-in's world (a 50-item place search, a transit answer with a
// routing of every kind) into their models, against a bare libxml2 SAX pass over the same bytes that only
// counts the events.
//   bench_xml_binding [benchmark options]   prints the ratio binding / bare pass per answer (goal: at
//   most 1.4)
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../tests/services/BindSupport.h"
#include "MapService.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "services/model/AnswerSchemas.h"
#include "services/xml/SaxReader.h"
#include "services/xml/XmlBinder.h"

namespace {

std::map<std::string, std::string> gAnswers;
std::map<std::string, int> gTypes;
std::map<std::string, double> gRatios;

// One answer bound into its models and released again, as the executor does it.
void bindOnce(const std::string& xml, int type) {
    AutoreleasePoolScope pool;
    bindtest::BindingHandler handler(type);
    SaxReader* reader = SaxReader::create();
    reader->setHandler(&handler);
    reader->parseMemory(reinterpret_cast<const uint8_t*>(xml.data()), static_cast<int32_t>(xml.size()));
    reader->release();
    BaseObject* root = handler.binder.takeRoot();
    benchmark::DoNotOptimize(root);
    if (root) {
        root->release();
    }
}

void bindAnswer(benchmark::State& state, const std::string& name) {
    const std::string& xml = gAnswers[name];
    const int type = gTypes[name];
    for (auto _ : state) {
        bindOnce(xml, type);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

struct Counts {
    long starts = 0, ends = 0, texts = 0;
};

void countStart(void* context, const xmlChar*, const xmlChar**) {
    static_cast<Counts*>(static_cast<xmlParserCtxtPtr>(context)->_private)->starts += 1;
}
void countEnd(void* context, const xmlChar*) {
    static_cast<Counts*>(static_cast<xmlParserCtxtPtr>(context)->_private)->ends += 1;
}
void countText(void* context, const xmlChar*, int) {
    static_cast<Counts*>(static_cast<xmlParserCtxtPtr>(context)->_private)->texts += 1;
}

void bareOnce(const std::string& xml) {
    Counts counts;
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(xml.data(), static_cast<int>(xml.size()));
    std::memset(context->sax, 0, sizeof *context->sax);
    context->sax->startElement = countStart;
    context->sax->endElement = countEnd;
    context->sax->characters = countText;
    context->replaceEntities = 1;
    context->_private = &counts;
    xmlParseDocument(context);
    xmlFreeParserCtxt(context);
    benchmark::DoNotOptimize(counts);
}

void bareSaxPass(benchmark::State& state, const std::string& name) {
    const std::string& xml = gAnswers[name];
    for (auto _ : state) {
        bareOnce(xml);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The ratio itself: batches of the two passes alternate, each timed in this thread's CPU time, so that the
// load of a shared machine falls on both alike.
void alternating(benchmark::State& state, const std::string& name) {
    const std::string& xml = gAnswers[name];
    const int type = gTypes[name];
    constexpr int kBatch = 20;
    double bound = 0, bare = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        for (int i = 0; i < kBatch; ++i) {
            bindOnce(xml, type);
        }
        double t1 = threadSeconds();
        for (int i = 0; i < kBatch; ++i) {
            bareOnce(xml);
        }
        double t2 = threadSeconds();
        bound += t1 - t0;
        bare += t2 - t1;
    }
    state.counters["ratio"] = bare > 0 ? bound / bare : 0;
    gRatios[name] = bare > 0 ? bound / bare : 0;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The median of the repetitions when there are several: the machine is shared.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !medians.count(run.run_name.str())) {
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
                medians.insert(run.run_name.str());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

bool makeAnswers() {
    using namespace kivo::standin;
    static ServiceWorld world;
    std::string error;
    if (!world.load(defaultDataFolder(), error)) {
        std::fprintf(stderr, "bench_xml_binding: %s\n", error.c_str());
        return false;
    }
    const ServiceParams search = {{"q", "서울특별시"}, {"type", ""},    {"pageNo", "1"},
                                  {"result", "50"},    {"x", "501043"}, {"y", "1120809"}};
    gAnswers["place_search_50"] = searchAnswer(world, search, {}).body;
    gTypes["place_search_50"] = 0;
    gAnswers["transit_every_kind"] = transitRouteAnswer(world, {}, {}).body;
    gTypes["transit_every_kind"] = 4;
    return gAnswers["place_search_50"].find("<item ") != std::string::npos;
}

} // namespace

int main(int argc, char** argv) {
    // Five repetitions unless told otherwise; the ratio compares their medians.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    bool given = false;
    for (int i = 1; i < argc; ++i) {
        given |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    }
    if (!given) {
        args.push_back(repetitions.data());
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (!makeAnswers()) {
        return 1;
    }
    createGlobalAutoreleasePool();
    xmlInitParser();
    for (const auto& [name, xml] : gAnswers) {
        benchmark::RegisterBenchmark(("bind/" + name).c_str(), bindAnswer, name);
        benchmark::RegisterBenchmark(("bare_sax/" + name).c_str(), bareSaxPass, name);
        benchmark::RegisterBenchmark(("alternating/" + name).c_str(), alternating, name)->Repetitions(1);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, xml] : gAnswers) {
        auto bind = reporter.times.find("bind/" + name);
        auto bare = reporter.times.find("bare_sax/" + name);
        if (bind != reporter.times.end() && bare != reporter.times.end() && bare->second > 0) {
            std::printf("ratio binding/bare SAX pass for %s (%zu bytes), medians of the runs above: %.2f\n",
                        name.c_str(), xml.size(), bind->second / bare->second);
        }
        if (gRatios.count(name)) {
            std::printf(
                "ratio binding/bare SAX pass for %s (%zu bytes), alternating batches: %.2f (goal <= 1.4)\n",
                name.c_str(), xml.size(), gRatios[name]);
        }
    }
    benchmark::Shutdown();
    return 0;
}
