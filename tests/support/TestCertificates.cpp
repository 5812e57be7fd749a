// Making test certificates with OpenSSL: P-256 keys (quick to make), SHA-256 signatures, the
// extensions a verifying client looks at (CA flag, key usage, subject alternative names).
#include "tests/support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace testing_support {
namespace {
// Builds a small certificate chain: the constructor makes a key and a self-signed CA certificate,
// and Issue makes server certificates signed with that same CA key. Each certificate is filled in,
// given its extensions and signed last, because the signature covers everything before it. serial_
// numbers the certificates and also names the issued files. The files live in the authority's own
// temp folder, so it must outlive every use of the paths it hands out.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("TestCertificateAuthority: ") + what);
}

EVP_PKEY* NewKey() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  Check(key != nullptr, "cannot make a key");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  // Both certificates go into the context because some values are computed from them: "hash" from
  // the subject's key, "keyid" from the issuer's key identifier.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "cannot make an extension");
  // X509_add_ext stores a copy, so ext is still ours to free; -1 appends it.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for key named cn, its dates relative to now; issuer null for a self-signed one.
X509* NewCertificate(EVP_PKEY* key, const std::string& cn, long serial, std::chrono::seconds from,
                     std::chrono::seconds until, X509* issuer) {
  X509* cert = X509_new();
  // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Offsets are signed seconds from now: hours(-1) becomes -3600, a start one hour ago.
  X509_gmtime_adj(X509_getm_notBefore(cert), static_cast<long>(from.count()));
  X509_gmtime_adj(X509_getm_notAfter(cert), static_cast<long>(until.count()));
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  return cert;
}

// Writes the certificate when cert is given, otherwise the key, unencrypted because no cipher is
// passed.
void WritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr, "cannot write a PEM file");
  const bool ok =
      cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // Closed before the check, so a failed write does not leave the file open when Check throws.
  std::fclose(f);
  Check(ok, "cannot write a PEM file");
}

bool IsIpAddress(const std::string& name) {
  unsigned char addr[16];
  return inet_pton(AF_INET, name.c_str(), addr) == 1 || inet_pton(AF_INET6, name.c_str(), addr) == 1;
}
}  // namespace

void TestCertificateAuthority::Free::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
void TestCertificateAuthority::Free::operator()(X509* cert) const { X509_free(cert); }

TestCertificateAuthority::TestCertificateAuthority(const std::string& name) {
  static std::atomic<int> count{0};
  // The process id separates parallel test processes, and the counter separates authorities within
  // one process.
  dir_ = std::filesystem::temp_directory_path() /
         ("test-ca-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
  std::filesystem::create_directories(dir_);
  key_.reset(NewKey());
  cert_.reset(
      NewCertificate(key_.get(), name, serial_++, std::chrono::hours(-1), std::chrono::hours(24 * 30), nullptr));
  AddExtension(cert_.get(), cert_.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert_.get(), cert_.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Issue depends on this identifier: its "keyid" extension copies it from the CA certificate.
  AddExtension(cert_.get(), cert_.get(), NID_subject_key_identifier, "hash");
  Check(X509_sign(cert_.get(), key_.get(), EVP_sha256()) > 0, "cannot sign the CA certificate");
  certFile_ = (dir_ / "ca.pem").string();
  WritePem(certFile_, cert_.get(), nullptr);
}

TestCertificateAuthority::~TestCertificateAuthority() {
  // With an error code remove_all reports failures without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

ServerCertificate TestCertificateAuthority::Issue(const std::vector<std::string>& names, std::chrono::seconds validFrom,
                                                  std::chrono::seconds validUntil) {
  // Taken once so that the certificate and its files agree: the CA used 1, so the first issue gets
  // 2 and writes server-2.pem and server-2.key.
  const long serial = serial_++;
  std::unique_ptr<EVP_PKEY, Free> key(NewKey());
  std::unique_ptr<X509, Free> cert(
      NewCertificate(key.get(), names.empty() ? "server" : names.front(), serial, validFrom, validUntil, cert_.get()));
  std::string altNames;
  for (const std::string& n : names)
    altNames += (altNames.empty() ? "" : ",") + std::string(IsIpAddress(n) ? "IP:" : "DNS:") + n;
  AddExtension(cert.get(), cert_.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert.get(), cert_.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(cert.get(), cert_.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(cert.get(), cert_.get(), NID_authority_key_identifier, "keyid");
  if (!altNames.empty()) AddExtension(cert.get(), cert_.get(), NID_subject_alt_name, altNames);
  // Signed with the CA's key_, not the new key, which is what lets a client trusting ca.pem accept
  // it.
  Check(X509_sign(cert.get(), key_.get(), EVP_sha256()) > 0, "cannot sign a server certificate");
  const std::string stem = (dir_ / ("server-" + std::to_string(serial))).string();
  ServerCertificate out{stem + ".pem", stem + ".key"};
  WritePem(out.certFile, cert.get(), nullptr);
  WritePem(out.keyFile, nullptr, key.get());
  return out;
}

}  // namespace testing_support
