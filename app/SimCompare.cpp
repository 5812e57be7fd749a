/*
 * Lines up the reports of two sets of runs and judges them row by row. Rows does the central work:
 * it takes each side's rows from SimReport, merges their names into one order and derives
 * difference, spread and verdict. Table and ToJson both take their verdicts from it, so text and
 * JSON agree. Delta works apart from the rows, subtracting one JSON report from the other, while
 * Svg goes back to the runs' samples. Nothing is kept between calls, and both sides need at least
 * one run, since the first run supplies minutes and seeds.
 */
#include "app/SimCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/SimChart.h"

namespace {
// Needs delta, spread and lowerIsBetter filled in first. For a milestone at 42.0 minutes for A and
// 39.0 for B, delta is -3.0; with a spread of 1.2 that is more than noise, and the flipped sign
// makes B Faster.
SimVerdict VerdictOf(const SimComparedRow& r) {
  if (!r.a.median && !r.b.median) return SimVerdict::NotReached;
  // Past this line both medians exist, and Rows sets delta in just that case, so it can be
  // dereferenced below.
  if (!r.a.median || !r.b.median) return r.b.median ? SimVerdict::Faster : SimVerdict::Slower;
  const double ahead = r.lowerIsBetter ? -*r.delta : *r.delta;
  // Within the spread over the seeds, or too small to show in the table (a tenth of a minute,
  // one coin a second), the two are the same.
  const double shown = r.lowerIsBetter ? 0.05 : 0.5;
  if (std::abs(*r.delta) <= r.spread || std::abs(*r.delta) < shown) return SimVerdict::Same;
  return ahead > 0 ? SimVerdict::Faster : SimVerdict::Slower;
}

// The unit is chosen by magnitude, so a negative difference is scaled like a positive one: -1500
// gives "-1.5K". Minutes are never scaled.
std::string Figure(std::optional<double> x, bool minutes) {
  if (!x) return "-";
  char b[32];
  const double v = *x, a = std::abs(v);
  if (minutes) {
    std::snprintf(b, sizeof b, "%.1f", v);
  } else if (a >= 1e9) {
    std::snprintf(b, sizeof b, "%.2fB", v / 1e9);
  } else if (a >= 1e6) {
    std::snprintf(b, sizeof b, "%.2fM", v / 1e6);
  } else if (a >= 1e3) {
    std::snprintf(b, sizeof b, "%.1fK", v / 1e3);
  } else {
    std::snprintf(b, sizeof b, "%.0f", v);
  }
  return b;
}

// The sign is decided on the rounded text, not on the number: 0.04 minutes prints as "0.0" without
// a plus, and -0.04 loses its minus, so a difference too small to show has no direction.
std::string Signed(std::optional<double> x, bool minutes) {
  if (!x) return "-";
  std::string text = Figure(x, minutes);
  if (text == "-0.0" || text == "-0") text.erase(0, 1);  // a difference that rounds away
  return *x > 0 && text.find_first_not_of("0.") != std::string::npos ? "+" + text : text;
}

// Reads just the first and last run, so the runs must be in seed order and not empty.
std::string SeedsText(const SimSide& s) {
  const unsigned first = s.runs.front().seed, last = s.runs.back().seed;
  return first == last ? "seed " + std::to_string(first)
                       : "seeds " + std::to_string(first) + ".." + std::to_string(last);
}
}  // namespace

const char* SimCompare::VerdictName(SimVerdict v) {
  switch (v) {
    case SimVerdict::Faster: return "faster";
    case SimVerdict::Slower: return "slower";
    case SimVerdict::Same: return "same";
    case SimVerdict::NotReached: return "-";
  }
  // Reached only by a value outside the enum; the switch has no default, so that a compiler can
  // warn about a new verdict without a name.
  return "?";
}

std::vector<SimComparedRow> SimCompare::Rows(const SimSide& a, const SimSide& b) {
  const std::vector<SimRow> ra = SimReport::Rows(a.runs), rb = SimReport::Rows(b.runs);
  // A's rows in order; a row only B has (a stand A never built) follows B's row before it.
  std::vector<std::string> names;
  for (const SimRow& r : ra) names.push_back(r.name);
  // The place where the next row found only in B goes. With A's rows p, q, s and B's p, q, r, s,
  // it stands after q when r comes, giving p, q, r, s. Starting at the beginning puts a B row with
  // no predecessor first.
  auto at = names.begin();
  for (const SimRow& r : rb) {
    const auto found = std::find(names.begin(), names.end(), r.name);
    // Inserting may move the vector's storage, so the position is taken from what insert returns
    // and never kept from before.
    at = found != names.end() ? found + 1 : names.insert(at, r.name) + 1;
  }
  // The pointers lead into ra and rb, which stay unchanged until the rows are built. Null means
  // that side has no such row.
  auto find = [](const std::vector<SimRow>& rows, const std::string& name) -> const SimRow* {
    for (const SimRow& r : rows)
      if (r.name == name) return &r;
    return nullptr;
  };
  std::vector<SimComparedRow> rows;
  for (const std::string& name : names) {
    const SimRow* x = find(ra, name);
    const SimRow* y = find(rb, name);
    SimComparedRow row;
    row.name = name;
    if (x) row.a = x->spread;
    if (y) row.b = y->spread;
    // Each name is a row of A's or of B's, so one of them is found.
    row.lowerIsBetter = x ? x->lowerIsBetter : y->lowerIsBetter;  // NOLINT(clang-analyzer-core.NullDereference)
    if (row.a.median && row.b.median) row.delta = *row.b.median - *row.a.median;
    row.spread = std::max(row.a.width(), row.b.width());
    // Comes last, as the verdict is read from the fields set above.
    row.verdict = VerdictOf(row);
    rows.push_back(row);
  }
  return rows;
}

