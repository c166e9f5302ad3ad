// SSH key pairs for public-key authentication: an RSA or DSA key made with
// OpenSSL, the private half as an encrypted PEM file, the public half as the
// one-line OpenSSH "authorized_keys" form.
#pragma once

#include <array>

// Key sizes the user may choose. Hosts reject RSA keys under 2048 bits, so
// nothing smaller is offered; the generator itself takes any size.
inline constexpr std::array<int, 3> kKeyGenSizes = {2048, 3072, 4096};
inline constexpr int kKeyGenDefaultBits = 3072;

// Results of the generators.
enum {
    KEYGEN_OK = 0,
    KEYGEN_CANNOT_CREATE = -1,  // a key file cannot be created
    KEYGEN_WRITE_FAILED = -2,   // generating or writing a key failed
};

// Generates an RSA key (public exponent 65537) of `bits` bits, or DSA
// parameters and a key of `bits` bits, and writes the private key to
// `filePrivate` (PEM, DES-EDE3-CBC under `passphrase`; unencrypted when the
// pass phrase is null or empty) and then the public key to `filePublic`.
// Each file replaces its target in one step (a symbolic link at the target
// is replaced, not followed); both files are complete before either target
// changes, so on failure the targets stay as they were (only a rename that
// fails between the two can leave a new private key beside the old public).
// Progress goes to standard error, one character per step. The pass phrase
// is never written anywhere but into the key's encryption.
// Returns 0, -1 (a file cannot be created) or -2 (generating or writing
// failed).
int app_generate_rsa_key(int bits, const char* passphrase, const char* filePrivate,
                         const char* filePublic);
int app_generate_dsa_key(int bits, const char* passphrase, const char* filePrivate,
                         const char* filePublic);
