#pragma once
// A self-signed TLS identity made at test time (nothing is checked in): an EC P-256 key and a
// certificate for one subject alternative name, both as PEM text.

#include <string>

struct TestIdentity {
    std::string certificatePEM;
    std::string keyPEM;
};

// `subjectAltName` in OpenSSL's form, e.g. "IP:127.0.0.1" or "DNS:scores.example". Throws when
// OpenSSL fails.
TestIdentity makeSelfSignedIdentity(const std::string& subjectAltName);
