/*
 * Condenses the runs of one configuration into rows, a text table and a JSON report. A getter
 * picks one figure from each run, Across or Every collects the values, and SimSpread::Of reduces
 * them to median, lowest, highest and the number of runs that had one; the formatters then turn
 * that into text or JSON. The first run decides the length, the factories and the tiers reported,
 * so the runs passed in should share one configuration. Rows, Table and ToJson need at least one
 * run. SimCompare builds on the same rows and JSON, so their names, order and keys matter there
 * too.
 */
#include "app/SimReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>

#include "game/control/LevelSettings.h"

namespace {
// The factories and tiers a report has rows for: the first run's, which played the content.
size_t FactoriesOf(const std::vector<SimRun>& runs) { return runs.empty() ? 0 : runs.front().factoryUnlock.size(); }
size_t TiersOf(const std::vector<SimRun>& runs) { return runs.empty() ? 0 : runs.front().firstTier.size(); }

// A run's minute at index i, none where the run has no such entry.
std::optional<double> At(const std::vector<std::optional<double>>& minutes, size_t i) {
  return i < minutes.size() ? minutes[i] : std::nullopt;
}

// The tier's name by its pay index, as the tier table has it.
std::string TierName(size_t payIndex) {
  // An index outside the tier table still gets a distinct name, counted from one: index 7 becomes
  // "tier 8".
  const std::optional<Tier> tier = TierFromPayIndex(static_cast<int>(payIndex));
  return tier ? InfoOf(*tier).name : "tier " + std::to_string(payIndex + 1);
}

std::string Minutes(std::optional<double> m) {
  if (!m) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", *m);
  return b;
}

// Picks the unit by the amount itself: 1234567 prints as "1.23M" and 1500 as "1.5K". A negative
// amount falls through to the last form and is printed whole.
std::string Money(double x) {
  char b[32];
  if (x >= 1e9)
    std::snprintf(b, sizeof b, "%.2fB", x / 1e9);
  else if (x >= 1e6)
    std::snprintf(b, sizeof b, "%.2fM", x / 1e6);
  else if (x >= 1e3)
    std::snprintf(b, sizeof b, "%.1fK", x / 1e3);
  else
    std::snprintf(b, sizeof b, "%.0f", x);
  return b;
}

// Takes a double because a spread holds doubles, and has the same signature as Money so that
// WithSpread can be given either. A median between two counts is rounded here; CountJson keeps the
// half.
std::string Count(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.0f", x);
  return b;
}

template <class Get>
SimSpread Across(const std::vector<SimRun>& runs, Get get) {
  // A run whose getter returns nothing is left out rather than counted as zero. For 10, none and
  // 14 the median is 12 and reached is 2, so a median can rest on fewer runs than were played.
  std::vector<double> v;
  for (const auto& r : runs)
    if (auto m = get(r)) v.push_back(*m);
  return SimSpread::Of(v);
}

// A figure every run has, as a number.
template <class Get>
SimSpread Every(const std::vector<SimRun>& runs, Get get) {
  // Wrapping the figure in an optional that is always filled means no run drops out, so with at
  // least one run the median, lo and hi are set. Totals dereferences them on that ground.
  return Across(runs, [&get](const SimRun& r) { return std::optional<double>(static_cast<double>(get(r))); });
}

// The keys of a count per name over the runs, in order; a run without a key counted none.
std::vector<std::string> KeysOf(const std::vector<SimRun>& runs, std::map<std::string, int64_t> SimRun::*counts) {
  // The set removes duplicates and sorts the names, so the order of the output does not depend on
  // which run used a key first.
  std::set<std::string> keys;
  for (const auto& r : runs)
    for (const auto& [k, v] : r.*counts) keys.insert(k);
  return {keys.begin(), keys.end()};
}
SimSpread CountOf(const std::vector<SimRun>& runs, std::map<std::string, int64_t> SimRun::*counts,
                  const std::string& key) {
  // Uses Every, not Across, so that a run without the key pulls the figure down: counts of 3, none
  // and 5 give median 3 and minimum 0, where leaving the run out would give 4 and 3.
  return Every(runs, [&](const SimRun& r) {
    const auto it = (r.*counts).find(key);
    return it == (r.*counts).end() ? int64_t{0} : it->second;
  });
}

// Stand names in the order the runs built them: the first run's, then any the others added.
std::vector<std::string> StandNames(const std::vector<SimRun>& runs) {
  // Kept in order of first appearance and not sorted, because SimReport::Rows lists the stands in
  // this order and SimCompare::Rows merges by it.
  std::vector<std::string> names;
  for (const auto& r : runs)
    for (const auto& [name, minute] : r.stands)
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  return names;
}
// No value means the run never built the stand, so Across leaves the run out. If a name occurs
// twice, the first entry counts.
std::optional<double> StandMinute(const SimRun& r, const std::string& name) {
  for (const auto& [n, m] : r.stands)
    if (n == name) return m;
  return std::nullopt;
}

// The sample figure at a checkpoint, over the runs that lasted to it.
SimSpread AtCheckpoint(const std::vector<SimRun>& runs, double minute,
                       const std::function<double(const SimSample&)>& get) {
  return Across(runs, [&](const SimRun& r) -> std::optional<double> {
    const SimSample* s = SimReport::SampleAt(r, minute);
    return s ? std::optional<double>(get(*s)) : std::nullopt;
  });
}

// "12 (10..14)" over several runs, "12" for one.
std::string WithSpread(const SimSpread& s, std::string (*format)(double), bool several) {
  // SimSpread::Of sets median, lo and hi together, so this one test covers all three.
  if (!s.median) return "-";
  std::string text = format(*s.median);
  if (several) text += " (" + format(*s.lo) + ".." + format(*s.hi) + ")";
  return text;
}

// A run that earned nothing has a total of zero and gets a share of 0 instead of a division by
// zero.
double Percent(double part, double total) { return total > 0 ? 100.0 * part / total : 0.0; }

void Checkpoints(std::ostringstream& o, const std::vector<SimRun>& runs) {
  const SimRun& r0 = runs.front();
  const bool several = runs.size() > 1;
  o << (several
            ? "\nCheckpoints (median, min..max)\n  minute    factory                   money                income/s\n"
            : "\nCheckpoints (first run)\n  minute  factory        money    income/s\n");
  for (double m : kSimCheckpoints) {
    // Leaving the loop here, instead of skipping, relies on the checkpoints being in ascending
    // order.
    if (m > r0.minutes) break;
    // Guards the single-run branch below, which dereferences the medians unchecked: once the first
    // run has a sample here, each of the three spreads holds at least one value.
    if (!SimReport::SampleAt(r0, m)) continue;
    // The sample holds the factory as an index from 0; the report counts from 1, as the row names
    // do.
    const SimSpread factory = AtCheckpoint(runs, m, [](const SimSample& s) { return s.factory + 1; });
    const SimSpread money = AtCheckpoint(runs, m, [](const SimSample& s) { return s.money; });
    const SimSpread income = AtCheckpoint(runs, m, [](const SimSample& s) { return s.incomePerSecond; });
    char b[256];
    if (several)
      std::snprintf(b, sizeof b, "  %6.0f  %9s  %22s  %22s\n", m, WithSpread(factory, Count, true).c_str(),
                    WithSpread(money, Money, true).c_str(), WithSpread(income, Money, true).c_str());
    else
      std::snprintf(b, sizeof b, "  %6.0f  %7.0f  %11s  %10s\n", m, *factory.median, Money(*money.median).c_str(),
                    Money(*income.median).c_str());
    o << b;
  }
}

void Totals(std::ostringstream& o, const std::vector<SimRun>& runs) {
  const bool several = runs.size() > 1;
  const char* label = several ? " (median, min..max):" : " (first run):";
  o << "\nPurchases" << label;
  for (const auto& k : KeysOf(runs, &SimRun::purchases))
    o << " " << k << " " << WithSpread(CountOf(runs, &SimRun::purchases, k), Count, several);
  o << "\nAds shown" << label;
  const auto formats = KeysOf(runs, &SimRun::adsShown);
  if (formats.empty()) o << " none";
  for (const auto& k : formats) o << " " << k << " " << WithSpread(CountOf(runs, &SimRun::adsShown, k), Count, several);
  // Every run has a revenue, so the three values dereferenced below are set even when no ad was
  // shown.
  const SimSpread revenue = Every(runs, [](const SimRun& r) { return r.adRevenue; });
  char b[256];
  if (several)
    std::snprintf(b, sizeof b, ", revenue %.4f (%.4f..%.4f)\n", *revenue.median, *revenue.lo, *revenue.hi);
  else
    std::snprintf(b, sizeof b, ", revenue %.4f\n", *revenue.median);
  o << b;
  // Shares are worked out within each run and the median is taken afterwards, so the three medians
  // need not add up to 100. Runs split 50/50/0, 50/0/50 and 0/50/50 give 50 for each source.
  auto share = [&runs](double SimRun::*part) {
    return Every(runs,
                 [part](const SimRun& r) { return Percent(r.*part, r.earnedWorkers + r.earnedBoxes + r.earnedIdle); });
  };
  const SimSpread workers = share(&SimRun::earnedWorkers), boxes = share(&SimRun::earnedBoxes),
                  idle = share(&SimRun::earnedIdle);
  if (several)
    std::snprintf(b, sizeof b, "Income sources (median share): workers %.1f%%, boxes %.1f%%, idle %.1f%%\n",
                  *workers.median, *boxes.median, *idle.median);
  else
    std::snprintf(b, sizeof b, "Income sources: workers %.1f%%, boxes %.1f%%, idle %.1f%%\n", *workers.median,
                  *boxes.median, *idle.median);
  o << b;
  const SimRun& r0 = runs.front();
  double minutes = 0, wall = 0;
  // Minutes and wall seconds are summed before dividing, so longer runs weigh more than in a mean
  // of ratios. Two runs of 60 minutes that took 4 and 6 seconds give 7200 / 10, or 720x. Runs
  // played side by side still add their full times, hence "per run".
  for (const auto& r : runs) minutes += r.minutes, wall += r.wallSeconds;
  if (several) {
    std::snprintf(b, sizeof b, "Products %s, boxes %s; simulated at %.0fx real time per run\n",
                  WithSpread(Every(runs, [](const SimRun& r) { return r.spawned; }), Count, true).c_str(),
                  WithSpread(Every(runs, [](const SimRun& r) { return r.boxes; }), Count, true).c_str(),
                  wall > 0 ? minutes * 60 / wall : 0.0);
  } else {
    // The casts match %lld on platforms where int64_t is a long.
    std::snprintf(b, sizeof b, "Products %lld, boxes %lld; simulated at %.0fx real time\n",
                  static_cast<long long>(r0.spawned), static_cast<long long>(r0.boxes),
                  r0.wallSeconds > 0 ? r0.minutes * 60 / r0.wallSeconds : 0.0);
  }
  o << b;
}
}  // namespace

