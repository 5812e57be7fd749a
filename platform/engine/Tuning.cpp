// What the tuning model knows of each tracked group: its authored values, the keys remote values
// set, the values tuned here and what each tuned field held before.
#include "platform/engine/Tuning.h"

#include <algorithm>

#include "platform/engine/JsonUtility.h"
#include "platform/engine/WorldOwned.h"
#include "platform/remote_config_service.h"

namespace engine {

const char* SourceName(ValueSource source) {
  switch (source) {
    case ValueSource::Authored: return "authored";
    case ValueSource::Remote: return "remote";
    case ValueSource::Kept: return "kept from an earlier fetch";
    case ValueSource::Tuned: return "tuned here";
  }
  // Reached only by a value cast to ValueSource that matches none of the four enumerators.
  return "?";
}

// The running world's, like the settings assets it points into.
Tuning& Tuning::Instance() { return OfWorld<Tuning>(); }

// Assigns an empty model in place, so references from Instance() still name the world's object.
// The groups' fields are not written: a tuned field keeps its tuned value, and a later Track takes
// that as authored.
void Tuning::Clear() { Instance() = Tuning(); }

// Groups are told apart by address here, but authored_ is keyed by name, so tracked groups need
// distinct names. The pointer is kept, so the asset must outlive its tracking.
void Tuning::Track(SettingsAsset& group, RemoteReading reading) {
  if (std::find(groups_.begin(), groups_.end(), &group) != groups_.end()) return;
  groups_.push_back(&group);
  if (reading == RemoteReading::NotRead) notRead_.push_back(&group);
  authored_[group.name] = JsonUtility::ToJsonValue(group);
}

bool Tuning::ReadRemotely(const SettingsAsset& group) const {
  return std::find(notRead_.begin(), notRead_.end(), &group) == notRead_.end();
}

SettingsAsset* Tuning::Group(const std::string& name) const {
  for (SettingsAsset* g : groups_)
    if (g->name == name) return g;
  return nullptr;
}

// Group names can begin with one another ("Economy" and "Economy2"): the longest that leaves a
// field name after its separator wins.
SettingsAsset* Tuning::GroupOfKey(const std::string& key, std::string& field) const {
  SettingsAsset* best = nullptr;
  for (SettingsAsset* g : groups_) {
    const std::string& n = g->name;
    // The length test guarantees a character after the separator and keeps key[n.size()] in range.
    // With groups "A" and "A_B", the key "A_B_c" fits both if "A" has a field "B_c", and "A_B"
    // wins as the longer. When no group fits, field is left as it was.
    if (key.size() > n.size() + 1 && key.compare(0, n.size(), n) == 0 && key[n.size()] == '_' &&
        (!best || n.size() > best->name.size()) && g->Fields().Find(key.substr(n.size() + 1)))
      best = g;
  }
  if (best) field = key.substr(best->name.size() + 1);
  return best;
}

const std::string* Tuning::TunedText(const std::string& key) const {
  for (const auto& [k, text] : tuned_)
    if (k == key) return &text;
  return nullptr;
}

std::vector<TunableField> Tuning::FieldsOf(const SettingsAsset& group) const {
  std::vector<TunableField> out;
  for (const FieldInfo& f : group.Fields().fields()) {
    if (!f.remote) continue;
    TunableField t{group.name + "_" + f.name, f.name, f.type, f.get(group), ValueSource::Authored, ReadRemotely(group)};
    // The tuned value is looked up first because a key can be in both tables. Tuning leaves
    // remote_ alone, so after a Reset the field shows as remote or kept again.
    if (TunedText(t.key))
      t.source = ValueSource::Tuned;
    else if (const auto r = remote_.find(t.key); r != remote_.end())
      t.source = r->second ? ValueSource::Kept : ValueSource::Remote;
    out.push_back(std::move(t));
  }
  return out;
}

bool Tuning::CheckRemoteValue(SettingsAsset& group, const std::string& key, const std::string& text, std::string& why,
                              bool* named) {
  // Cleared before the first test, so a text refused for its length or syntax reports false even
  // if its key names a field.
  if (named) *named = false;
  if (text.size() > services::kMaxRemoteValueBytes)
    return why = "the value of " + key + " is longer than " + std::to_string(services::kMaxRemoteValueBytes) + " bytes",
           false;
  // One literal, so that no value can add members of its own to the text a group is overwritten
  // from: 1,"other":2 would set another field.
  if (!Json::accept(text)) return why = "the value of " + key + " is not a JSON literal", false;
  Json j;
  std::string reason;
  if (!JsonUtility::ParseValue(text, j, &reason))
    return why = "the value of " + key + " is not accepted (" + reason + ")", false;
  // Only the length is compared: the caller must pass a key that starts with the group's name and
  // a separator. For "Economy", a key of 7 characters or fewer gives no field, and a longer one is
  // looked up from index 8.
  const FieldInfo* field =
      key.size() > group.name.size() ? group.Fields().Find(key.substr(group.name.size() + 1)) : nullptr;
  if (!field) return true;
  // Set before the remaining tests, so a refused value still reports that its key named a field.
  if (named) *named = true;
  if (!field->remote) return why = "the key " + key + " is not remotely writable", false;
  if (!field->Accepts(group, j, reason)) return why = "the value of " + key + " " + reason, false;
  return true;
}

bool Tuning::Check(const std::string& key, const std::string& text, std::string& why) const {
  std::string field;
  SettingsAsset* group = GroupOfKey(key, field);
  if (!group) return why = "the key " + key + " names no field of a settings group", false;
  return CheckRemoteValue(*group, key, text, why);
}

bool Tuning::Set(const std::string& key, const std::string& text, std::string& why) {
  if (!Check(key, text, why)) return false;
  std::string field;
  // Check has passed, so GroupOfKey returns a group and Find returns a field; both dereferences
  // depend on that.
  SettingsAsset& group = *GroupOfKey(key, field);
  const FieldInfo& info = *group.Fields().Find(field);
  // Saved only on the first tuning, and before the field is overwritten. With a field at 10, Set
  // to 20 and then to 30 leaves 10 here, which is what Reset puts back.
  if (!TunedText(key)) untuned_[key] = info.get(group);
  info.set(group, Json::parse(text), false);
  for (auto& [k, t] : tuned_)
    if (k == key) return t = text, true;
  tuned_.emplace_back(key, text);
  return true;
}

bool Tuning::Reset(const std::string& key) {
  const auto it = std::find_if(tuned_.begin(), tuned_.end(), [&key](const auto& t) { return t.first == key; });
  if (it == tuned_.end()) return false;
  std::string field;
  // The saved value has to be read before untuned_ loses the key, as operator[] would otherwise
  // insert a null and set the field from it.
  if (SettingsAsset* group = GroupOfKey(key, field)) group->Fields().Find(field)->set(*group, untuned_[key], false);
  tuned_.erase(it);
  untuned_.erase(key);
  return true;
}

void Tuning::ResetGroup(const std::string& group) {
  // The keys are copied first because Reset erases from tuned_, which would invalidate the
  // iterators of a loop running over it.
  std::vector<std::string> keys;
  std::string field;
  for (const auto& [key, text] : tuned_)
    if (SettingsAsset* g = GroupOfKey(key, field); g && g->name == group) keys.push_back(key);
  for (const std::string& key : keys) Reset(key);
}

std::vector<TunableField> Tuning::Differing() const {
  std::vector<TunableField> out;
  for (const SettingsAsset* g : groups_) {
    // Track stores a snapshot for each group it adds, so at() finds one. Values are compared, not
    // sources: a field tuned back to its authored value is left out.
    const Json& authored = authored_.at(g->name);
    for (TunableField& f : FieldsOf(*g))
      if (!authored.contains(f.field) || authored[f.field] != f.value) out.push_back(std::move(f));
  }
  return out;
}

std::string Tuning::Export() const {
  Json doc = Json::object();
  // dump() turns each value into JSON text held in a string, so the number 5 is written as "5",
  // the form CheckRemoteValue takes. With no differences the document is an empty object.
  for (const TunableField& f : Differing())
    if (f.readRemotely) doc[f.key] = f.value.dump();
  return doc.dump(2) + "\n";
}

std::vector<std::string> Tuning::NotReadRemotely(const std::vector<std::string>& keys) const {
  std::vector<std::string> out;
  std::string field;
  for (const std::string& key : keys)
    if (const SettingsAsset* g = GroupOfKey(key, field); g && !ReadRemotely(*g)) out.push_back(key);
  return out;
}

void Tuning::NoteRemote(const std::string& key, bool kept) { remote_[key] = kept; }

// Whatever a tuned field holds at this call becomes its untuned value, so the load must already
// have written the fields. Authored 10, tuned 20, loaded 15: untuned_ becomes 15, the field
// returns to 20, and a Reset then gives 15.
void Tuning::AfterRemoteLoad(SettingsAsset& group) {
  std::string field;
  for (const auto& [key, text] : tuned_) {
    if (GroupOfKey(key, field) != &group) continue;
    const FieldInfo& info = *group.Fields().Find(field);
    untuned_[key] = info.get(group);
    info.set(group, Json::parse(text), false);
  }
}

std::string NotReadRemotelyLine(const std::map<std::string, std::string>& fetched) {
  std::vector<std::string> keys;
  // The map iterates in key order, so the keys in the line come out sorted.
  for (const auto& [key, value] : fetched) keys.push_back(key);
  const std::vector<std::string> unread = Tuning::Instance().NotReadRemotely(keys);
  if (unread.empty()) return {};
  std::string list;
  for (const std::string& key : unread) list += (list.empty() ? "" : ", ") + key;
  if (unread.size() == 1)
    return "Remote config value " + list +
           " is not read remotely: nothing loads its group from remote values, so the "
           "authored value applies";
  return "Remote config values " + list +
         " are not read remotely: nothing loads their groups from remote values, so "
         "the authored values apply";
}

}  // namespace engine
