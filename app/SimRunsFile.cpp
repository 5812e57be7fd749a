#include "app/SimRunsFile.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "app/SimJobs.h"
#include "app/TuningOptions.h"
#include "platform/engine/NumberText.h"

namespace {
using engine::Json;

// ---- writing ----------------------------------------------------------------------------------

// A double in full, as the CSV writes it; one that JSON cannot hold is null, as a worker sends it,
// and a negative zero keeps its sign.
std::string NumberText(double v) {
  if (!std::isfinite(v)) return "null";
  if (v == 0 && std::signbit(v)) return "-0.0";
  return engine::ShortestText(v);
}

std::string Dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// j as compact JSON, as dump() writes it but for its doubles.
void Write(const Json& j, std::string& out) {
  if (j.is_number_float()) {
    out += NumberText(j.get<double>());
  } else if (j.is_object()) {
    out += '{';
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it != j.begin()) out += ',';
      out += Dumped(Json(it.key())) + ':';
      Write(it.value(), out);
    }
    out += '}';
  } else if (j.is_array()) {
    out += '[';
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it != j.begin()) out += ',';
      Write(*it, out);
    }
    out += ']';
  } else {
    out += Dumped(j);
  }
}

Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

std::string FileSha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return in.bad() || !in.is_open() ? std::string() : Sha256Hex(bytes);
}

// What decides how a seed plays besides the seed, the bot and the play time. The --set values
// by key, a key's last value counting, as the run applies them.
Json Settings(const SimOptions& options, const SimRun& run, const std::string& adsSha256) {
  std::map<std::string, std::string> sets;
  for (const std::string& text : options.game.sets)
    if (std::string key, value; SplitSet(text, key, value)) sets[key] = value;
  const std::string& source = options.game.remoteConfig;
  Json j = Json::object();
  j["source"] = run.remoteValues.empty() ? "authored" : source.empty() ? "kept in the save" : source;
  j["sha256"] = TextOrNull(run.remoteValues);
  j["set"] = sets;
  j["ads"] =
      options.game.ads.empty() ? Json(nullptr) : Json{{"file", options.game.ads}, {"sha256", TextOrNull(adsSha256)}};
  j["data"] = TextOrNull(options.game.dataDir);
  return j;
}

// Every milestone row of the report, reached or not, by the report's name.
Json Milestones(const SimRun& run) {
  Json j = Json::object();
  for (const SimRow& row : SimReport::Rows({run}))
    if (row.lowerIsBetter)
      j[row.name] = {{"minutes", row.spread.median ? Json(*row.spread.median) : Json(nullptr)},
                     {"reached", row.spread.reached > 0}};
  return j;
}

// The report's checkpoints the run lasted to.
Json Checkpoints(const SimRun& run) {
  Json list = Json::array();
  for (double m : kSimCheckpoints) {
    if (m > run.minutes) break;
    if (const SimSample* s = SimReport::SampleAt(run, m))
      list.push_back(
          {{"minute", m}, {"factory", s->factory + 1}, {"money", s->money}, {"incomePerSecond", s->incomePerSecond}});
  }
  return list;
}

// ---- reading ----------------------------------------------------------------------------------

// One line of a file, as read.
struct Line {
  std::string where;  // "FILE line N"
  Json json;
  SimRun run;
};

// One way two runs can have been played differently: its value on a line, and how a refusal says it.
struct Aspect {
  Json (*of)(const Json& line);
  std::string (*said)(const Json& line);
};

std::string BotSaid(const Json& l) { return "the " + l.at("bot").get<std::string>() + " bot"; }
std::string MinutesSaid(const Json& l) { return NumberText(l.at("minutes").get<double>()) + " minutes of play"; }
std::string RemoteSaid(const Json& l) {
  const Json& s = l.at("settings");
  if (s.at("sha256").is_null()) return "the authored settings";
  return "the remote values " + s.at("sha256").get<std::string>().substr(0, 12) + " (" +
         s.at("source").get<std::string>() + ")";
}
std::string SetSaid(const Json& l) {
  std::string text;
  for (const auto& [key, value] : l.at("settings").at("set").get<std::map<std::string, std::string>>())
    text += (text.empty() ? "--set " : " ") + key + "=" + value;
  return text.empty() ? "no --set" : text;
}
std::string AdsSaid(const Json& l) {
  const Json& ads = l.at("settings").at("ads");
  if (ads.is_null()) return "the content's ad network";
  const Json& sha256 = ads.at("sha256");
  return "--ads " + ads.at("file").get<std::string>() + " (" +
         (sha256.is_null() ? "unread" : sha256.get<std::string>().substr(0, 12)) + ")";
}
std::string DataSaid(const Json& l) {
  const Json& data = l.at("settings").at("data");
  return data.is_null() ? "a new save for each run" : "the save in " + data.get<std::string>();
}

