// The tunable settings of a run: every remotely writable field of the tracked settings groups with
// its current value and where that value came from, values tuned by hand (a tool panel, the
// command line) checked exactly as a remote value is, resets, and the document of every field that
// differs from the authored content, in the remote-config file form "<group>_<field>": "<JSON text>".
// A group that no fetch applies (nothing loads it from remote configuration) may be tuned for the
// run, but stays out of the document, which is meant to be served as remote values.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/SettingsAsset.h"

namespace engine {

enum class ValueSource {
  Authored,  // as the content sets it
  Remote,    // a remote value fetched in this run
  Kept,      // a remote value kept from a fetch of an earlier run
  Tuned,     // set by hand in this run
};
// "authored", "remote", "kept from an earlier fetch", "tuned here"
const char* SourceName(ValueSource source);

struct TunableField {
  std::string key;  // "<group>_<field>"
  std::string field;
  std::string type;  // as the field table names it ("int", "float[]", ...)
  Json value;        // the current value
  ValueSource source = ValueSource::Authored;
  bool readRemotely = true;  // a fetch can change it; false: only tuning here does
};

// Whether the remote values of a group ever reach it.
enum class RemoteReading {
  Read,     // a load applies the fetched values
  NotRead,  // nothing loads the group from remote configuration: its authored values apply
};

class Tuning {
 public:
  // The running world's model; its settings assets live with the world, and so does what it knows.
  static Tuning& Instance();
  // Forgets every group and value (a restart in the same world).
  static void Clear();

  // Shows group from now on; its current values count as the authored ones, so track a group
  // before any remote value reaches it. Tracking a group twice does nothing.
  void Track(SettingsAsset& group, RemoteReading reading = RemoteReading::Read);
  bool ReadRemotely(const SettingsAsset& group) const;
  const std::vector<SettingsAsset*>& groups() const { return groups_; }
  SettingsAsset* Group(const std::string& name) const;
  // The group's remotely writable fields, in declaration order.
  std::vector<TunableField> FieldsOf(const SettingsAsset& group) const;

  // Whether text (one JSON literal, as a remote value is written) may be set under key: the key
  // names a field of a tracked group that remote values may set, and that field accepts the value.
  // Otherwise why says what is wrong ("the value of X is -5, below the lowest accepted 0").
  bool Check(const std::string& key, const std::string& text, std::string& why) const;
  // Check, then sets the field and marks it tuned here.
  bool Set(const std::string& key, const std::string& text, std::string& why);
  // Drops the tuned value: the field gets the value it would have without it (remote, kept or
  // authored). False when key was not tuned.
  bool Reset(const std::string& key);
  // Reset of every tuned field of the group.
  void ResetGroup(const std::string& group);
  // The values tuned here, key to JSON text, in the order they were first set.
  const std::vector<std::pair<std::string, std::string>>& tuned() const { return tuned_; }

  // Every field whose value differs from the authored content, in group and declaration order.
  std::vector<TunableField> Differing() const;
  // The fields of Differing that a fetch can change, as one remote-config document: served as
  // remote values it plays as this run does, as far as remote values can make it.
  std::string Export() const;
  // The keys among keys that name a field of a tracked group that no fetch applies.
  std::vector<std::string> NotReadRemotely(const std::vector<std::string>& keys) const;

  // A remote value was put onto key by a group's load; kept: it was fetched in an earlier run.
  void NoteRemote(const std::string& key, bool kept);
  // A group's remote values were just applied: what they set becomes what a reset goes back to,
  // and the values tuned here go on top again.
  void AfterRemoteLoad(SettingsAsset& group);

  // The check a remote value for one of group's keys passes, whether or not the group is tracked:
  // one JSON literal of at most kMaxRemoteValueBytes, of a field remote values may set, that the
  // field accepts. A key naming no field passes (a load ignores it); *named says whether it named one.
  static bool CheckRemoteValue(SettingsAsset& group, const std::string& key, const std::string& text, std::string& why,
                               bool* named = nullptr);

 private:
  std::vector<SettingsAsset*> groups_;
  std::vector<const SettingsAsset*> notRead_;  // groups tracked as RemoteReading::NotRead
  std::map<std::string, Json> authored_;       // group name to its authored JSON
  std::map<std::string, bool> remote_;         // key to kept-from-an-earlier-run
  std::vector<std::pair<std::string, std::string>> tuned_;
  std::map<std::string, Json> untuned_;  // key to what the field holds without its tuned value

  SettingsAsset* GroupOfKey(const std::string& key, std::string& field) const;
  const std::string* TunedText(const std::string& key) const;
};

// The one log line for fetched values (key to value text) that no load applies, as their groups are
// tracked as RemoteReading::NotRead; empty when there are none. They are activated like any other
// value and change nothing, and whoever serves them should hear of it.
std::string NotReadRemotelyLine(const std::map<std::string, std::string>& fetched);

}  // namespace engine
