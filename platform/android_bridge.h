// The bridge to the Android side's Java classes and objects: static fields, method calls with text
// and 64-bit integer arguments. The desktop build has no Java side: its stand-in logs each call.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace services {

// True on an Android device; false on the desktop.
bool IsAndroid();

// One argument of a Java call: a text or a 64-bit integer (Java long).
using JavaArgument = std::variant<std::string, int64_t>;

// A handle on a Java object; a default-made handle is Java's null.
class AndroidJavaObject {
 public:
  AndroidJavaObject() = default;
  // A handle on the object the bridge knows by this description (the stand-in's only state).
  explicit AndroidJavaObject(std::string description) : description_(std::move(description)) {}

  bool IsNull() const { return description_.empty(); }
  const std::string& description() const { return description_; }
  // Calls a method that returns nothing. Calls on null are logged and do nothing.
  void Call(const std::string& method, const std::vector<JavaArgument>& arguments = {}) const;
  // Calls a method that returns an object (null when the call gives none).
  AndroidJavaObject CallObject(const std::string& method, const std::vector<JavaArgument>& arguments = {}) const;

 private:
  std::string description_;
};

// A handle on a Java class by its qualified name; a default-made handle names no class.
class AndroidJavaClass {
 public:
  AndroidJavaClass() = default;
  explicit AndroidJavaClass(std::string qualifiedName) : qualifiedName_(std::move(qualifiedName)) {}

  const std::string& qualifiedName() const { return qualifiedName_; }
  // Reads a static field that holds an object (null when the class has no such field).
  AndroidJavaObject GetStaticObject(const std::string& field) const;
  // Calls a static method that returns nothing.
  void CallStatic(const std::string& method, const std::vector<JavaArgument>& arguments = {}) const;

 private:
  std::string qualifiedName_;
};

}  // namespace services
