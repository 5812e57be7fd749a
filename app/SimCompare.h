// Two configurations played on the same seeds by the same bot, lined up row by row: every
// milestone and checkpoint with A, B, the difference B - A, the spread over the seeds and a verdict.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/SimReport.h"

// One side of a comparison: what it plays and its runs in seed order.
struct SimSide {
  std::string label;  // the document, or "authored" for the content's own values
  std::vector<SimRun> runs;
};

enum class SimVerdict { Faster, Slower, Same, NotReached };

struct SimComparedRow {
  std::string name;
  SimSpread a, b;
  std::optional<double> delta;  // B - A of the medians, when both have one
  double spread = 0;            // the wider of the two sides' min..max
  bool lowerIsBetter = true;
  SimVerdict verdict = SimVerdict::Same;
};

class SimCompare {
 public:
  // B is faster when its median is ahead of A's by more than the spread, slower when behind by
  // more, else the same; a milestone only one side reached goes to that side.
  static std::vector<SimComparedRow> Rows(const SimSide& a, const SimSide& b);
  static std::string Table(const SimSide& a, const SimSide& b);
  // {"a": report, "b": report, "delta": B - A with the keys of a report and "verdicts" by row}.
  static engine::Json ToJson(const SimSide& a, const SimSide& b);
  // Both sides' income per second over time with their unlock markers.
  static std::string Svg(const SimSide& a, const SimSide& b);
  // Every run's samples, A's then B's, each row with its side and seed.
  static std::string Csv(const SimSide& a, const SimSide& b);
  static const char* VerdictName(SimVerdict v);
  // Every number of b less the same number of a, with a report's keys; null where either has none.
  static engine::Json Delta(const engine::Json& a, const engine::Json& b);
};
