/*
 * Builds a key and a certificate signed by that same key as OpenSSL objects, which the class owns
 * and frees. Fields and extensions are all filled in before signing, because the signature covers
 * them. WritePem exports the certificate alone, never the key.
 */
#include "tests/support/server/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace vireo::test {

namespace {

void AddExtension(X509* certificate, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject, since it signs itself.
    X509V3_set_ctx(&ctx, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("SelfSignedCertificate: bad extension " + value);
    X509_add_ext(certificate, ext, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

}  // namespace

SelfSignedCertificate::SelfSignedCertificate(const std::string& ipAddress) {
    key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    certificate_ = X509_new();
    if (!key_ || !certificate_) throw std::runtime_error("SelfSignedCertificate: out of memory");
    // Version numbers count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(certificate_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate_), 1);
    // Starts an hour back, so a slightly slow clock still accepts it; it ends a day from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate_), 24 * 3600);
    X509_set_pubkey(certificate_, key_);
    X509_NAME* name = X509_get_subject_name(certificate_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(ipAddress.c_str()), -1, -1,
                               0);
    X509_set_issuer_name(certificate_, name);
    AddExtension(certificate_, NID_basic_constraints, "critical,CA:TRUE");
    // Clients match an IP address against this extension, not as a DNS name.
    AddExtension(certificate_, NID_subject_alt_name, "IP:" + ipAddress);
    if (X509_sign(certificate_, key_, EVP_sha256()) <= 0) {
        throw std::runtime_error("SelfSignedCertificate: cannot sign");
    }
}

SelfSignedCertificate::~SelfSignedCertificate() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

void SelfSignedCertificate::WritePem(const std::filesystem::path& file) const {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f || PEM_write_X509(f, certificate_) != 1) {
        if (f) std::fclose(f);
        throw std::runtime_error("SelfSignedCertificate: cannot write " + file.string());
    }
    std::fclose(f);
}

}  // namespace vireo::test
