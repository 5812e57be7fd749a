// Two sides of a comparison lined up: the verdict of a row from its medians and spreads, rows only
// one side has, and the difference of two reports number by number.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/SimCompare.h"
#include "app/SimReport.h"
#include "tests/app/SimRunsFixture.h"

namespace {
using simtest::Runs;

// Plays no game: the tests hand-build small sets of runs for sides A and B and check what
// SimCompare makes of them. One table of cases covers the verdicts, with the same cases driving an
// unlock row and an income row. The remaining tests look at row order, the JSON delta, the SVG
// chart and the CSV curves. Rows are looked up by their printed name, so a renamed row fails here
// too.
const SimComparedRow& RowNamed(const std::vector<SimComparedRow>& rows, const std::string& name) {
  for (const auto& r : rows)
    if (r.name == name) return r;
  // Static, because the function returns a reference that must outlive the call. ADD_FAILURE does
  // not stop the test, so the caller goes on to read this empty row.
  static const SimComparedRow none;
  ADD_FAILURE() << "no row " << name;
  return none;
}
}  // namespace

TEST(SimCompare, AVerdictWeighsTheDifferenceOfTheMediansAgainstTheWiderSpread) {
  struct Case {
    const char* what;
    // Fewer minutes is better for an unlock while more is better for income, so a verdict of
    // faster means a drop in one row and a rise in the other. Example: unlock medians 11 and 7
    // differ by 4 while each side spans only 2, hence Faster.
    std::vector<double> unlockA, unlockB;  // -1: not reached
    std::vector<double> incomeA, incomeB;
    SimVerdict unlock, income;
  };
  const Case cases[] = {
      {"the same runs", {10, 11, 12}, {10, 11, 12}, {5, 6, 7}, {5, 6, 7}, SimVerdict::Same, SimVerdict::Same},
      {"B earlier and richer by more than the spread",
       {10, 11, 12},
       {6, 7, 8},
       {5, 6, 7},
       {9, 10, 11},
       SimVerdict::Faster,
       SimVerdict::Faster},
      {"B later and poorer by more than the spread",
       {10, 11, 12},
       {14, 15, 16},
       {9, 10, 11},
       {5, 6, 7},
       SimVerdict::Slower,
       SimVerdict::Slower},
      {"a difference inside B's wider spread",
       {10, 11, 12},
       {8, 12, 13},
       {5, 6, 7},
       {2, 7, 9},
       SimVerdict::Same,
       SimVerdict::Same},
      {"one seed each: any difference that shows", {10}, {10.5}, {5}, {4}, SimVerdict::Slower, SimVerdict::Slower},
      {"one seed each: a difference below what the table shows",
       {10},
       {10.01},
       {5},
       {5.2},
       SimVerdict::Same,
       SimVerdict::Same},
      {"only B reached it", {-1, -1}, {20, 21}, {5, 5}, {5, 5}, SimVerdict::Faster, SimVerdict::Same},
      {"only A reached it", {20, 21}, {-1, -1}, {5, 5}, {5, 5}, SimVerdict::Slower, SimVerdict::Same},
      {"neither reached it", {-1}, {-1}, {5}, {5}, SimVerdict::NotReached, SimVerdict::Same},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = SimCompare::Rows({"A", Runs(c.unlockA, c.incomeA)}, {"B", Runs(c.unlockB, c.incomeB)});
    EXPECT_EQ(SimCompare::VerdictName(RowNamed(rows, "factory 2 unlocked").verdict), SimCompare::VerdictName(c.unlock));
    EXPECT_EQ(SimCompare::VerdictName(RowNamed(rows, "income/s at 1 min").verdict), SimCompare::VerdictName(c.income));
  }
}

// The stand f1s3 exists only in B, so side A has no median and the verdict still has to favour B.
TEST(SimCompare, AStandOnlyBBuiltGetsARowNextToTheStandsBefore) {
  auto a = Runs({10}, {5}), b = Runs({10}, {5});
  a[0].stands = {{"f1s2", 1}};
  b[0].stands = {{"f1s2", 1}, {"f1s3", 4}};
  const auto rows = SimCompare::Rows({"A", a}, {"B", b});
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(r.name);
  const auto at = std::find(names.begin(), names.end(), "stand f1s2");
  ASSERT_NE(at, names.end());
  // Asserted before the dereference below, which would be undefined if f1s2 were the last row.
  ASSERT_NE(at + 1, names.end());
  EXPECT_EQ(*(at + 1), "stand f1s3");
  const auto& only = RowNamed(rows, "stand f1s3");
  EXPECT_FALSE(only.a.median);
  EXPECT_EQ(SimCompare::VerdictName(only.verdict), std::string("faster"));
}

// Numbers subtract as B less A: 8.0 - 10.5 gives -2.5, and the list gives 4 - 1 and 2 - 2. A null
// on either side, or text such as the name, yields null, so the result keeps the shape of the
// reports.
TEST(SimCompare, TheDeltaIsBLessANumberByNumberWithTheReportsKeys) {
  const auto a = engine::Json::parse(R"({"runs":3,"unlock":{"median":10.5,"min":null},"list":[1,2],"name":"x"})");
  const auto b = engine::Json::parse(R"({"runs":3,"unlock":{"median":8.0,"min":7},"list":[4,2],"name":"y"})");
  EXPECT_EQ(SimCompare::Delta(a, b),
            engine::Json::parse(R"({"runs":0,"unlock":{"median":-2.5,"min":null},"list":[3,0],"name":null})"));
}

TEST(SimCompare, TheOverlayChartNamesBothSidesAsTextWhateverTheirFileNames) {
  // B's name carries an ampersand and angle brackets, which would break the SVG markup if written
  // out raw.
  const std::string svg = SimCompare::Svg({"authored", Runs({10}, {5})}, {"tuned & <new>.json", Runs({8}, {6})});
  EXPECT_NE(svg.find(">B: tuned &amp; &lt;new&gt;.json</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<new>"), std::string::npos);
  EXPECT_NE(svg.find(">A: factory 2</text>"), std::string::npos);
  EXPECT_NE(svg.find(">B: factory 2</text>"), std::string::npos);
}

TEST(SimCompare, TheCurvesNameTheSideAndSeedOfEveryRow) {
  // One seed each: without the side, A's and B's rows would read alike.
  const std::string csv = SimCompare::Csv({"A", Runs({10}, {5})}, {"B", Runs({8}, {6})});
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "side,seed,minute,factory,money,income_per_second,factory1_income,"
            "factory2_income,factory3_income,factory4_income");
  // The leading newline pins the match to the start of a row: side A, seed 1, minute 1, factory 1,
  // money 0, income 5.
  EXPECT_NE(csv.find("\nA,1,1,1,0,5,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nB,1,1,1,0,6,"), std::string::npos) << csv;
}
