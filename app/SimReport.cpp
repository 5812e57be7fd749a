#include "app/SimReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {
constexpr double kCheckpoints[] = {1, 5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 480, 600};

std::string Minutes(std::optional<double> m) {
  if (!m) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", *m);
  return b;
}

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

// Median and spread (min..max) of a milestone over the runs that reached it.
struct Spread {
  std::optional<double> median, lo, hi;
  int reached = 0;
};
Spread SpreadOf(std::vector<double> v) {
  Spread s;
  s.reached = static_cast<int>(v.size());
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  s.lo = v.front();
  s.hi = v.back();
  return s;
}

template <class Get>
Spread Across(const std::vector<SimRun>& runs, Get get) {
  std::vector<double> v;
  for (const auto& r : runs)
    if (auto m = get(r)) v.push_back(*m);
  return SpreadOf(v);
}

const SimSample* SampleAt(const SimRun& r, double minute) {
  const SimSample* best = nullptr;
  for (const auto& s : r.samples)
    if (s.minute <= minute + 1e-9) best = &s;
  return best && std::abs(best->minute - minute) < 1.0 ? best : nullptr;
}

engine::Json SpreadJson(const Spread& s) {
  engine::Json j = engine::Json::object();
  j["median"] = s.median ? engine::Json(*s.median) : engine::Json(nullptr);
  j["min"] = s.lo ? engine::Json(*s.lo) : engine::Json(nullptr);
  j["max"] = s.hi ? engine::Json(*s.hi) : engine::Json(nullptr);
  j["reached"] = s.reached;
  return j;
}
}  // namespace

std::string SimReport::Table(const std::vector<SimRun>& runs) {
  std::ostringstream o;
  const SimRun& r0 = runs.front();
  o << "Simulated " << r0.minutes << " min of play, " << runs.size() << " run(s)";
  if (runs.size() > 1) o << " (median, min..max)";
  o << "\n\nMilestones (minutes)\n";
  auto row = [&](const std::string& name, const Spread& s) {
    char b[128];
    if (runs.size() > 1)
      std::snprintf(b, sizeof b, "  %-24s %8s  %s..%s\n", name.c_str(), Minutes(s.median).c_str(),
                    Minutes(s.lo).c_str(), Minutes(s.hi).c_str());
    else
      std::snprintf(b, sizeof b, "  %-24s %8s\n", name.c_str(), Minutes(s.median).c_str());
    o << b;
  };
  for (int i = 1; i < 4; ++i)
    row("factory " + std::to_string(i + 1) + " unlocked", Across(runs, [i](const SimRun& r) { return r.factoryUnlock[i]; }));
  for (Tier t : kTiers)
    row(std::string("first ") + InfoOf(t).name, Across(runs, [t](const SimRun& r) { return r.firstTier[static_cast<size_t>(PayIndex(t))]; }));
  for (const auto& [name, minute] : r0.stands)
    row("stand " + name, Across(runs, [&name](const SimRun& r) -> std::optional<double> {
          for (const auto& [n, m] : r.stands)
            if (n == name) return m;
          return std::nullopt;
        }));
  row("longest wait, first hour", Across(runs, [](const SimRun& r) { return std::optional<double>(r.longestWaitFirstHour); }));

  o << "\nCheckpoints (first run)\n  minute  factory        money    income/s\n";
  for (double m : kCheckpoints) {
    if (m > r0.minutes) break;
    if (const SimSample* s = SampleAt(r0, m)) {
      char b[128];
      std::snprintf(b, sizeof b, "  %6.0f  %7d  %11s  %10s\n", m, s->factory + 1, Money(s->money).c_str(),
                    Money(s->incomePerSecond).c_str());
      o << b;
    }
  }
  o << "\nPurchases (first run):";
  for (const auto& [k, v] : r0.purchases) o << " " << k << " " << v;
  o << "\nAds shown (first run):";
  if (r0.adsShown.empty()) o << " none";
  for (const auto& [k, v] : r0.adsShown) o << " " << k << " " << v;
  char b[160];
  std::snprintf(b, sizeof b, ", revenue %.4f\n", r0.adRevenue);
  o << b;
  const double total = r0.earnedWorkers + r0.earnedBoxes + r0.earnedIdle;
  auto pct = [total](double x) { return total > 0 ? 100.0 * x / total : 0.0; };
  std::snprintf(b, sizeof b, "Income sources: workers %.1f%%, boxes %.1f%%, idle %.1f%%\n", pct(r0.earnedWorkers),
                pct(r0.earnedBoxes), pct(r0.earnedIdle));
  o << b;
  std::snprintf(b, sizeof b, "Products %lld, boxes %lld; simulated at %.0fx real time\n",
                static_cast<long long>(r0.spawned), static_cast<long long>(r0.boxes),
                r0.wallSeconds > 0 ? r0.minutes * 60 / r0.wallSeconds : 0.0);
  o << b;
  return o.str();
}

