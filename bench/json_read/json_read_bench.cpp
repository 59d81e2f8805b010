// Reading cached chat messages into record-like values: the JSON view over
// simdjson against nlohmann's own parser, which is what the start-up load of
// the message cache would otherwise pay. Prints both figures and their ratio.

#include "foundation/json.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Full size: the cache of a heavy user; smoke: enough to run every path.
constexpr std::size_t kFullMessages = 100000;
// 200 is past the longest cycle in makeTexts (i % 90), and past the 105 messages in which the
// every-3rd, every-5th and every-7th cases meet in all combinations, so a smoke run still covers
// each variation.
constexpr std::size_t kSmokeMessages = 200;

// Both readers fill this same struct, so their timings cover the same conversions. Links and
// images are kept only as counts.
struct Message {
  QString code, parent, roomcode, usercode, username, userimage, message, utctime, type, insertdate;
  QStringList unreads;
  int links = 0;
  int images = 0;
  bool isBlocked = false;
  bool isNoti = false;
};

// Every value derives from the index, so two runs with the same count parse identical texts. The
// keys boxcode, cachedfile, attachedfiles and schedule are read by neither reader and only add
// parsing work.
std::vector<std::string> makeTexts(std::size_t count) {
  std::vector<std::string> texts;
  texts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    tixo::Json j = tixo::Json::object();
    j["parent"] = i % 7 == 0 ? std::to_string(i - 1) : "";
    j["code"] = std::to_string(1000000 + i);
    j["boxcode"] = nullptr;
    j["isblocked"] = false;
    j["roomcode"] = std::to_string(5000 + i % 40);
    j["usercode"] = std::to_string(200 + i % 90);
    j["message"] =
        "안녕하세요, 오늘 " + std::to_string(i % 12) + "교시 수업 자료를 올립니다. See https://example.org/x";
    j["utctime"] = "2024-03-05 14:07:09.120Z";
    j["username"] = "김선생" + std::to_string(i % 90);
    j["userimage"] = std::to_string(300 + i % 90);
    tixo::Json link = {{"title", "Example"},
                       {"description", "A page"},
                       {"mimetype", tixo::Json::array()},
                       {"url", "https://example.org/x"},
                       {"homepage", "https://example.org"},
                       {"thumbimage", ""},
                       {"image", nullptr}};
    // Two shapes on purpose: every third message holds the link array as JSON text inside a
    // string, the others a plain empty array. Message 3 needs a second parse and counts 1 link;
    // message 4 counts 0.
    j["linkdatas"] = i % 3 == 0 ? tixo::Json(tixo::jsonText(tixo::Json::array({link}))) : tixo::Json::array();
    j["attachedimages"] = i % 5 == 0 ? tixo::Json::array({{{"content_type", "IMAGE"},
                                                           {"filename", "abc.png"},
                                                           {"content_data",
                                                            {{"content_type", "IMAGE"},
                                                             {"filename", "photo.png"},
                                                             {"extension", "png"},
                                                             {"identifier", nullptr},
                                                             {"filesize", 123456}}}}})
                                     : tixo::Json::array();
    j["cachedfile"] = nullptr;
    j["attachedfiles"] = tixo::Json::array();
    j["isnoti"] = false;
    // Mixes strings with a bare number, so readers must turn both into text: message 7 gives
    // "202", "203" and 250.
    j["unreads"] = tixo::Json::array({std::to_string(200 + i % 5), std::to_string(201 + i % 5), 250});
    j["type"] = std::to_string(i % 4);
    j["schedule"] = tixo::Json::array();
    j["insertdate"] = "2024-03-05 14:07:09.120Z";
    texts.push_back(tixo::jsonText(j));
  }
  return texts;
}

// Returns a Message that holds its own values; BM_View keeps the parsed document alive until this
// call has returned.
Message readView(const tixo::JsonView m) {
  Message r;
  r.code = m.textOr("code", QStringLiteral("unknown"));
  r.parent = m.textOr("parent", QString());
  r.roomcode = m.textOr("roomcode", QString());
  r.usercode = m.textOr("usercode", QString());
  r.username = m.string("username");
  r.userimage = m.textOr("userimage", QString());
  r.message = m.string("message");
  r.utctime = m.string("utctime");
  r.type = m.text("type");
  r.insertdate = m.string("insertdate");
  for (const tixo::JsonView u : m.list("unreads").items()) r.unreads << u.text();
  r.links = int(m.list("linkdatas", tixo::JsonText::Accept).size());
  r.images = int(m.list("attachedimages", tixo::JsonText::Accept).size());
  r.isBlocked = m.boolean("isblocked");
  r.isNoti = m.boolean("isnoti");
  return r;
}

