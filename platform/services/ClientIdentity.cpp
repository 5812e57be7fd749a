// The install's identity: 122 random bits from the system's secure generator in the UUID form, and
// its percentile from SHA-256 so that any server can compute the same share without this code.
#include "platform/services/ClientIdentity.h"

#ifndef __EMSCRIPTEN__
#include <openssl/rand.h>
#endif

#include <array>
#include <cstdio>
#include <random>

#include "platform/engine/Log.h"
#include "platform/engine/PreferenceStore.h"

namespace services {
namespace {
// The branches are tested at compile time from top to bottom, and "linux" is the fallback for
// every target the earlier tests do not name.
const char* PlatformName() {
#if defined(__EMSCRIPTEN__)
  return "web";
#elif defined(__APPLE__)
  return "macos";
#elif defined(_WIN32)
  return "windows";
#else
  return "linux";
#endif
}

#if defined(__EMSCRIPTEN__)
// The page has no OpenSSL: its random device is the browser's crypto.getRandomValues.
int RAND_bytes(unsigned char*, int) { return 0; }
#endif

// SHA-256 is small enough to carry, so the percentile is the same code in every build.
uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Pads the message to whole 64-byte blocks, then folds each block into the eight words of h. An
// instance id has 36 characters, so with the 0x80 byte, 19 zeros and 8 length bytes it fills
// exactly one block.
std::array<unsigned char, 32> Sha256(std::string_view data) {
  static constexpr uint32_t k[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string msg(data);
  // Taken before the padding grows msg, because the length field counts only the original data: 36
  // bytes give 288 bits.
  const uint64_t bits = static_cast<uint64_t>(msg.size()) * 8;
  msg += static_cast<char>(0x80);
  while (msg.size() % 64 != 56) msg += '\0';
  // The length goes in most significant byte first, which brings msg.size() to a multiple of 64.
  for (int i = 7; i >= 0; --i) msg += static_cast<char>((bits >> (i * 8)) & 0xff);
  for (size_t block = 0; block < msg.size(); block += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      // Read as unsigned char, since a signed char of 0x80 or above would be sign-extended and
      // spoil the word. Shifting the bytes together gives the same word on any host byte order.
      const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + block + i * 4);
      w[i] = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      // Sums wrap modulo 2^32, as SHA-256 requires; uint32_t makes that well defined.
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The order matters: each variable takes its neighbour's old value before that neighbour is
      // overwritten, so e reads d before d becomes c, and a is set last.
      hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
  }
  std::array<unsigned char, 32> out{};
  // Big-endian output: byte 5, for example, is h[1] >> 16, the second byte of the second word.
  for (int i = 0; i < 32; ++i) out[i] = static_cast<unsigned char>(h[i / 4] >> (24 - 8 * (i % 4)));
  return out;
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
  // Keeps the low four random bits and fixes the high four, so 0xc7 becomes 0x47 and the third
  // group starts with 4.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4: random
  // Fixes the top two bits, so 0xc7 becomes 0x87 and the fourth group starts with 8, 9, a or b.
  // With the four bits above, 122 of the 128 stay random.
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // the RFC 4122 variant
  // 32 hex digits, 4 dashes and the terminating zero.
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
    // Refuses both a missing dash and one in the wrong place.
    if (dash != (c == '-')) return false;
    // Upper case is refused: PercentileOf hashes the text as it stands, so the same id in another
    // case would get another percentile.
    if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

int ClientIdentity::PercentileOf(std::string_view instanceId) {
  const auto digest = Sha256(instanceId);
  // The first 8 hex digits are the first 4 bytes, big-endian.
  const uint32_t first =
      (uint32_t{digest[0]} << 24) | (uint32_t{digest[1]} << 16) | (uint32_t{digest[2]} << 8) | digest[3];
  // The remainder is taken while the value is unsigned, so it cannot be negative: 0xffffffff gives
  // 95.
  return static_cast<int>(first % 100);
}

ClientIdentity ClientIdentity::LoadOrCreate(engine::PreferenceStore* store) {
  ClientIdentity identity;
  identity.appVersion = FACTORY_VERSION;
  identity.platform = PlatformName();
  if (store) identity.instanceId = store->GetString(kInstanceIdKey);
  // Without a store the id is still empty here, so it fails the check and a new one is made
  // without a warning.
  if (!IsInstanceId(identity.instanceId)) {
    if (!identity.instanceId.empty())
      engine::Log::Warn("The stored remote config instance id is not one this client makes; a new one replaces it");
    identity.instanceId = NewInstanceId();
    if (store) store->SetString(kInstanceIdKey, identity.instanceId);
  }
  // Derived from the final id on each load and not stored, so the two cannot disagree.
  identity.percentile = PercentileOf(identity.instanceId);
  return identity;
}

}  // namespace services
