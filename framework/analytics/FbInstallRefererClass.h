// The social network's install referrer, as the attribution SDK hands it over in JSON text: the
// ad, ad group, campaign and campaign group that brought the user, read by member name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Analytics {

struct FbInstallRefererClass {
  // Reads the members the text names into out. A missing member keeps what out holds (a new record:
  // its default), and so does a member of the wrong type, whose name is added to *wrongType: one
  // odd member must not cost the install its attribution. False, with the reason in *error and out
  // as it was, when the text is not one JSON object.
  static bool Parse(std::string_view text, FbInstallRefererClass& out, std::string* error = nullptr,
                    std::vector<std::string>* wrongType = nullptr);

  int64_t ad_id = 0;
  std::optional<std::string> ad_objective_name;
  int64_t adgroup_id = 0;
  std::optional<std::string> adgroup_name;
  int64_t campaign_id = 0;
  std::optional<std::string> campaign_name;
  int64_t campaign_group_id = 0;
  std::optional<std::string> campaign_group_name;
  int64_t account_id = 0;  // read, not published
  bool is_instagram = false;
  std::optional<std::string> publisher_platform;
  std::optional<std::string> platform_position;  // read, not published
};

}  // namespace Velmora::Analytics
