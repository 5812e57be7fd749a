#include "platform/web/WebPreferenceStore.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include "platform/engine/Log.h"

namespace web {
namespace {
// The text under key: malloc'ed (the caller frees), null when there is none; *denied when the
// browser refuses storage altogether.
EM_JS(char*, StorageRead, (const char* key, int* denied), {
  try {
    const text = window.localStorage.getItem(UTF8ToString(key));
    if (text === null) return 0;
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
  } catch (e) {
    HEAP32[denied >> 2] = 1;
    return 0;
  }
});

// One storage write; false when the browser refuses it (quota, private mode).
EM_JS(int, StorageWrite, (const char* key, const char* text), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
});
}  // namespace

std::unique_ptr<WebPreferenceStore> WebPreferenceStore::Open(const std::string& key) {
  std::unique_ptr<WebPreferenceStore> store(new WebPreferenceStore(key));
  int denied = 0;
  char* raw = StorageRead(key.c_str(), &denied);
  if (denied) {
    store->denied_ = true;
    engine::Log::Error("The browser refuses storage; this game plays on without saving");
    return store;
  }
  if (!raw) return store;
  const std::string text(raw);
  std::free(raw);
  std::string why;
  std::optional<ReadSave> save = ReadSaveText(text, &why);
  if (!save) {
    const std::string aside = key + ".unreadable";
    StorageWrite(aside.c_str(), text.c_str());
    engine::Log::Warn("The saved game in browser storage cannot be read (" + why + "); it is kept as " + aside +
                       " and the game starts fresh");
    return store;
  }
  store->saved_ = save->values;
  store->Seed(std::move(save->values), std::move(save->unreadable));
  return store;
}

bool WebPreferenceStore::WriteBatch(const std::vector<Change>& changes) {
  if (denied_) return true;  // memory only: nothing to write, nothing pending
  SavedValues next = saved_;
  for (const Change& c : changes) {
    if (c.erase)
      next.erase(c.key);
    else
      next[c.key] = c.value;
  }
  if (!StorageWrite(key_.c_str(), WriteSaveText(next).c_str())) {
    if (!failing_) engine::Log::Warn("The browser refused to store the game; it plays on and saves when it can");
    failing_ = true;
    return false;
  }
  failing_ = false;
  saved_ = std::move(next);
  return true;
}

}  // namespace web
