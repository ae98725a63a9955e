/*
 * Builds a self-signed EC P-256 certificate and key in memory and returns both as PEM text. Each
 * OpenSSL object is held by a unique_ptr whose deleter calls the matching free function, so a
 * failing step that throws through check releases everything made so far.
 */
#include "TestIdentity.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* object) const { Free(object); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;
using Memory = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

void check(bool ok, const char* step)
{
    if (!ok)
        throw std::runtime_error(std::string("test identity: ") + step);
}

std::string pemText(BIO* memory)
{
    char* data = nullptr;
    // The pointer refers into the BIO's own buffer, so the text is copied before the BIO is freed.
    long length = BIO_get_mem_data(memory, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

TestIdentity makeSelfSignedIdentity(const std::string& subjectAltName)
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    Certificate certificate(X509_new());
    check(certificate != nullptr, "certificate");
    X509* x509 = certificate.get();
    // Version is zero-based, so 2 means X.509 v3, which extensions require.
    check(X509_set_version(x509, 2) == 1, "version");
    check(ASN1_INTEGER_set(X509_get_serialNumber(x509), 1) == 1, "serial");
    // Validity runs from a minute ago to an hour ahead, so a certificate made moments before use
    // is already valid.
    check(X509_gmtime_adj(X509_getm_notBefore(x509), -60) != nullptr, "start");
    check(X509_gmtime_adj(X509_getm_notAfter(x509), 3600) != nullptr, "end");
    X509_NAME* name = X509_get_subject_name(x509);
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test server"), -1, -1, 0) == 1,
          "name");
    // Issuer equals subject, and the signature below uses the certificate's own key, which makes
    // it self-signed.
    check(X509_set_issuer_name(x509, name) == 1, "issuer");
    check(X509_set_pubkey(x509, key.get()) == 1, "public key");

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Both issuer and subject are this certificate, so extension values can refer to it.
    X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
    // The alternative name is the name clients check; the critical CA flag lets the same
    // certificate serve as the root a client is given to trust.
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, subjectAltName}, std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
        Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
        check(extension && X509_add_ext(x509, extension.get(), -1) == 1, "extension");
    }
    check(X509_sign(x509, key.get(), EVP_sha256()) > 0, "signature");

    Memory certificateText(BIO_new(BIO_s_mem()));
    Memory keyText(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(certificateText.get(), x509) == 1, "certificate PEM");
    check(PEM_write_bio_PrivateKey(keyText.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    return {pemText(certificateText.get()), pemText(keyText.get())};
}