// Taken by value, as sorting must not disturb the caller's order. For 20, 4, 12 and 10 the middle
// pair is 10 and 12, so the median is 11, with lo 4, hi 20 and reached 4. With no values, reached
// is 0 and the other figures stay unset, which the formatters show as a dash or null.
SimSpread SimSpread::Of(std::vector<double> v) {
  SimSpread s;
  s.reached = static_cast<int>(v.size());
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  s.lo = v.front();
  s.hi = v.back();
  return s;
}

// Finds the last sample at or before the minute, so the samples must be in time order. The small
// tolerance accepts a time that rounding left just above the checkpoint. The pointer leads into
// the run's own samples and holds only while they are unchanged.
const SimSample* SimReport::SampleAt(const SimRun& r, double minute) {
  const SimSample* best = nullptr;
  for (const auto& s : r.samples)
    if (s.minute <= minute + 1e-9) best = &s;
  // A run that ended early would otherwise report its final sample at every later checkpoint. With
  // a last sample at 20, minute 30 gives null, while a sample at 29.5 is near enough.
  return best && std::abs(best->minute - minute) < 1.0 ? best : nullptr;
}

// Missing figures are written as null instead of being left out, so the four keys are there for
// every spread and SimCompare::Delta finds them on both sides.
engine::Json SimReport::SpreadJson(const SimSpread& s) {
  engine::Json j = engine::Json::object();
  j["median"] = s.median ? engine::Json(*s.median) : engine::Json(nullptr);
  j["min"] = s.lo ? engine::Json(*s.lo) : engine::Json(nullptr);
  j["max"] = s.hi ? engine::Json(*s.hi) : engine::Json(nullptr);
  j["reached"] = s.reached;
  return j;
}

