// The frame loop all hosts share: the order of one frame's calls, and that the stop is asked for
// before every frame, so that a host that is done at once runs none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host.h"

namespace {

// Logs every call; says stop once it has stepped `frames` frames.
class LoggingHost : public engine::Host {
 public:
  LoggingHost(std::vector<std::string>& log, int frames) : log_(log), frames_(frames) {}
  void PumpInput() override { log_.push_back("pump"); }
  void Step() override { log_.push_back("step"), ++stepped_; }
  void Render() override { log_.push_back("render"); }
  void Present() override { log_.push_back("present"); }
  bool ShouldStop() const override {
    log_.push_back("stop?");
    return stepped_ >= frames_;
  }

 private:
  std::vector<std::string>& log_;
  int frames_;
  int stepped_ = 0;
};

using Log = std::vector<std::string>;

TEST(RunLoop, EachFramePumpsAsksStepsObservesRendersAndPresentsUntilTheHostStops) {
  const struct {
    int frames;
    Log expected;
  } cases[] = {
      {0, {"pump", "stop?"}},
      {1, {"pump", "stop?", "step", "after", "render", "present", "pump", "stop?"}},
      {2,
       {"pump", "stop?", "step", "after", "render", "present", "pump", "stop?", "step", "after", "render", "present",
        "pump", "stop?"}},
  };
  for (const auto& c : cases) {
    Log log;
    LoggingHost host(log, c.frames);
    engine::RunLoop(host, [&log] { log.push_back("after"); });
    EXPECT_EQ(log, c.expected) << c.frames << " frame(s)";
  }
}

TEST(RunLoop, RunsWithoutAnObserver) {
  Log log;
  LoggingHost host(log, 1);
  engine::RunLoop(host);
  EXPECT_EQ(log, (Log{"pump", "stop?", "step", "render", "present", "pump", "stop?"}));
}

}  // namespace
