/*
 * Draws income charts as SVG text and writes the runs' samples as CSV. A SimChart gathers its
 * markup in one stream: the constructor writes the opening tag, axes and grid, the drawing calls
 * append shapes in painting order, and Finish closes the document and returns it. Every shape goes
 * through X and Y, which depend on the scale fixed in the constructor, so the largest value has to
 * be known before a chart is made. SimReport::Svg follows that order, finding the maximum first
 * and then drawing each factory's curves and the unlock markers.
 */
#include "app/SimChart.h"

#include <cmath>

#include "game/control/GameManager.h"
#include "platform/engine/NumberText.h"

namespace {
// The margins leave a plot area of 860 by 440, from x 80 to 940 and from y 40 to 480.
constexpr int W = 960, H = 540, L = 80, R = 20, T = 40, B = 60;

// Text as SVG content: a label may be a file name with any character in it.
std::string Escaped(const std::string& text) {
  // Each character is replaced once while copying, so the & of an inserted entity is not escaped
  // again.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

// Rounds the money axis up to whole powers of ten: a maximum of 2500 has a logarithm of about 3.4,
// so the axis gets 4 decades and ends at 10000. Both scales are held at 1 or more, because X and Y
// divide by them.
SimChart::SimChart(const std::string& title, double minutes, double maxValue)
    : minutes_(std::max(1.0, minutes)), decades_(std::max(1.0, std::ceil(std::log10(std::max(1.0, maxValue))))) {
  o_ << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H
     << "' font-family='sans-serif' font-size='12'>\n";
  o_ << "<rect width='100%' height='100%' fill='white'/>\n";
  o_ << "<text x='" << W / 2 << "' y='22' text-anchor='middle' font-size='16'>" << Escaped(title) << "</text>\n";
  o_ << "<line x1='" << L << "' y1='" << H - B << "' x2='" << W - R << "' y2='" << H - B << "' stroke='black'/>\n";
  o_ << "<line x1='" << L << "' y1='" << T << "' x2='" << L << "' y2='" << H - B << "' stroke='black'/>\n";
  for (int d = 0; d <= decades_; ++d) {
    const double v = std::pow(10.0, d);
    o_ << "<line x1='" << L - 4 << "' y1='" << Y(v) << "' x2='" << W - R << "' y2='" << Y(v) << "' stroke='#ddd'/>";
    // The money a tick stands for, written as the game writes it.
    o_ << "<text x='" << L - 8 << "' y='" << Y(v) + 4 << "' text-anchor='end'>" << GameManager::ShortMoney(v)
       << "</text>\n";
  }
  // Wider label steps for longer runs: 60 minutes are labelled every 10, 90 minutes every 30, and
  // anything over 240 every 60.
  const double step = minutes_ <= 60 ? 10 : (minutes_ <= 240 ? 30 : 60);
  // The small tolerance keeps the last label when the length falls a rounding error short of it.
  for (double m = 0; m <= minutes_ + 1e-9; m += step)
    o_ << "<text x='" << X(m) << "' y='" << H - B + 18 << "' text-anchor='middle'>" << m << "</text>\n";
  o_ << "<text x='" << (L + W - R) / 2 << "' y='" << H - 18 << "' text-anchor='middle'>minutes of play</text>\n";
  o_ << "<text x='18' y='" << (T + H - B) / 2 << "' transform='rotate(-90 18 " << (T + H - B) / 2
     << ")' text-anchor='middle'>money per second</text>\n";
}

double SimChart::X(double minute) const { return L + (W - L - R) * minute / minutes_; }
// SVG's y grows downwards, so height is subtracted from the baseline at 480. With 4 decades, 100
// lies at 480 - 440 * 2 / 4 = 260. Values below 1, zero included, are drawn on the baseline, since
// the logarithm has no value at 0.
double SimChart::Y(double value) const { return H - B - (H - T - B) * std::log10(std::max(1.0, value)) / decades_; }

void SimChart::Line(const std::vector<Point>& points, const std::string& colour, bool dashed) {
  o_ << "<polyline fill='none' stroke='" << colour << "' stroke-width='2'" << (dashed ? " stroke-dasharray='6 4'" : "")
     << " points='";
  for (const Point& p : points) o_ << X(p.minute) << "," << Y(p.value) << " ";
  o_ << "'/>\n";
}

// Walks the high curve forwards and the low one backwards, so the outline closes around the area;
// two forward walks would make it cross itself.
void SimChart::Band(const std::vector<Point>& low, const std::vector<Point>& high, const std::string& colour) {
  if (low.empty()) return;
  o_ << "<polygon fill='" << colour << "' fill-opacity='0.18' stroke='none' points='";
  for (const Point& p : high) o_ << X(p.minute) << "," << Y(p.value) << " ";
  for (auto p = low.rbegin(); p != low.rend(); ++p) o_ << X(p->minute) << "," << Y(p->value) << " ";
  o_ << "'/>\n";
}

// Labels on neighbouring rows are 14 apart, which lets markers at close minutes be kept legible by
// giving them different rows.
void SimChart::Marker(double minute, const std::string& label, const std::string& colour, int row) {
  const double x = X(minute);
  o_ << "<line x1='" << x << "' y1='" << T << "' x2='" << x << "' y2='" << H - B << "' stroke='" << colour
     << "' stroke-dasharray='2 3'/>";
  o_ << "<text x='" << x + 3 << "' y='" << T + 12 + 14 * row << "' fill='" << colour << "'>" << Escaped(label)
     << "</text>\n";
}

void SimChart::Legend(const std::string& label, const std::string& colour, int row, bool dashed) {
  // Bottom right, where income that grows over time leaves the chart empty.
  const int x = W - R - 300, y = H - B - 12 - 16 * (3 - row);
  // Row 3 has its text at y 468, just above the minutes axis, and row 0 at 420.
  o_ << "<line x1='" << x << "' y1='" << y - 4 << "' x2='" << x + 24 << "' y2='" << y - 4 << "' stroke='" << colour
     << "' stroke-width='2'" << (dashed ? " stroke-dasharray='6 4'" : "") << "/>";
  o_ << "<text x='" << x + 30 << "' y='" << y << "' fill='" << colour << "'>" << Escaped(label) << "</text>\n";
}

// Call it once, after all drawing: the closing tag goes into the same stream, and later shapes
// would land behind it.
std::string SimChart::Finish() {
  o_ << "</svg>\n";
  return o_.str();
}

// The header is written even without runs, its columns then counted from the content. Otherwise
// the first run decides the number of income columns, so the runs passed together should share one
// set of factories.
std::string SimReport::Csv(const std::vector<SimRun>& runs, const std::string& side) {
  // One income column a factory of the content played.
  std::string header = "side,seed,minute,factory,money,income_per_second";
  const size_t factories = runs.empty() ? static_cast<size_t>(ContentFactories()) : runs.front().factoryUnlock.size();
  for (size_t f = 0; f < factories; ++f) header += ",factory" + std::to_string(f + 1) + "_income";
  return header + "\n" + CsvRows(runs, side);
}

// Gives rows without a header, so the rows of another side can be appended below a table that Csv
// began.
std::string SimReport::CsvRows(const std::vector<SimRun>& runs, const std::string& side) {
  // The shortest text that reads back as the same double: 11429876.5, never 1.14299e+07.
  using engine::ShortestText;
  std::string o;
  for (const SimRun& r : runs)
    for (const auto& s : r.samples) {
      o += side + "," + std::to_string(r.seed) + "," + ShortestText(s.minute) + "," + std::to_string(s.factory + 1) +
           "," + ShortestText(s.money) + "," + ShortestText(s.incomePerSecond);
      for (double f : s.factoryIncome) o += "," + ShortestText(f);
      o += "\n";
    }
  return o;
}

// Needs at least one run, because the length and the number of factories are taken from the first.
std::string SimReport::Svg(const std::vector<SimRun>& runs) {
  // Income per second of each factory over time, on a log scale so that every factory reads.
  const bool several = runs.size() > 1;
  double maxY = 1;
  for (const SimRun& r : runs)
    for (const auto& s : r.samples)
      for (double f : s.factoryIncome) maxY = std::max(maxY, f);
  std::string title = "Income per second by factory";
  if (several) title += " (median of " + std::to_string(runs.size()) + " runs, band from lowest to highest)";
  SimChart chart(title, runs.front().minutes, maxY);
  const int factories = static_cast<int>(runs.front().factoryUnlock.size());
  for (int f = 0; f < factories; ++f) {
    const size_t i = static_cast<size_t>(f);
    // A sample without this factory counts as 0, and Over leaves out values not above 0. With
    // incomes of 0, 4 and 6 at some minute, the median and the band therefore come from 4 and 6
    // alone.
    const auto curves =
        SimChart::Over(runs, [i](const SimSample& s) { return i < s.factoryIncome.size() ? s.factoryIncome[i] : 0.0; });
    // The band goes in before the line, since SVG paints in document order and the line should lie
    // on top.
    if (several) chart.Band(curves.low, curves.high, SimChart::Colour(i));
    chart.Line(curves.median, SimChart::Colour(i));
    chart.Legend("factory " + std::to_string(f + 1), SimChart::Colour(i), f);
  }
  // A factory whose unlock has no median gets no marker.
  for (int f = 1; f < factories; ++f)
    if (const SimSpread unlock = UnlockOf(runs, f); unlock.median)
      chart.Marker(*unlock.median, "factory " + std::to_string(f + 1), SimChart::Colour(static_cast<size_t>(f)), 0);
  return chart.Finish();
}
