// The preference store of the web build, in the browser's IndexedDB under one key
// (platform/web/SaveStorage.js): read into memory before the game starts, and after each frame
// with changes the whole save is written in one "strict" transaction, which the browser reports
// complete only once it is on disk. One write is in flight at a time: the frames that commit
// meanwhile are folded into the next write, which starts when the one in flight has completed, so
// the writes land in order and a slow disk never piles them up.
//
// A save an earlier build kept in localStorage is taken over once: written into IndexedDB, and
// removed from localStorage when that write has completed. A save that cannot be read is kept
// aside under KEY.unreadable and the game starts fresh; a browser that refuses storage keeps the
// game playing in memory, and the store says its saving is unavailable so the player is told.
#pragma once

#include <memory>
#include <string>

#include "platform/web/SaveText.h"

namespace web {

class WebPreferenceStore : public engine::CachedPreferenceStore {
 public:
  static constexpr const char* kKey = "factory.prefs";
  // Takes the save the page read before main; never fails. Each fallback writes one log line.
  static std::unique_ptr<WebPreferenceStore> Open();
  ~WebPreferenceStore() override;

  // Hands the frame's changes to the next write, and starts it unless one is in flight.
  bool CommitFrame() override;
  // Unavailable while the last write has not completed, too: a save is only claimed once the
  // browser has it on disk.
  // A write in flight is not a failure: the player's notice shows only for refused storage.
  bool savingUnavailable() const override { return denied_ || failing_; }
  bool writePending() const override { return writing(); }
  // A write is in flight, or committed changes wait for the next one.
  bool writing() const { return inFlight_ || waiting_; }

  // The browser's answer to write number `write`; ok once it is on disk.
  void WriteEnded(int write, bool ok);

 protected:
  bool WriteBatch(const std::vector<Change>& changes) override;

 private:
  WebPreferenceStore() = default;
  void StartWrite();

  SavedValues saved_;       // the save as of the last committed frame: what the next write holds
  double savedTime_ = 0;    // the game time of that frame
  int write_ = 0;           // the number of the last write started
  double writeTime_ = 0;    // the game time of the save that write holds
  bool inFlight_ = false;   // a write has started and the browser has not answered yet
  bool waiting_ = false;    // committed changes that no started write holds
  bool denied_ = false;     // storage refused at the start: memory only for this run
  bool failing_ = false;    // the last write was refused; logged once until one works
  bool migrating_ = false;  // the save came from localStorage, which goes after the first write
};

}  // namespace web
