#include "platform/web/WebPreferenceStore.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/World.h"
#include "platform/web/WebPage.h"

namespace web {
namespace {
// The store the browser's answers go to; one per page.
WebPreferenceStore* g_store = nullptr;

// 1 when the page's pre-run opened the database, 0 when storage is refused.
// clang-format off
EM_JS(int, SaveStorageOpen, (), { return Module["factorySave"].state === "open" ? 1 : 0; });
// clang-format on

// The save text the pre-run found: malloc'ed (the caller frees), null when there is none;
// *fromLocal is 1 when it came from localStorage.
// clang-format off
EM_JS(char*, SaveStorageText, (int* fromLocal), {
  const save = Module["factorySave"];
  if (save.text === null) return 0;
  HEAP32[fromLocal >> 2] = save.from === "localStorage" ? 1 : 0;
  const n = lengthBytesUTF8(save.text) + 1;
  const p = _malloc(n);
  stringToUTF8(save.text, p, n);
  return p;
});
// clang-format on

// clang-format off
EM_JS(void, SaveStorageWrite, (int write, const char* text, int migrate), {
  Module["factorySaveWrite"](write, UTF8ToString(text), migrate);
});
// clang-format on

// clang-format off
EM_JS(int, SaveStorageAside, (const char* text), { return Module["factorySaveAside"](UTF8ToString(text)) ? 1 : 0; });
// clang-format on

// The game time of the frame being committed.
double GameTime() {
  engine::World* world = engine::World::CurrentOrNull();
  return world ? world->time().time : 0;
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void WebSaveDone(int write, int ok) {
  if (g_store) g_store->WriteEnded(write, ok != 0);
}

std::unique_ptr<WebPreferenceStore> WebPreferenceStore::Open() {
  std::unique_ptr<WebPreferenceStore> store(new WebPreferenceStore());
  g_store = store.get();
  store->denied_ = !SaveStorageOpen();
  if (store->denied_) {
    engine::Log::Error("The browser refuses storage; this game plays on without saving");
    TellPage("unsaved", "");
  }
  int fromLocal = 0;
  char* raw = SaveStorageText(&fromLocal);
  if (!raw) return store;
  const std::string text(raw);
  std::free(raw);
  std::string why;
  std::optional<ReadSave> save = ReadSaveText(text, &why);
  if (!save) {
    const std::string aside = std::string(kKey) + ".unreadable";
    const bool kept = SaveStorageAside(text.c_str());
    engine::Log::Warn("The saved game in browser storage cannot be read (" + why + "); " +
                      (kept ? "it is kept as " + aside : "it cannot be kept aside") + " and the game starts fresh");
    return store;
  }
  store->saved_ = save->values;
  store->Seed(std::move(save->values), std::move(save->unreadable));
  if (fromLocal && !store->denied_) {
    // Written over at once, so that the save is durable before anything is played on it.
    store->migrating_ = true;
    store->waiting_ = true;
    store->savedTime_ = save->gameTime.value_or(0);
    store->StartWrite();
  }
  return store;
}

WebPreferenceStore::~WebPreferenceStore() {
  if (g_store == this) g_store = nullptr;
}

bool WebPreferenceStore::WriteBatch(const std::vector<Change>& changes) {
  if (denied_) return true;  // memory only: nothing to write, nothing pending
  for (const Change& c : changes) {
    if (c.erase)
      saved_.erase(c.key);
    else
      saved_[c.key] = c.value;
  }
  savedTime_ = GameTime();
  waiting_ = true;
  TellPage("commit", engine::ShortestText(savedTime_));
  return true;
}

bool WebPreferenceStore::CommitFrame() {
  CachedPreferenceStore::CommitFrame();
  // A refused write is tried again here, one frame later, with whatever has come since.
  if (waiting_ && !inFlight_) StartWrite();
  return true;
}

void WebPreferenceStore::StartWrite() {
  inFlight_ = true;
  waiting_ = false;
  writeTime_ = savedTime_;
  TellPage("saving", engine::ShortestText(writeTime_));
  SaveStorageWrite(++write_, WriteSaveText(saved_, savedTime_).c_str(), migrating_ ? 1 : 0);
}

void WebPreferenceStore::WriteEnded(int write, bool ok) {
  if (write != write_ || !inFlight_) return;  // not the write in flight: an answer given twice
  inFlight_ = false;
  if (!ok) {
    if (!failing_) engine::Log::Warn("The browser refused to store the game; it plays on and saves when it can");
    failing_ = true;
    waiting_ = true;  // the next frame's commit writes the whole save again
    TellPage("unsaved", "");
    return;
  }
  if (failing_) engine::Log::Write("The browser stores the game again");
  failing_ = false;
  if (migrating_) engine::Log::Write("The saved game moved from localStorage to IndexedDB");
  migrating_ = false;
  TellPage("saved", engine::ShortestText(writeTime_));
  if (waiting_) StartWrite();  // the frames committed meanwhile, as one write
}

}  // namespace web