engine::Json SimReport::ToJson(const std::vector<SimRun>& runs) {
  using engine::Json;
  const SimRun& r0 = runs.front();
  Json j = Json::object();
  j["minutes"] = r0.minutes;
  j["runs"] = runs.size();
  Json seeds = Json::array();
  for (const auto& r : runs) seeds.push_back(r.seed);
  j["seeds"] = seeds;
  Json unlock = Json::object();
  for (int i = 1; i < 4; ++i)
    unlock["factory" + std::to_string(i + 1)] = SpreadJson(Across(runs, [i](const SimRun& r) { return r.factoryUnlock[i]; }));
  j["unlockMinutes"] = unlock;
  Json tiers = Json::object();
  for (Tier t : kTiers)
    tiers[InfoOf(t).name] = SpreadJson(Across(runs, [t](const SimRun& r) { return r.firstTier[static_cast<size_t>(PayIndex(t))]; }));
  j["firstTierMinutes"] = tiers;
  Json stands = Json::object();
  for (const auto& [name, minute] : r0.stands) stands[name] = minute;
  j["standMinutes"] = stands;
  j["longestWaitEndedAtMinute"] = r0.longestWaitEndedAt;
  j["longestWaitFirstHourMinutes"] = SpreadJson(Across(runs, [](const SimRun& r) { return std::optional<double>(r.longestWaitFirstHour); }));
  Json checkpoints = Json::array();
  for (double m : kCheckpoints) {
    if (m > r0.minutes) break;
    if (const SimSample* s = SampleAt(r0, m))
      checkpoints.push_back({{"minute", m}, {"factory", s->factory + 1}, {"money", s->money}, {"incomePerSecond", s->incomePerSecond}});
  }
  j["checkpoints"] = checkpoints;
  j["purchases"] = r0.purchases;
  j["adsShown"] = r0.adsShown;
  j["adRevenue"] = r0.adRevenue;
  j["earned"] = {{"workers", r0.earnedWorkers}, {"boxes", r0.earnedBoxes}, {"idle", r0.earnedIdle}};
  j["spawned"] = r0.spawned;
  j["boxes"] = r0.boxes;
  j["speedup"] = r0.wallSeconds > 0 ? r0.minutes * 60 / r0.wallSeconds : 0.0;
  return j;
}

std::string SimReport::Csv(const SimRun& r) {
  std::ostringstream o;
  o << "minute,factory,money,income_per_second,factory1_income,factory2_income,factory3_income,factory4_income\n";
  for (const auto& s : r.samples) {
    o << s.minute << "," << s.factory + 1 << "," << s.money << "," << s.incomePerSecond;
    for (double f : s.factoryIncome) o << "," << f;
    o << "\n";
  }
  return o.str();
}

std::string SimReport::Svg(const SimRun& r) {
  // Income per second of each factory over time, on a log scale so that all four read.
  const int W = 960, H = 540, L = 80, R = 20, T = 40, B = 60;
  double maxY = 1;
  for (const auto& s : r.samples)
    for (double f : s.factoryIncome) maxY = std::max(maxY, f);
  const double decades = std::max(1.0, std::ceil(std::log10(maxY)));
  const double maxX = std::max(1.0, r.minutes);
  auto X = [&](double m) { return L + (W - L - R) * m / maxX; };
  auto Y = [&](double v) { return H - B - (H - T - B) * std::log10(std::max(1.0, v)) / decades; };
  std::ostringstream o;
  o << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' font-family='sans-serif' font-size='12'>\n";
  o << "<rect width='100%' height='100%' fill='white'/>\n";
  o << "<text x='" << W / 2 << "' y='22' text-anchor='middle' font-size='16'>Income per second by factory</text>\n";
  o << "<line x1='" << L << "' y1='" << H - B << "' x2='" << W - R << "' y2='" << H - B << "' stroke='black'/>\n";
  o << "<line x1='" << L << "' y1='" << T << "' x2='" << L << "' y2='" << H - B << "' stroke='black'/>\n";
  for (int d = 0; d <= decades; ++d) {
    const double y = Y(std::pow(10.0, d));
    o << "<line x1='" << L - 4 << "' y1='" << y << "' x2='" << W - R << "' y2='" << y << "' stroke='#ddd'/>";
    o << "<text x='" << L - 8 << "' y='" << y + 4 << "' text-anchor='end'>1e" << d << "</text>\n";
  }
  const double step = maxX <= 60 ? 10 : (maxX <= 240 ? 30 : 60);
  for (double m = 0; m <= maxX + 1e-9; m += step)
    o << "<text x='" << X(m) << "' y='" << H - B + 18 << "' text-anchor='middle'>" << m << "</text>\n";
  o << "<text x='" << (L + W - R) / 2 << "' y='" << H - 18 << "' text-anchor='middle'>minutes of play</text>\n";
  o << "<text x='18' y='" << (T + H - B) / 2 << "' transform='rotate(-90 18 " << (T + H - B) / 2
    << ")' text-anchor='middle'>money per second</text>\n";
  const char* colours[4] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728"};
  for (int f = 0; f < 4; ++f) {
    o << "<polyline fill='none' stroke='" << colours[f] << "' stroke-width='2' points='";
    for (const auto& s : r.samples)
      if (s.factoryIncome[f] > 0) o << X(s.minute) << "," << Y(s.factoryIncome[f]) << " ";
    o << "'/>\n";
    o << "<text x='" << W - R - 90 << "' y='" << T + 16 * (f + 1) << "' fill='" << colours[f] << "'>factory " << f + 1 << "</text>\n";
  }
  o << "</svg>\n";
  return o.str();
}
