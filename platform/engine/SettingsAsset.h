// Settings assets: plain C++ objects with a name, loaded from content JSON by name and living for
// the process. Each class lists its fields once in a FieldTable (name, type, accessor); the JSON
// utility reads and writes objects through it, in declaration order.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

using Json = nlohmann::ordered_json;

class SettingsAsset;

// One field: its name, its JSON form, a checked assignment from JSON, and what it accepts beyond
// its type. A declaration reads as one line of the class's table:
//   Field("payment", &EconomySettings::payment).Range(0, 1e9).Length(6)
//   Field("_keyMoneyPer", &EconomySettings::_keyMoneyPer).NotRemote()
struct FieldInfo {
  // Refuses a value (already of the field's type) by setting why to a reason that completes
  // "the value ..." ("names Nope, which is no template"); true accepts it.
  using Check = std::function<bool(const Json& value, std::string& why)>;

  std::string name;
  std::string type;  // "int", "float", "bool", "string", "int[]", ...
  std::function<Json(const SettingsAsset&)> get;
  // Converts j to the field's type; on success assigns it unless dryRun. False: wrong type or range.
  std::function<bool(SettingsAsset&, const Json&, bool dryRun)> set;
  // what the field accepts beyond its type; a fresh field accepts every value of its type
  double lowest = -std::numeric_limits<double>::infinity();  // a number, or each number of a list
  double highest = std::numeric_limits<double>::infinity();
  size_t shortest = 0;  // elements of a list
  size_t longest = std::numeric_limits<size_t>::max();
  Check check = nullptr;  // a rule of the field's own, after the others
  bool remote = true;     // the remote-config service may set it

  // Declaration steps, chained onto Field(...).
  FieldInfo Range(double lo, double hi) &&;
  FieldInfo Length(size_t exactly) && { return std::move(*this).Length(exactly, exactly); }
  FieldInfo Length(size_t fewest, size_t most) &&;
  FieldInfo Checked(Check rule) &&;
  // Kept from remote values: a storage key, say, must stay the key the save was written under.
  FieldInfo NotRemote() &&;

  // True when j is a value of the field's type within what the field accepts; otherwise why
  // completes "the value ..." ("is -5, below the lowest accepted 0"). Assigns nothing.
  bool Accepts(SettingsAsset& asset, const Json& j, std::string& why) const;
};

class FieldTable {
 public:
  FieldTable() = default;
  explicit FieldTable(std::vector<FieldInfo> fields) : fields_(std::move(fields)) {}
  // A derived class's table: the base's fields first, then its own.
  FieldTable(const FieldTable& base, std::vector<FieldInfo> more);
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const FieldInfo* Find(const std::string& name) const;

 private:
  std::vector<FieldInfo> fields_;
};

// Field conversions; each type a field can have.
namespace field {
bool From(const Json& j, int& out);
bool From(const Json& j, float& out);
bool From(const Json& j, double& out);
bool From(const Json& j, bool& out);
bool From(const Json& j, std::string& out);
bool From(const Json& j, Color& out);
bool From(const Json& j, Vec3& out);
template <class T>
bool From(const Json& j, std::vector<T>& out) {
  if (!j.is_array()) return false;
  std::vector<T> v(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    if (!From(j[i], v[i])) return false;
  out = std::move(v);
  return true;
}
Json To(int v);
Json To(float v);
Json To(double v);
Json To(bool v);
Json To(const std::string& v);
Json To(const Color& v);
Json To(const Vec3& v);
template <class T>
Json To(const std::vector<T>& v) {
  Json a = Json::array();
  for (const auto& e : v) a.push_back(To(e));
  return a;
}
template <class T>
const char* TypeName();
}  // namespace field

// A field entry from a pointer to member: Field("money", &Foo::money).
template <class C, class T>
FieldInfo Field(std::string name, T C::*member) {
  return FieldInfo{std::move(name), field::TypeName<T>(),
                   [member](const SettingsAsset& a) { return field::To(static_cast<const C&>(a).*member); },
                   [member](SettingsAsset& a, const Json& j, bool dryRun) {
                     // From the current value: an object naming some parts (a vector's "y") keeps the rest.
                     T tmp = static_cast<const C&>(a).*member;
                     if (!field::From(j, tmp)) return false;
                     if (!dryRun) static_cast<C&>(a).*member = std::move(tmp);
                     return true;
                   }};
}

class SettingsAsset {
 public:
  virtual ~SettingsAsset() = default;
  std::string name;  // the asset's name in the project; its identity for remote values
  virtual const FieldTable& Fields() const = 0;
  // Runs once when the asset is loaded (or put in from code), after its fields are set.
  virtual void OnEnable() {}
};

// Settings assets by name, created on first request from content/settings/<name>.json and kept for
// the process. Assets made in code (tests) can be put in as well.
class Assets {
 public:
  template <class T>
  static T& Get(const std::string& name) {
    if (SettingsAsset* a = Find(name)) {
      if (auto* t = dynamic_cast<T*>(a)) return *t;
      Mismatch(name);
    }
    auto made = std::make_unique<T>();
    made->name = name;
    T& ref = *made;
    LoadFromContent(ref);
    Put(std::move(made));
    return ref;
  }
  static SettingsAsset* Find(const std::string& name);
  // Holds the asset from now on and enables it.
  static void Put(std::unique_ptr<SettingsAsset> asset);
  // Every asset held, in the order they were made.
  static std::vector<SettingsAsset*> All();
  // Forgets every asset (tests; a fresh process), and so what the tuning model knew of them.
  static void Clear();

 private:
  static void LoadFromContent(SettingsAsset& asset);
  [[noreturn]] static void Mismatch(const std::string& name);
};

}  // namespace engine
