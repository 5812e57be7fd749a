// Charts of simulated runs as SVG: money per second over minutes of play on a log scale whose
// ticks read as the game writes money ("1K", "1M"), with lines, bands and unlock markers.
#pragma once

#include <algorithm>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimReport.h"

class SimChart {
 public:
  SimChart(const std::string& title, double minutes, double maxValue);

  struct Point {
    double minute, value;
  };
  void Line(const std::vector<Point>& points, const std::string& colour, bool dashed = false);
  // The area between two curves over the same minutes (the lowest and highest run).
  void Band(const std::vector<Point>& low, const std::vector<Point>& high, const std::string& colour);
  // A vertical line at the minute with its label, on label row `row` from the top.
  void Marker(double minute, const std::string& label, const std::string& colour, int row);
  void Legend(const std::string& label, const std::string& colour, int row, bool dashed = false);
  std::string Finish();

  // Per minute of play (the samples' order), the median, lowest and highest value over the runs
  // that have one above 0 there.
  struct Curves {
    std::vector<Point> median, low, high;
  };
  template <class Get>
  static Curves Over(const std::vector<SimRun>& runs, Get get);

  // One a factory, as many as the content may list; the first four are the lines' since the start.
  static constexpr const char* kColours[16] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b",
                                               "#e377c2", "#7f7f7f", "#bcbd22", "#17becf", "#aec7e8", "#ffbb78",
                                               "#98df8a", "#ff9896", "#c5b0d5", "#c49c94"};
  // The colour of factory (from 0), taken again in turn past the last.
  static const char* Colour(size_t factory) { return kColours[factory % std::size(kColours)]; }

 private:
  double X(double minute) const;
  double Y(double value) const;

  std::ostringstream o_;
  double minutes_, decades_;
};

template <class Get>
SimChart::Curves SimChart::Over(const std::vector<SimRun>& runs, Get get) {
  Curves c;
  size_t samples = 0;
  for (const auto& r : runs) samples = std::max(samples, r.samples.size());
  for (size_t i = 0; i < samples; ++i) {
    std::vector<double> values;
    double minute = 0;
    for (const auto& r : runs)
      if (i < r.samples.size() && get(r.samples[i]) > 0) {
        values.push_back(get(r.samples[i]));
        minute = r.samples[i].minute;
      }
    if (values.empty()) continue;
    const SimSpread s = SimSpread::Of(values);
    c.median.push_back({minute, *s.median});
    c.low.push_back({minute, *s.lo});
    c.high.push_back({minute, *s.hi});
  }
  return c;
}