// The paths and URLs the values came from are left out: the same document from two machines
// plays alike.
const Aspect kAspects[] = {
    {[](const Json& l) { return l.at("version"); },
     [](const Json& l) { return "version " + l.at("version").get<std::string>(); }},
    {[](const Json& l) { return l.at("bot"); }, BotSaid},
    {[](const Json& l) { return l.at("minutes"); }, MinutesSaid},
    {[](const Json& l) { return l.at("settings").at("sha256"); }, RemoteSaid},
    {[](const Json& l) { return l.at("settings").at("set"); }, SetSaid},
    {[](const Json& l) {
       const Json& ads = l.at("settings").at("ads");
       return ads.is_null() ? ads : ads.at("sha256");
     },
     AdsSaid},
    {[](const Json& l) { return l.at("settings").at("data"); }, DataSaid},
};

// A line's run, whose seed and minutes must be the line's own; throws SimMergeRefused saying what
// is wrong.
Line ReadLine(const std::string& where, const std::string& text) {
  Line line{where, Json::parse(text, nullptr, false), {}};
  if (line.json.is_discarded()) throw SimMergeRefused(where + " is not JSON");
  try {
    line.run = SimRunFromJson(line.json.at("run"));
    if (line.run.seed != line.json.at("seed").get<unsigned>() ||
        line.run.minutes != line.json.at("minutes").get<double>())
      throw std::runtime_error("its seed or minutes are not its run's");
    for (const Aspect& a : kAspects) a.of(line.json), a.said(line.json);  // each is there, of its type
  } catch (const std::exception& e) {
    // "[json.exception.out_of_range.403] key 'run' not found" says it without its tag
    std::string why = e.what();
    if (why.rfind("[json.exception.", 0) == 0) why.erase(0, why.find("] ") + 2);
    throw SimMergeRefused(where + " is not a run as --emit-runs writes it (" + why + ")");
  }
  return line;
}

std::vector<Line> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SimMergeRefused(path + " cannot be read");
  std::vector<Line> lines;
  std::string text;
  for (int n = 1; std::getline(in, text); ++n)
    if (text.find_first_not_of(" \t\r") != std::string::npos)
      lines.push_back(ReadLine(path + " line " + std::to_string(n), text));
  if (in.bad()) throw SimMergeRefused(path + " cannot be read");
  if (lines.empty()) throw SimMergeRefused(path + " holds no runs");
  return lines;
}

// Runs played differently give no one report, whichever of them the report would speak for.
void ExpectPlayedAlike(const Line& first, const Line& line) {
  for (const Aspect& a : kAspects)
    if (a.of(line.json) != a.of(first.json))
      throw SimMergeRefused(line.where + " (seed " + std::to_string(line.run.seed) + ") was played with " +
                            a.said(line.json) + ", " + first.where + " (seed " + std::to_string(first.run.seed) +
                            ") with " + a.said(first.json) + "; one report needs runs played alike");
}
}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) hex += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
  return hex;
}

std::string SimRunLines(const SimOptions& options, const std::vector<SimRun>& runs) {
  const std::string adsSha256 = options.game.ads.empty() ? "" : FileSha256(options.game.ads);
  std::string out;
  for (const SimRun& run : runs) {
    const Json line = {{"seed", run.seed},
                       {"version", FACTORY_VERSION},
                       {"bot", AutoPlayPolicy::NameOf(options.style)},
                       {"minutes", run.minutes},
                       {"settings", Settings(options, run, adsSha256)},
                       {"milestones", Milestones(run)},
                       {"checkpoints", Checkpoints(run)},
                       {"run", SimRunToJson(run)}};
    Write(line, out);
    out += '\n';
  }
  return out;
}

std::vector<SimRun> MergeRunLines(const std::vector<std::string>& paths) {
  std::vector<Line> lines;
  std::map<unsigned, std::string> seen;  // seed -> where
  std::set<std::string> named;
  for (const std::string& path : paths) {
    if (!named.insert(path).second) throw SimMergeRefused(path + " is named twice; a merge takes each seed once");
    for (Line& line : ReadFile(path)) {
      if (!lines.empty()) ExpectPlayedAlike(lines.front(), line);
      const auto [at, fresh] = seen.emplace(line.run.seed, line.where);
      if (!fresh)
        throw SimMergeRefused("seed " + std::to_string(line.run.seed) + " is in " + at->second + " and again in " +
                              line.where + "; a merge takes each seed once");
      lines.push_back(std::move(line));
    }
  }
  if (lines.empty()) throw SimMergeRefused("the files hold no runs");
  std::vector<SimRun> runs;
  for (Line& line : lines) runs.push_back(std::move(line.run));
  std::sort(runs.begin(), runs.end(), [](const SimRun& a, const SimRun& b) { return a.seed < b.seed; });
  return runs;
}

std::string MissingSeeds(const std::vector<SimRun>& runs) {
  std::string text;
  for (size_t i = 1; i < runs.size(); ++i) {
    const unsigned from = runs[i - 1].seed + 1, to = runs[i].seed - 1;
    if (from > to) continue;
    text += (text.empty() ? "" : ", ") + std::to_string(from) + (from == to ? "" : ".." + std::to_string(to));
  }
  return text;
}
