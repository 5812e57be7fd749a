// Object tags, interned so that comparing two tags is comparing two integers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Tag {
 public:
  Tag() = default;  // "Untagged"
  explicit Tag(std::string_view name);
  const std::string& name() const;
  bool operator==(const Tag&) const = default;

 private:
  uint32_t id_ = 0;
};

}  // namespace engine
