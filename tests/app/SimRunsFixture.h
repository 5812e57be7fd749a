// Small simulator runs built by hand, for the report's and the comparison's arithmetic.
#pragma once

#include <vector>

#include "app/SimReport.h"

namespace simtest {
// Runs that opened factory 2 at these minutes (a negative minute: it never opened) and earned
// this much a second at minute 1; seeds count from 1.
inline std::vector<SimRun> Runs(const std::vector<double>& unlock, const std::vector<double>& income) {
  std::vector<SimRun> runs;
  for (size_t i = 0; i < unlock.size(); ++i) {
    SimRun r;
    r.seed = static_cast<unsigned>(i + 1);
    r.minutes = 1;
    if (unlock[i] >= 0) r.factoryUnlock[1] = unlock[i];
    SimSample s;
    s.minute = 1;
    s.incomePerSecond = income[i];
    r.samples = {s};
    runs.push_back(r);
  }
  return runs;
}
}  // namespace simtest
