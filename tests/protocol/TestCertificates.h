// Certificates made by a test at run time: a small authority of its own and server
// certificates it signs, written as PEM files into a folder the test owns. The keys exist only
// for the test's lifetime; none is kept in the repository.
#pragma once
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace LettrixGame {

struct TestCertificate {
    std::filesystem::path certificateFile;  // PEM
    std::filesystem::path privateKeyFile;   // PEM, unencrypted
};

class TestAuthority {
public:
    // Makes the authority's key and self-signed certificate and writes "<stem>-ca.pem" into `folder`.
    TestAuthority(std::filesystem::path folder, std::string stem);

    const std::filesystem::path& CertificateFile() const { return certificateFile_; }

    // A server certificate for `altNames` (subjectAltName syntax: "DNS:localhost,IP:127.0.0.1"),
    // valid for a day from now, or one that ran out yesterday.
    TestCertificate Issue(std::string_view stem, std::string_view altNames, bool isExpired = false) const;

private:
    struct KeyFree {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    struct CertificateFree {
        void operator()(X509* certificate) const { X509_free(certificate); }
    };

    std::filesystem::path folder_;
    std::filesystem::path certificateFile_;
    std::unique_ptr<EVP_PKEY, KeyFree> key_;
    std::unique_ptr<X509, CertificateFree> certificate_;
};

}  // namespace LettrixGame
