// Certificate authorities and server certificates made at test time for the TLS tests, written as
// PEM files into a temp folder of their own: no key is kept in the tree.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <openssl/types.h>

namespace testing_support {

// The two files a TLS server needs.
struct ServerCertificate {
  std::string certFile;
  std::string keyFile;
};

class TestCertificateAuthority {
 public:
  // A new self-signed CA with a key of its own; name is its common name.
  explicit TestCertificateAuthority(const std::string& name);
  // Removes the folder and everything issued into it.
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  // The CA's certificate, for a client that trusts it.
  const std::string& certFile() const { return certFile_; }
  // A server certificate signed by this CA, naming names (IP addresses as such, anything else as
  // DNS names) and valid from now + validFrom to now + validUntil.
  ServerCertificate Issue(const std::vector<std::string>& names,
                          std::chrono::seconds validFrom = std::chrono::hours(-1),
                          std::chrono::seconds validUntil = std::chrono::hours(24));

 private:
  struct Free {
    void operator()(EVP_PKEY* key) const;
    void operator()(X509* cert) const;
  };
  std::filesystem::path dir_;
  std::unique_ptr<EVP_PKEY, Free> key_;
  std::unique_ptr<X509, Free> cert_;
  std::string certFile_;
  long serial_ = 1;
};

}  // namespace testing_support
