// The key-value preference store: integers, floats (held as double) and strings by key. A missing
// key reads as 0 or empty; a saved value that cannot be read as asked is converted or reads as the
// fallback, with one log line naming the key. Writes are held in memory and committed together by
// CommitFrame, so a crash loses at most the writes of the frame in progress.
#pragma once

#include <memory>
#include <string>

namespace engine {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
  virtual double GetFloat(const std::string& key, double fallback = 0) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetFloat(const std::string& key, double value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;

  // Commits the writes made since the last commit as one transaction. Called at the end of every
  // frame; returns false (and keeps the writes pending) when the commit failed.
  virtual bool CommitFrame() = 0;
  // An explicit save: the same as CommitFrame.
  bool Save() { return CommitFrame(); }
  // True while what the game writes does not reach the disk: the saved game could only be read,
  // not opened at all, or the last commit failed (a full disk). The game plays on the same; the
  // app tells the player. A store that lives in memory by design is not unavailable.
  virtual bool savingUnavailable() const { return false; }
  // True while a committed frame is still on its way to the disk (a browser's storage answers
  // later): saving works, but the last frame is not kept yet.
  virtual bool writePending() const { return false; }
  // Writes the committed save as a new file at path, for a tool that plays on a copy (a forecast).
  // False, with the reason, for a store without a file or when the copy fails.
  virtual bool CopyCommittedTo(const std::string& path, std::string& why) {
    (void)path;
    why = "the save is kept in memory only";
    return false;
  }
};

// Held in memory only; for tests and the simulator's throwaway runs.
std::unique_ptr<PreferenceStore> MakeMemoryPreferenceStore();

// The game's static access to the current world's store.
class PlayerPrefs {
 public:
  static int GetInt(const std::string& key, int fallback = 0);
  static double GetFloat(const std::string& key, double fallback = 0);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, double value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void Save();
};

}  // namespace engine
