/*
 * Builds the server's TLS credentials in memory: two keys, a CA certificate that signs itself, and
 * a server certificate signed by that CA. makeTlsMaterial drives the work and calls makeCert
 * twice, CA first, because the server certificate needs the CA's name and key. The finished
 * objects go through memory BIOs into PEM strings, and the output is filled only after every step
 * has succeeded. Smart pointers own the OpenSSL objects, so an early return frees whatever was
 * made so far.
 */
#include "tls.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace devserver {
namespace {

// The free function is a template argument, so the deleter holds no state. It must return void,
// which is why BIO uses BIO_free_all: BIO_free returns int and would not match.
template <typename T, void (*F)(T*)>
struct Deleter {
    void operator()(T* p) const { F(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

KeyPtr makeKey() {
    return KeyPtr(EVP_EC_gen("P-256"));
}

// Clearing the top bit turns a first byte of 0xff into 0x7f, so the DER integer needs no leading
// zero byte and stays within 16 bytes.
bool randomSerial(X509* cert) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return false;
    }
    bytes[0] &= 0x7f;  // serials are positive
    BIGNUM* bn = BN_bin2bn(bytes, sizeof bytes, nullptr);
    // Writes into the certificate's own serial object, so only the BIGNUM is left to free.
    bool ok = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    return ok;
}

// The context lets "hash" read the subject's public key and "keyid" read the issuer's key
// identifier. X509_add_ext stores a copy, so the extension is freed here either way.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) {
        return false;
    }
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

CertPtr makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                 bool authority) {
    CertPtr cert(X509_new());
    // Version numbers count from zero, so 2 means X.509 v3, the version that allows extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !randomSerial(cert.get())) {
        return nullptr;
    }
    // An hour back allows for clocks that disagree a little.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("tapband devserver"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Without an issuer the certificate names itself as issuer, which works only because its
    // subject name is already filled in.
    X509* signer = issuer ? issuer : cert.get();
    if (X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) != 1 ||
        X509_set_pubkey(cert.get(), key) != 1) {
        return nullptr;
    }
    // The public key must be set before this point, and the subject identifier comes first because
    // a self-signed certificate's authority identifier is read from it.
    bool ok = addExtension(cert.get(), signer, NID_subject_key_identifier, "hash") &&
              addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (authority) {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
             addExtension(cert.get(), signer, NID_key_usage,
                          "critical,digitalSignature,keyEncipherment") &&
             addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
             addExtension(cert.get(), signer, NID_subject_alt_name,
                          "IP:127.0.0.1,IP:::1,DNS:localhost");
    }
    // Signing comes last because the signature covers all the fields above.
    if (!ok || X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0) {
        return nullptr;
    }
    return cert;
}

// The BIO keeps ownership of its buffer, so the text is copied out before the BIO is freed.
std::string drain(BIO* bio) {
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, size_t(n)) : std::string();
}

}  // namespace

bool makeTlsMaterial(TlsMaterial& out, std::string& error) {
    KeyPtr caKey = makeKey();
    KeyPtr serverKey = makeKey();
    if (!caKey || !serverKey) {
        error = "cannot make keys";
        return false;
    }
    CertPtr ca = makeCert(caKey.get(), "tapband devserver CA", nullptr, caKey.get(), true);
    if (!ca) {
        error = "cannot make the CA certificate";
        return false;
    }
    CertPtr server = makeCert(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false);
    if (!server) {
        error = "cannot make the server certificate";
        return false;
    }
    BioPtr caPem(BIO_new(BIO_s_mem()));
    BioPtr keyPem(BIO_new(BIO_s_mem()));
    BioPtr certPem(BIO_new(BIO_s_mem()));
    if (!caPem || !keyPem || !certPem || PEM_write_bio_X509(caPem.get(), ca.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyPem.get(), serverKey.get(), nullptr, nullptr, 0, nullptr,
                                 nullptr) != 1 ||
        PEM_write_bio_X509(certPem.get(), server.get()) != 1) {
        error = "cannot write PEM text";
        return false;
    }
    // The CA's private key is not exported and is freed on return, so nothing more can be signed
    // with it.
    out.caCert = drain(caPem.get());
    out.serverKey = drain(keyPem.get());
    out.serverCert = drain(certPem.get());
    return true;
}

}  // namespace devserver
