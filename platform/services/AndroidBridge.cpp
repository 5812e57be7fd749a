// The desktop stand-in of the Android bridge: there is no Java side, so every call is one log
// line naming the object, the method and its arguments, and object results are stand-in handles.
#include <string>

#include "platform/android_bridge.h"
#include "platform/engine/Log.h"

namespace services {
namespace {
std::string Arguments(const std::vector<JavaArgument>& arguments) {
  std::string text;
  for (const auto& a : arguments) {
    if (!text.empty()) text += ", ";
    if (const auto* s = std::get_if<std::string>(&a))
      text += "\"" + *s + "\"";
    else
      text += std::to_string(std::get<int64_t>(a));
  }
  return text;
}

std::string CallText(const std::string& target, const std::string& method, const std::vector<JavaArgument>& args) {
  return target + "." + method + "(" + Arguments(args) + ")";
}
}  // namespace

bool IsAndroid() { return false; }

void AndroidJavaObject::Call(const std::string& method, const std::vector<JavaArgument>& arguments) const {
  if (IsNull()) {
    engine::Log::Warn("Android bridge: " + method + " called on null");
    return;
  }
  engine::Log::Debug("Android bridge: " + CallText(description_, method, arguments));
}

AndroidJavaObject AndroidJavaObject::CallObject(const std::string& method,
                                                const std::vector<JavaArgument>& arguments) const {
  Call(method, arguments);
  if (IsNull()) return {};
  return AndroidJavaObject(CallText(description_, method, arguments));
}

AndroidJavaObject AndroidJavaClass::GetStaticObject(const std::string& field) const {
  if (qualifiedName_.empty()) return {};
  return AndroidJavaObject(qualifiedName_ + "." + field);
}

void AndroidJavaClass::CallStatic(const std::string& method, const std::vector<JavaArgument>& arguments) const {
  engine::Log::Debug("Android bridge: " + CallText(qualifiedName_, method, arguments));
}

}  // namespace services
