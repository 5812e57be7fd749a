// The window itself: it reports why it cannot open, writes screenshots as PNG files, and keeps
// the layout's anchors when resized; and the two hosts that run a world in it.
#include <filesystem>
#include <fstream>

#include "platform/desktop/OffscreenHost.h"
#include "platform/desktop/WindowHost.h"
#include "platform/host.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace desktoptest {
namespace {

// Opens the desktop window and checks its error reports, its saved pictures and its layout after a
// resize, then lets engine::RunLoop drive a world through the window and offscreen hosts. Most
// tests fill the fixture's world first, run frames, and then read pixels or the world's clock. In
// the host tests the loop's callback counts frames and changes things midway, such as closing the
// window or recolouring a shape.
struct HostTest : DesktopFixture {};

uint32_t BigEndian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST(HostOpen, AWindowThatCannotOpenSaysWhyInsteadOfCrashing) {
  engine::Log::Capture log;
  desktop::HostOptions o;
  o.videoDriver = "no-such-video-driver";
  std::string error;
  auto host = desktop::DesktopHost::Open(o, &error);
  EXPECT_EQ(host, nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(log.Count("The window cannot open: "), 1u);
}

TEST_F(HostTest, AScreenshotIsAPngOfTheDrawnFrame) {
  AddCamera({0, 0, -10});
  AddShape({0, 0, 0}, {1, 0, 0, 1});
  Frame();
  // The process id keeps test processes running at the same time from writing and removing each
  // other's picture.
  const auto path = std::filesystem::temp_directory_path() / ("desktop_shot_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(host->SaveScreenshot(path.string()));
  std::ifstream in(path, std::ios::binary);
  // Covers the 8 byte signature, the first chunk's length and type (8 bytes), then the width at
  // offset 16 and the height at 20. It starts zeroed, so a missing or short file fails the
  // comparisons instead of leaving them to read garbage.
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, head));
  EXPECT_EQ(BigEndian(head + 16), uint32_t(kWidth));
  EXPECT_EQ(BigEndian(head + 20), uint32_t(kHeight));
  EXPECT_GT(std::filesystem::file_size(path), 1000u) << "a picture, not an empty file";
  std::filesystem::remove(path);
}

// Edges are smoothed: the frame is drawn with several samples a pixel, so where a round shape's
// outline crosses a row, the pixel on it is a blend of the shape and the background.
TEST_F(HostTest, TheFrameIsMultisampledSoEdgesBlendIntoTheBackground) {
  host.reset();
  desktop::HostOptions o;
  o.width = kWidth;
  o.height = kHeight;
  o.offscreen = true;
  o.samples = 4;  // as a screenshot asks; a software renderer draws its every frame with one
  std::string error;
  host = desktop::DesktopHost::Open(o, &error);
  ASSERT_NE(host, nullptr) << error;
  EXPECT_GT(host->samples(), 1);
  AddCamera({0, 0, -10});
  AddShape({0, 0, 0}, {1, 1, 1, 1}, engine::MeshRenderer::Shape::Sphere).transform().SetLocalScale(engine::Vec3(6));
  Frame();
  const desktop::FrameImage f = host->ReadFrame();
  auto away = [](engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  int rows = 0, blended = 0;
  for (int y = kHeight / 2 - 100; y < kHeight / 2 + 100; y += 5) {
    int x = 0;
    while (x < kWidth / 2 && away(f.At(x, y), kBackground) < 0.02f) ++x;
    if (x >= kWidth / 2) continue;
    ++rows;
    const float edge = away(f.At(x, y), kBackground), inside = away(f.At(x + 3, y), kBackground);
    blended += edge < 0.85f * inside;
  }
  ASSERT_GT(rows, 20);
  EXPECT_GT(blended, rows / 2) << "hard edges: " << blended << " of " << rows << " rows blend";
}

TEST_F(HostTest, AScreenshotToAnUnwritablePlaceFailsWithOneLogLine) {
  Frame();
  // Capturing starts after the frame, so only lines logged by the save itself are counted.
  engine::Log::Capture log;
  EXPECT_FALSE(host->SaveScreenshot("/nonexistent-folder/shot.png"));
  EXPECT_EQ(log.Count("Screenshot not written to /nonexistent-folder/shot.png"), 1u);
}

TEST_F(HostTest, AResizedWindowKeepsWidgetsAtTheirAnchors) {
  AddCamera({0, 0, -10});
  AddWidget({1, 1}, {1, 1}, {0, 0}, {100, 100}, {0.1f, 0.9f, 0.2f, 1});
  host->Resize(800, 600);
  Frame();
  ASSERT_EQ(host->width(), 800);
  ASSERT_EQ(host->height(), 600);
  // 800 x 600 fits the 1280 x 720 layout at 0.625: the widget is 62 px wide, in the top right corner.
  EXPECT_TRUE(Greenish(Pixel(770, 30)));
  EXPECT_FALSE(Greenish(Pixel(700, 30)));
  EXPECT_EQ(host->ReadFrame().width, 800);
}

// ---- hosts -------------------------------------------------------------------------------

TEST_F(HostTest, TheWindowHostRunsFramesUntilTheWindowIsClosed) {
  AddCamera({0, 0, -10});
  desktop::WindowHost window(*host, world);
  int frames = 0;
  engine::RunLoop(window, [&] {
    if (++frames == 3) host->SimulateClose();
  });
  EXPECT_EQ(frames, 3) << "the close is seen before the fourth frame";
  EXPECT_GT(world.time().realtime, 0) << "stepped by the real clock";
}

TEST_F(HostTest, TheWindowHostStopsOnceItsGameTimeIsUp) {
  AddCamera({0, 0, -10});
  desktop::WindowHost window(*host, world, 0.05);
  engine::RunLoop(window);
  // Only a lower bound holds: the steps follow the real clock, so the last frame may carry the
  // time past 0.05.
  EXPECT_GE(world.time().time, 0.05);
}

TEST_F(HostTest, TheOffscreenHostRunsItsFramesOnTheFixedClockAndDrawsWhereTheyEnded) {
  AddCamera({0, 0, -10});
  auto& shape = *AddShape({0, 0, 0}, {1, 0, 0, 1}).GetComponent<engine::MeshRenderer>();
  desktop::OffscreenHost offscreen(*host, world, 3);
  int frames = 0;
  engine::RunLoop(offscreen, [&] {
    // The shape starts red and turns green in the second of three frames. A picture taken at the
    // start of the run would still be red at the centre.
    if (++frames == 2) shape.color = {0, 1, 0, 1};
  });
  EXPECT_EQ(frames, 3);
  EXPECT_NEAR(world.time().realtime, 3.0 / 60.0, 1e-9);
  EXPECT_TRUE(Greenish(Pixel(kWidth / 2, kHeight / 2)));
}

TEST_F(HostTest, TheOffscreenHostGivenNoFramesStillRunsAndDrawsOne) {
  AddCamera({0, 0, -10});
  AddShape({0, 0, 0}, {1, 0, 0, 1});
  desktop::OffscreenHost offscreen(*host, world, 0);
  engine::RunLoop(offscreen);
  // A request for zero frames is raised to one, so the clock shows a single step of 1/60 s.
  EXPECT_NEAR(world.time().realtime, 1.0 / 60.0, 1e-9);
  EXPECT_TRUE(Reddish(Pixel(kWidth / 2, kHeight / 2)));
}

}  // namespace
}  // namespace desktoptest
