// The install's identity: 122 random bits from the system's secure generator in the UUID form, and
// its percentile from SHA-256 so that any server can compute the same share without this code.
#include "platform/services/ClientIdentity.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <random>

#include "platform/engine/Log.h"
#include "platform/engine/PreferenceStore.h"

#ifndef FACTORY_VERSION
#define FACTORY_VERSION "0.0.0"
#endif

namespace services {
namespace {
const char* PlatformName() {
#if defined(__APPLE__)
  return "macos";
#elif defined(_WIN32)
  return "windows";
#else
  return "linux";
#endif
}

std::array<unsigned char, 16> RandomBytes() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::random_device device;  // the system's generator, should OpenSSL's ever be unavailable
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  return bytes;
}
}  // namespace

std::string ClientIdentity::NewInstanceId() {
  auto b = RandomBytes();
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4: random
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // the RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

bool ClientIdentity::IsInstanceId(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (c == '-')) return false;
    if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

int ClientIdentity::PercentileOf(std::string_view instanceId) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(instanceId.data(), instanceId.size(), digest, &length, EVP_sha256(), nullptr);
  // The first 8 hex digits are the first 4 bytes, big-endian.
  const uint32_t first =
      (uint32_t{digest[0]} << 24) | (uint32_t{digest[1]} << 16) | (uint32_t{digest[2]} << 8) | digest[3];
  return static_cast<int>(first % 100);
}

ClientIdentity ClientIdentity::LoadOrCreate(engine::PreferenceStore* store) {
  ClientIdentity identity;
  identity.appVersion = FACTORY_VERSION;
  identity.platform = PlatformName();
  if (store) identity.instanceId = store->GetString(kInstanceIdKey);
  if (!IsInstanceId(identity.instanceId)) {
    if (!identity.instanceId.empty())
      engine::Log::Write("The stored remote config instance id is not one this client makes; a new one replaces it");
    identity.instanceId = NewInstanceId();
    if (store) store->SetString(kInstanceIdKey, identity.instanceId);
  }
  identity.percentile = PercentileOf(identity.instanceId);
  return identity;
}

}  // namespace services
