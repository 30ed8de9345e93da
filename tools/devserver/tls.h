#pragma once

#include <string>

namespace devserver {

// A certificate authority made for one run and a server certificate it
// signed for the loopback address, both as PEM text.
struct TlsMaterial {
    std::string caCert;
    std::string serverKey;
    std::string serverCert;
};

// Makes fresh keys (P-256) and certificates valid for 127.0.0.1, ::1 and
// localhost. False with a reason when OpenSSL refuses a step.
bool makeTlsMaterial(TlsMaterial& out, std::string& error);

}  // namespace devserver
