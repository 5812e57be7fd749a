#include "platform/engine/Tag.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {
// The program's: a tag names the same thing in every world. Worlds on other threads intern theirs
// at the same time, hence the lock; the names stay where they are once added.
struct TagTable {
  std::mutex mutex;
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
  const std::lock_guard lock(t.mutex);
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) {
    id_ = it->second;
    return;
  }
  id_ = static_cast<uint32_t>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id_);
}

const std::string& Tag::name() const {
  auto& t = Table();
  const std::lock_guard lock(t.mutex);
  return t.names[id_];
}

}  // namespace engine
