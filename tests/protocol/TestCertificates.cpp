// P-256 keys and SHA-256 signatures through OpenSSL's C API: fast enough to make fresh ones in
// every test.
#include "tests/protocol/TestCertificates.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace LettrixGame {
namespace {

// Throws instead of using a gtest assertion, so it works in constructors and in functions that
// return a value, and a failed step stops the test's setup.
void Check(bool isDone, const char* what) {
    if (!isDone) throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}

// The caller owns the key; both callers hand it to a unique_ptr at once.
EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "key generation");
    return key;
}

// `value` is in OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context gives it
// both certificates: "hash" is computed from the subject's key, "keyid" is copied from the issuer.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr, "an extension");
    const int added = X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so the extension is freed here in either case, before Check()
    // can throw.
    X509_EXTENSION_free(extension);
    Check(added == 1, "adding an extension");
}

// An unsigned certificate for `subjectKey`, named `commonName`, under `issuer`'s name (or its own
// name when `issuer` is null).
X509* NewCertificate(EVP_PKEY* subjectKey, const std::string& commonName, X509* issuer, long serial, long fromSeconds,
                     long toSeconds) {
    X509* certificate = X509_new();
    Check(certificate != nullptr, "X509_new");
    // The version field counts from zero: 2 means X.509 v3, the version that has extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Both times are offsets in seconds from now and may be negative.
    X509_gmtime_adj(X509_getm_notBefore(certificate), fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(certificate), toSeconds);
    X509_set_pubkey(certificate, subjectKey);
    // Points into the certificate, which keeps ownership: the entry added below changes the
    // subject in place, and the name must not be freed.
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(certificate, issuer != nullptr ? X509_get_subject_name(issuer) : name);
    return certificate;
}

// The signature covers the extensions too, so they all have to be added before this call.
// X509_sign returns the signature's size, or zero on failure.
void Sign(X509* certificate, EVP_PKEY* key) {
    Check(X509_sign(certificate, key, EVP_sha256()) > 0, "signing");
}

// Writes one object per file: the certificate if there is one, otherwise the key, unencrypted. The
// file is closed before the result is checked, so a failed write does not leave it open.
void WritePem(const std::filesystem::path& path, X509* certificate, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "w");
    Check(file != nullptr, "opening a PEM file");
    const bool isWritten = certificate != nullptr
                               ? PEM_write_X509(file, certificate) == 1
                               : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(file);
    Check(isWritten, "writing a PEM file");
}

constexpr long day = 24 * 60 * 60;

}  // namespace

// The initialisers run in the order of the members, so folder_ is ready when certificateFile_ is
// built from it. The authority is its own issuer and signs with its own key.
TestAuthority::TestAuthority(std::filesystem::path folder, std::string stem)
    : folder_(std::move(folder)), certificateFile_(folder_ / (stem + "-ca.pem")), key_(NewKey()) {
    certificate_.reset(NewCertificate(key_.get(), "Lettrix test authority " + stem, nullptr, 1, -60, day));
    AddExtension(certificate_.get(), certificate_.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate_.get(), certificate_.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Issue() depends on this identifier: the "keyid" extension of each server certificate is
    // copied from it.
    AddExtension(certificate_.get(), certificate_.get(), NID_subject_key_identifier, "hash");
    Sign(certificate_.get(), key_.get());
    WritePem(certificateFile_, certificate_.get(), nullptr);
}

TestCertificate TestAuthority::Issue(std::string_view stem, std::string_view altNames, bool isExpired) const {
    // Shared by all authorities in the process and raised before use, so the first certificate
    // gets 101 and no two have the same serial.
    static long serial = 100;
    std::unique_ptr<EVP_PKEY, KeyFree> key(NewKey());
    // With day = 86400, an expired certificate runs from -172800 to -86400 seconds, and a valid
    // one from -60 to 86400. Starting a minute back makes it valid for immediate use.
    const long from = isExpired ? -2 * day : -60, to = isExpired ? -day : day;
    std::unique_ptr<X509, CertificateFree> certificate(
        NewCertificate(key.get(), "Lettrix test server", certificate_.get(), ++serial, from, to));
    AddExtension(certificate.get(), certificate_.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(certificate.get(), certificate_.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(certificate.get(), certificate_.get(), NID_subject_alt_name, std::string(altNames));
    AddExtension(certificate.get(), certificate_.get(), NID_authority_key_identifier, "keyid");
    Sign(certificate.get(), key_.get());
    // The names depend on the stem alone, so issuing again with the same stem writes over the
    // earlier pair.
    const TestCertificate files{folder_ / (std::string(stem) + "-cert.pem"),
                                folder_ / (std::string(stem) + "-key.pem")};
    WritePem(files.certificateFile, certificate.get(), nullptr);
    WritePem(files.privateKeyFile, nullptr, key.get());
    return files;
}

}  // namespace LettrixGame
