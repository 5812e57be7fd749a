// The preference store of the web build, in the browser's localStorage under one key: read into
// memory when opened, and after each frame with writes the whole save is written in one storage
// write, so a reload or a closed tab finds the last committed frame and never half of one. A save
// that cannot be read is kept aside under KEY.unreadable and the game starts fresh; a browser that
// refuses storage (private mode, a full quota) keeps the game playing in memory, and the store
// says its saving is unavailable so the player is told.
#pragma once

#include <memory>
#include <string>

#include "platform/web/SaveText.h"

namespace web {

class WebPreferenceStore : public engine::CachedPreferenceStore {
 public:
  static constexpr const char* kDefaultKey = "factory.prefs";
  // Opens the save under key; never fails. Each fallback writes one log line.
  static std::unique_ptr<WebPreferenceStore> Open(const std::string& key = kDefaultKey);

  bool savingUnavailable() const override { return denied_ || failing_; }

 protected:
  bool WriteBatch(const std::vector<Change>& changes) override;

 private:
  explicit WebPreferenceStore(std::string key) : key_(std::move(key)) {}

  std::string key_;
  SavedValues saved_;     // what storage holds once the pending batch is written
  bool denied_ = false;   // storage could not be read at all: memory only for this run
  bool failing_ = false;  // the last write was refused; logged once until one works
};

}  // namespace web