engine::Json SimReport::CountJson(const SimSpread& s) {
  // Counts stay whole numbers; only a median between two counts has a half.
  auto count = [](const std::optional<double>& v) {
    if (!v) return engine::Json(nullptr);
    // Below 9e15 a double holds every whole number exactly, so the cast loses nothing; larger
    // values stay doubles. Counts of 3 and 4 give min 3 and max 4 as integers and a median of 3.5.
    // SimCompare::Delta keeps a difference whole only if both sides are integers.
    return *v == std::floor(*v) && std::abs(*v) < 9e15 ? engine::Json(static_cast<int64_t>(*v)) : engine::Json(*v);
  };
  engine::Json j = engine::Json::object();
  j["median"] = count(s.median);
  j["min"] = count(s.lo);
  j["max"] = count(s.hi);
  j["reached"] = s.reached;
  return j;
}

// The factory is an index from 0, so 1 asks for the one reported as "factory 2". The result has no
// median when no run unlocked it or the index is out of range.
SimSpread SimReport::UnlockOf(const std::vector<SimRun>& runs, int factory) {
  return Across(runs, [factory](const SimRun& r) { return At(r.factoryUnlock, static_cast<size_t>(factory)); });
}

std::vector<SimRow> SimReport::Rows(const std::vector<SimRun>& runs) {
  // Milestones go in first and checkpoints last, an order SimCompare::Table needs for its
  // headings. SimCompare also matches rows by name and uses the names as JSON keys, so each must
  // be unique and be the same whatever the runs' results.
  std::vector<SimRow> rows;
  // Starts at 1, so the factory at index 0 gets no unlock row.
  for (size_t i = 1; i < FactoriesOf(runs); ++i)
    rows.push_back({"factory " + std::to_string(i + 1) + " unlocked",
                    Across(runs, [i](const SimRun& r) { return At(r.factoryUnlock, i); })});
  for (size_t k = 0; k < TiersOf(runs); ++k)
    rows.push_back({"first " + TierName(k), Across(runs, [k](const SimRun& r) { return At(r.firstTier, k); })});
  for (const auto& name : StandNames(runs))
    rows.push_back({"stand " + name, Across(runs, [&name](const SimRun& r) { return StandMinute(r, name); })});
  rows.push_back({"longest wait, first hour", Every(runs, [](const SimRun& r) { return r.longestWaitFirstHour; })});
  const double minutes = runs.front().minutes;
  for (double m : kSimCheckpoints) {
    if (m > minutes) break;
    char name[64];
    std::snprintf(name, sizeof name, "income/s at %.0f min", m);
    // The false marks a row where more is better, which flips the verdict and moves the row out of
    // the milestones. Unlike the Checkpoints section, the row is added even when the first run has
    // no sample there, so its median may be missing.
    rows.push_back({name, AtCheckpoint(runs, m, [](const SimSample& s) { return s.incomePerSecond; }), false});
  }
  return rows;
}

