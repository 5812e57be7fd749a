// The crash test's victim: opens the store in the folder given, then every frame writes keys
// derived from the frame number, lets the frame commit, and prints the committed frame number.
// It never stops by itself; the test kills it. "--checkpoint-pages N" asks for a checkpoint each
// time the journal holds N pages.
#include <cstdio>
#include <string>

#include "platform/engine.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "tests/platform/engine/prefs_frame_keys.h"

namespace {
class FrameWriter : public engine::ComponentOf<FrameWriter> {
 public:
  int frame = 0;
  void Update() override { prefstest::WriteFrame(engine::World::Current().prefs(), frame); }
};
}  // namespace

int main(int argc, char** argv) {
  const bool checkpointPages = argc == 4 && std::string(argv[2]) == "--checkpoint-pages";
  if (argc != 2 && !checkpointPages) {
    std::fprintf(stderr, "usage: prefs_writer_child FOLDER [--checkpoint-pages N]\n");
    return 2;
  }
  engine::World world;
  auto opened = engine::SqlitePreferenceStore::Open(std::string(argv[1]) + "/prefs.db");
  engine::SqlitePreferenceStore& store = *opened;
  if (!store.persistent()) return 1;
  if (checkpointPages) store.SetCheckpointPagesForTest(std::stoi(argv[3]));
  world.SetPrefs(std::move(opened));
  auto& writer = world.CreateObject("writer").AddComponent<FrameWriter>();
  writer.frame = store.GetInt("frame");  // go on from the last saved frame
  for (;;) {
    ++writer.frame;
    world.Step(1.0 / 60);
    if (store.pendingCount() != 0) {
      std::fprintf(stderr, "prefs_writer_child: frame %d was not saved\n", writer.frame);
      return 1;
    }
    std::printf("%d\n", writer.frame);
    std::fflush(stdout);
  }
}
