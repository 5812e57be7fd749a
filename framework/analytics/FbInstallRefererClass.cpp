// Reading the referrer text: parsed by the engine's JSON utility, then member by member with a
// type check each; a member of the wrong type is skipped and named, the others are still read.
#include "framework/analytics/FbInstallRefererClass.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/JsonUtility.h"

namespace Velmora::Analytics {
namespace {
using Reader = std::function<bool(const engine::Json&, FbInstallRefererClass&)>;

template <class Member>
Reader Id(Member member) {
  return [member](const engine::Json& j, FbInstallRefererClass& r) {
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
    r.*member = j.get<int64_t>();
    return true;
  };
}

template <class Member>
Reader Text(Member member) {
  return [member](const engine::Json& j, FbInstallRefererClass& r) {
    if (j.is_null()) return true;
    if (!j.is_string()) return false;
    r.*member = j.get<std::string>();
    return true;
  };
}

// Every member the record reads, by its name in the referrer text.
const std::vector<std::pair<const char*, Reader>>& Members() {
  using R = FbInstallRefererClass;
  static const std::vector<std::pair<const char*, Reader>> members = {
      {"ad_id", Id(&R::ad_id)},
      {"ad_objective_name", Text(&R::ad_objective_name)},
      {"adgroup_id", Id(&R::adgroup_id)},
      {"adgroup_name", Text(&R::adgroup_name)},
      {"campaign_id", Id(&R::campaign_id)},
      {"campaign_name", Text(&R::campaign_name)},
      {"campaign_group_id", Id(&R::campaign_group_id)},
      {"campaign_group_name", Text(&R::campaign_group_name)},
      {"account_id", Id(&R::account_id)},
      {"is_instagram",
       [](const engine::Json& j, R& r) {
         if (!j.is_boolean()) return false;
         r.is_instagram = j.get<bool>();
         return true;
       }},
      {"publisher_platform", Text(&R::publisher_platform)},
      {"platform_position", Text(&R::platform_position)},
  };
  return members;
}
}  // namespace

bool FbInstallRefererClass::Parse(std::string_view text, FbInstallRefererClass& out, std::string* error,
                                  std::vector<std::string>* wrongType) {
  engine::Json doc;
  if (!engine::JsonUtility::ParseObject(text, doc, error)) return false;
  for (const auto& [name, reader] : Members()) {
    if (!doc.contains(name)) continue;
    // A reader that refuses its value leaves the member as it was.
    if (!reader(doc[name], out) && wrongType) wrongType->push_back(name);
  }
  return true;
}

}  // namespace Velmora::Analytics