std::string SimReport::Table(const std::vector<SimRun>& runs) {
  std::ostringstream o;
  const SimRun& r0 = runs.front();
  const bool several = runs.size() > 1;
  o << "Simulated " << r0.minutes << " min of play, " << runs.size() << " run(s)";
  if (several) o << " (median, min..max)";
  o << "\n\nMilestones (minutes)\n";
  // A milestone that no run reached still gets its line, with dashes for the figures.
  for (const SimRow& row : Rows(runs)) {
    if (!row.lowerIsBetter) continue;  // the checkpoints have their own section
    const SimSpread& s = row.spread;
    char b[128];
    if (several)
      std::snprintf(b, sizeof b, "  %-24s %8s  %s..%s\n", row.name.c_str(), Minutes(s.median).c_str(),
                    Minutes(s.lo).c_str(), Minutes(s.hi).c_str());
    else
      std::snprintf(b, sizeof b, "  %-24s %8s\n", row.name.c_str(), Minutes(s.median).c_str());
    o << b;
  }
  Checkpoints(o, runs);
  Totals(o, runs);
  return o.str();
}

engine::Json SimReport::ToJson(const std::vector<SimRun>& runs) {
  using engine::Json;
  const SimRun& r0 = runs.front();
  // One run is the case of several: every figure is its median and spread over the runs, for a
  // single run the run's own figure three times, so that a reader needs one schema.
  Json j = Json::object();
  j["minutes"] = r0.minutes;
  j["runs"] = runs.size();
  Json seeds = Json::array();
  for (const auto& r : runs) seeds.push_back(r.seed);
  j["seeds"] = seeds;
  Json unlock = Json::object();
  // The keys count from one like the row names, so the first entry is "factory2".
  for (size_t i = 1; i < FactoriesOf(runs); ++i)
    unlock["factory" + std::to_string(i + 1)] =
        SpreadJson(Across(runs, [i](const SimRun& r) { return At(r.factoryUnlock, i); }));
  j["unlockMinutes"] = unlock;
  Json tiers = Json::object();
  for (size_t k = 0; k < TiersOf(runs); ++k)
    tiers[TierName(k)] = SpreadJson(Across(runs, [k](const SimRun& r) { return At(r.firstTier, k); }));
  j["firstTierMinutes"] = tiers;
  Json stands = Json::object();
  for (const auto& name : StandNames(runs))
    stands[name] = SpreadJson(Across(runs, [&name](const SimRun& r) { return StandMinute(r, name); }));
  j["standMinutes"] = stands;
  j["longestWaitEndedAtMinute"] = SpreadJson(Every(runs, [](const SimRun& r) { return r.longestWaitEndedAt; }));
  j["longestWaitFirstHourMinutes"] = SpreadJson(Every(runs, [](const SimRun& r) { return r.longestWaitFirstHour; }));
  Json checkpoints = Json::array();
  for (double m : kSimCheckpoints) {
    if (m > r0.minutes) break;
    // Skipped entries shorten the array, and SimCompare::Delta pairs entries by position. Two
    // reports therefore line up only if their first runs have samples at the same checkpoints.
    if (!SampleAt(r0, m)) continue;
    checkpoints.push_back(
        {{"minute", m},
         {"factory", CountJson(AtCheckpoint(runs, m, [](const SimSample& x) { return x.factory + 1; }))},
         {"money", SpreadJson(AtCheckpoint(runs, m, [](const SimSample& x) { return x.money; }))},
         {"incomePerSecond", SpreadJson(AtCheckpoint(runs, m, [](const SimSample& x) { return x.incomePerSecond; }))}});
  }
  j["checkpoints"] = checkpoints;
  Json purchases = Json::object(), ads = Json::object();
  for (const auto& k : KeysOf(runs, &SimRun::purchases)) purchases[k] = CountJson(CountOf(runs, &SimRun::purchases, k));
  for (const auto& k : KeysOf(runs, &SimRun::adsShown)) ads[k] = CountJson(CountOf(runs, &SimRun::adsShown, k));
  j["purchases"] = purchases;
  j["adsShown"] = ads;
  j["adRevenue"] = SpreadJson(Every(runs, [](const SimRun& r) { return r.adRevenue; }));
  // These are the amounts earned, not the percentages that Totals prints, so a reader can work out
  // shares or sums from them.
  j["earned"] = {{"workers", SpreadJson(Every(runs, [](const SimRun& r) { return r.earnedWorkers; }))},
                 {"boxes", SpreadJson(Every(runs, [](const SimRun& r) { return r.earnedBoxes; }))},
                 {"idle", SpreadJson(Every(runs, [](const SimRun& r) { return r.earnedIdle; }))}};
  j["spawned"] = CountJson(Every(runs, [](const SimRun& r) { return r.spawned; }));
  j["boxes"] = CountJson(Every(runs, [](const SimRun& r) { return r.boxes; }));
  double minutes = 0, wall = 0;
  for (const auto& r : runs) minutes += r.minutes, wall += r.wallSeconds;
  // The same ratio of sums as in Totals, with 0 when no wall time was recorded.
  j["speedup"] = wall > 0 ? minutes * 60 / wall : 0.0;
  return j;
}

// Counts from the settings asset and not from a run, so it needs no run to have been played; the
// reports themselves go by the first run's list.
int ContentFactories() {
  return static_cast<int>(engine::Assets::Get<LevelSettings>("LevelSettings").LevelOrder.size());
}