// A missing key and a null both give the fallback. An empty string is neither, so the "" that most
// messages have as parent goes through valueText.
QString text(const tixo::Json& j, const char* key, const QString& fallback) {
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  return tixo::valueText(*it);
}

Message readNlohmann(const tixo::Json& j) {
  Message r;
  r.code = text(j, "code", QStringLiteral("unknown"));
  r.parent = text(j, "parent", QString());
  r.roomcode = text(j, "roomcode", QString());
  r.usercode = text(j, "usercode", QString());
  r.username = text(j, "username", QString());
  r.userimage = text(j, "userimage", QString());
  r.message = text(j, "message", QString());
  r.utctime = text(j, "utctime", QString());
  r.type = text(j, "type", QStringLiteral("null"));
  r.insertdate = text(j, "insertdate", QString());
  // at() throws when the key is missing, unlike the lookups through text(), so this reader depends
  // on makeTexts writing unreads, linkdatas and attachedimages every time.
  for (const auto& u : j.at("unreads")) r.unreads << tixo::valueText(u);
  const auto& links = j.at("linkdatas");
  // The string test matters: nlohmann reports size 1 for any string, so without it the count would
  // still look right here while the inner parse went unmeasured.
  r.links = int(links.is_string() ? tixo::Json::parse(links.get<std::string>()).size() : links.size());
  r.images = int(j.at("attachedimages").size());
  // The default covers a missing key only; a null stored under it would throw a type error.
  r.isBlocked = j.value("isblocked", false);
  r.isNoti = j.value("isnoti", false);
  return r;
}

// Borrowed from main, which sets it before the benchmarks run and keeps the vector until they are
// done. Benchmark functions receive only their State, hence the global.
const std::vector<std::string>* gTexts = nullptr;

void BM_View(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& t : *gTexts) {
      // Parsing is inside the timed loop, as is the release of the document and the Message;
      // building the texts is not.
      const tixo::JsonDocument doc = tixo::JsonDocument::parse(t);
      Message m = readView(doc.root());
      benchmark::DoNotOptimize(m);
    }
  }
  // One iteration reads the whole cache, so 10 iterations over 200 texts count as 2,000 items.
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(gTexts->size()));
}

void BM_Nlohmann(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& t : *gTexts) {
      const tixo::Json j = tixo::Json::parse(t);
      Message m = readNlohmann(j);
      benchmark::DoNotOptimize(m);
    }
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(gTexts->size()));
}

// Notes each run's time on its way to the normal console output, so that main can compute the
// ratio afterwards.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The time is per iteration, in the unit the benchmark was registered with. A name reported
    // again overwrites its earlier figure.
    for (const Run& r : runs) seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<char*> args;
  // Starts at 0 because Initialize expects the program name first; --smoke is taken out here as it
  // is not one of the library's flags.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  const std::vector<std::string> texts = makeTexts(smoke ? kSmokeMessages : kFullMessages);
  gTexts = &texts;
  std::size_t bytes = 0;
  for (const std::string& t : texts) bytes += t.size();
  std::printf("messages %zu, JSON bytes %zu\n", texts.size(), bytes);

  benchmark::RegisterBenchmark("view_over_simdjson", BM_View)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("nlohmann_parse", BM_Nlohmann)->Unit(benchmark::kMillisecond);
  // Initialize removes the flags it recognises and lowers the count in place, so it needs a
  // modifiable int and array.
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The keys must match the registered names exactly. A benchmark left out by a filter reads as 0
  // here, since operator[] inserts a zero.
  const double view = reporter.seconds["view_over_simdjson"];
  const double nl = reporter.seconds["nlohmann_parse"];
  // Both times are in milliseconds, so the units cancel: 300 against 100 prints 3.00, and above 1
  // the view is faster. The test also prevents a division by zero.
  if (view > 0 && nl > 0) std::printf("ratio nlohmann/view %.2f\n", nl / view);
  return 0;
}