std::string SimCompare::Table(const SimSide& a, const SimSide& b) {
  std::ostringstream o;
  const size_t runs = a.runs.size();
  o << "Comparing A: " << a.label << "\n     with B: " << b.label << "\n";
  o << a.runs.front().minutes << " min of play, " << SeedsText(a) << " for both";
  o << (runs > 1 ? " (medians; spread is the wider min..max of the two sides)\n" : " (one run each)\n");
  bool milestones = true;
  o << "\nMilestones (minutes)                A          B        B-A   spread  verdict\n";
  // One heading change is enough because the rows higher income wins come after all milestones:
  // SimReport::Rows ends with them, and the merge puts a milestone only B has behind another
  // milestone.
  for (const SimComparedRow& r : Rows(a, b)) {
    if (milestones && !r.lowerIsBetter) {
      milestones = false;
      o << "\nCheckpoints (income per second)     A          B        B-A   spread  verdict\n";
    }
    const bool minutes = r.lowerIsBetter;
    char line[256];
    // The strings behind these c_str() calls live until the end of this statement, so they must be
    // made inside the call. The spread is a dash when neither side has a median.
    std::snprintf(line, sizeof line, "  %-28s %8s   %8s   %8s %8s  %s\n", r.name.c_str(),
                  Figure(r.a.median, minutes).c_str(), Figure(r.b.median, minutes).c_str(),
                  Signed(r.delta, minutes).c_str(),
                  Figure(r.a.median || r.b.median ? std::optional<double>(r.spread) : std::nullopt, minutes).c_str(),
                  VerdictName(r.verdict));
    o << line;
  }
  return o.str();
}

engine::Json SimCompare::Delta(const engine::Json& a, const engine::Json& b) {
  using engine::Json;
  if (a.is_number() && b.is_number()) {
    // Whole numbers stay whole, as in the report.
    if (a.is_number_integer() && b.is_number_integer()) return Json(b.get<int64_t>() - a.get<int64_t>());
    return Json(b.get<double>() - a.get<double>());
  }
  // One object is enough: against a missing or different value its keys are kept with null at the
  // leaves, so the shape of the report survives. The second pass adds just the keys A lacks.
  if (a.is_object() || b.is_object()) {
    Json out = Json::object();
    for (const Json* side : {&a, &b})
      if (side->is_object())
        for (const auto& [key, value] : side->items())
          if (!out.contains(key))
            out[key] = Delta(a.is_object() && a.contains(key) ? a[key] : Json(nullptr),
                             b.is_object() && b.contains(key) ? b[key] : Json(nullptr));
    return out;
  }
  if (a.is_array() && b.is_array()) {
    Json out = Json::array();
    // Elements are paired by position, and the longer array's tail is dropped.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) out.push_back(Delta(a[i], b[i]));
    return out;
  }
  return Json(nullptr);
}

engine::Json SimCompare::ToJson(const SimSide& a, const SimSide& b) {
  engine::Json ja = SimReport::ToJson(a.runs), jb = SimReport::ToJson(b.runs);
  ja["label"] = a.label;
  jb["label"] = b.label;
  engine::Json delta = Delta(ja, jb);
  // Two label strings have no difference and would leave a null here.
  delta.erase("label");
  engine::Json verdicts = engine::Json::object();
  for (const SimComparedRow& r : Rows(a, b)) verdicts[r.name] = VerdictName(r.verdict);
  delta["verdicts"] = verdicts;
  return {{"a", ja}, {"b", jb}, {"delta", delta}};
}

std::string SimCompare::Csv(const SimSide& a, const SimSide& b) {
  return SimReport::Csv(a.runs, "A") + SimReport::CsvRows(b.runs, "B");
}

std::string SimCompare::Svg(const SimSide& a, const SimSide& b) {
  // Starting at 1 keeps the top of the axis above zero when no run earned anything.
  double maxY = 1;
  for (const SimSide* side : {&a, &b})
    for (const SimRun& r : side->runs)
      for (const auto& s : r.samples) maxY = std::max(maxY, s.incomePerSecond);
  const bool several = a.runs.size() > 1;
  std::string title = "Income per second, A against B";
  if (several) title += " (median of " + std::to_string(a.runs.size()) + " seeds, band from lowest to highest)";
  SimChart chart(title, std::max(a.runs.front().minutes, b.runs.front().minutes), maxY);
  const SimSide* sides[2] = {&a, &b};
  const char* names[2] = {"A", "B"};
  for (int i = 0; i < 2; ++i) {
    const auto curves = SimChart::Over(sides[i]->runs, [](const SimSample& s) { return s.incomePerSecond; });
    if (several) chart.Band(curves.low, curves.high, SimChart::kColours[i]);
    chart.Line(curves.median, SimChart::kColours[i], i == 1);
    chart.Legend(std::string(names[i]) + ": " + sides[i]->label, SimChart::kColours[i], i, i == 1);
    // Index 0 is skipped and the label counts from one, so index 1 is marked "factory 2". A
    // factory no run unlocked has no median and gets no marker.
    for (int f = 1; f < static_cast<int>(sides[i]->runs.front().factoryUnlock.size()); ++f)
      if (const SimSpread unlock = SimReport::UnlockOf(sides[i]->runs, f); unlock.median)
        chart.Marker(*unlock.median, std::string(names[i]) + ": factory " + std::to_string(f + 1),
                     SimChart::kColours[i], i);
  }
  return chart.Finish();
}
