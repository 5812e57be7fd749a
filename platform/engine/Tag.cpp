/*
 * Interns tag names in one process-wide table that only grows: an id is the name's position in it,
 * so 0 stays "Untagged".
 */
#include "platform/engine/Tag.h"

#include <deque>
#include <unordered_map>

namespace engine {
namespace {
struct TagTable {
  // A deque, because appending must not invalidate references that name() handed out.
  std::deque<std::string> names{"Untagged"};
  std::unordered_map<std::string, uint32_t> ids{{"Untagged", 0}};
};
TagTable& Table() {
  static TagTable t;
  return t;
}
}  // namespace

Tag::Tag(std::string_view name) {
  auto& t = Table();
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) {
    id_ = it->second;
    return;
  }
  id_ = static_cast<uint32_t>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id_);
}

const std::string& Tag::name() const { return Table().names[id_]; }

}  // namespace engine
