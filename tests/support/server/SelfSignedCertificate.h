#pragma once
// A fresh EC P-256 key and a self-signed certificate for one IP address (test servers).
//
//   SelfSignedCertificate certificate("127.0.0.1");
//   certificate.WritePem(dir / "server.pem");         // what a client should trust
//   httplib::SSLServer server(certificate.Certificate(), certificate.Key());
#include <filesystem>
#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace vireo::test {

class SelfSignedCertificate {
public:
    explicit SelfSignedCertificate(const std::string& ipAddress);
    ~SelfSignedCertificate();
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    X509* Certificate() const { return certificate_; }
    EVP_PKEY* Key() const { return key_; }
    void WritePem(const std::filesystem::path& file) const;

private:
    X509* certificate_ = nullptr;
    EVP_PKEY* key_ = nullptr;
};

}  // namespace vireo::test
