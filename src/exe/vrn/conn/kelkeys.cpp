// SSH key pairs made with OpenSSL's EVP interface. The public key is the
// RFC 4253 wire blob in Base64 on one "authorized_keys" line; the private key
// is the traditional PEM ("RSA PRIVATE KEY" / "DSA PRIVATE KEY") that both
// OpenSSH and libssh read, encrypted with DES-EDE3-CBC.
#include "kelkeys.h"

#include "osfile.h"
#include "trace.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/buffer.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/dsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kKeyComment = " Kestrel-VRN-Generated-Key\n";

enum class KeyKind { Rsa, Dsa };

void traceOpenSslError(const char* what)
{
    char text[256] = "";
    unsigned long code = ERR_get_error();
    if (code)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    TE_Trace(TRACE_SSH, "key generation: %s failed%s%s\n", what, code ? ": " : "", text);
}

// One mark per step of OpenSSL's prime search (candidate tried, primality
// round passed, prime found, phase ended), so a long generation visibly
// makes progress.
int showProgress(EVP_PKEY_CTX* ctx)
{
    static const char marks[] = ".+*\n";
    int phase = EVP_PKEY_CTX_get_keygen_info(ctx, 0);
    fputc(phase >= 0 && phase <= 3 ? marks[phase] : 'B', stderr);
    return 1;
}

EVP_PKEY* generateRsa(int bits)
{
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    BIGNUM* exponent = BN_new();
    bool ok = ctx && exponent && BN_set_word(exponent, RSA_F4) == 1 &&
              EVP_PKEY_keygen_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, bits) > 0 &&
              EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, exponent) > 0;
    if (ok) {
        EVP_PKEY_CTX_set_cb(ctx, showProgress);
        ok = EVP_PKEY_keygen(ctx, &key) > 0;
    }
    if (!ok)
        traceOpenSslError("RSA key");
    BN_free(exponent);
    EVP_PKEY_CTX_free(ctx);
    return ok ? key : nullptr;
}

// "ssh-dss" keys (RFC 4253) have a 160-bit subgroup; OpenSSH refuses any
// other. Larger primes get the subgroup sizes FIPS 186-4 pairs with them.
int dsaSubgroupBits(int bits)
{
    if (bits <= 1024)
        return 160;
    return bits <= 2048 ? 224 : 256;
}

EVP_PKEY* generateDsa(int bits)
{
    EVP_PKEY* params = nullptr;
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* paramCtx = EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr);
    bool ok = paramCtx && EVP_PKEY_paramgen_init(paramCtx) > 0 &&
              EVP_PKEY_CTX_set_dsa_paramgen_bits(paramCtx, bits) > 0 &&
              EVP_PKEY_CTX_set_dsa_paramgen_q_bits(paramCtx, dsaSubgroupBits(bits)) > 0;
    if (ok) {
        EVP_PKEY_CTX_set_cb(paramCtx, showProgress);
        ok = EVP_PKEY_paramgen(paramCtx, &params) > 0;
    }
    EVP_PKEY_CTX* keyCtx = ok ? EVP_PKEY_CTX_new_from_pkey(nullptr, params, nullptr) : nullptr;
    ok = ok && keyCtx && EVP_PKEY_keygen_init(keyCtx) > 0;
    if (ok) {
        EVP_PKEY_CTX_set_cb(keyCtx, showProgress);
        ok = EVP_PKEY_keygen(keyCtx, &key) > 0;
    }
    if (!ok)
        traceOpenSslError("DSA key");
    EVP_PKEY_CTX_free(keyCtx);
    EVP_PKEY_CTX_free(paramCtx);
    EVP_PKEY_free(params);
    return ok ? key : nullptr;
}

// RFC 4251 wire types: uint32 big-endian, string = length + bytes, mpint =
// string of the two's-complement magnitude (a leading zero byte keeps a
// positive number with its top bit set from reading as negative).
void putUint32(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

void putString(std::string& out, const unsigned char* data, size_t len)
{
    putUint32(out, static_cast<uint32_t>(len));
    out.append(reinterpret_cast<const char*>(data), len);
}

bool putMpint(std::string& out, const EVP_PKEY* key, const char* param)
{
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(key, param, &bn) != 1)
        return false;
    int n = BN_num_bytes(bn);
    std::vector<unsigned char> buf(static_cast<size_t>(n) + 1, 0);
    BN_bn2bin(bn, buf.data() + 1);
    BN_free(bn);
    size_t skip = (n > 0 && (buf[1] & 0x80)) ? 0 : 1;
    putString(out, buf.data() + skip, buf.size() - skip);
    return true;
}

// The one "authorized_keys" line: type, Base64 of the wire blob, comment.
bool publicKeyLine(const EVP_PKEY* key, KeyKind kind, std::string* line)
{
    const char* type = kind == KeyKind::Rsa ? "ssh-rsa" : "ssh-dss";
    static const char* const rsaParams[] = {OSSL_PKEY_PARAM_RSA_E, OSSL_PKEY_PARAM_RSA_N};
    static const char* const dsaParams[] = {OSSL_PKEY_PARAM_FFC_P, OSSL_PKEY_PARAM_FFC_Q,
                                            OSSL_PKEY_PARAM_FFC_G, OSSL_PKEY_PARAM_PUB_KEY};
    std::string blob;
    putString(blob, reinterpret_cast<const unsigned char*>(type), strlen(type));
    if (kind == KeyKind::Rsa) {
        for (const char* p : rsaParams)
            if (!putMpint(blob, key, p))
                return false;
    } else {
        for (const char* p : dsaParams)
            if (!putMpint(blob, key, p))
                return false;
    }
    std::vector<unsigned char> b64(4 * ((blob.size() + 2) / 3) + 1);
    int len = EVP_EncodeBlock(b64.data(), reinterpret_cast<const unsigned char*>(blob.data()),
                              static_cast<int>(blob.size()));
    *line = std::string(type) + " " + std::string(reinterpret_cast<char*>(b64.data()), len) + kKeyComment;
    return true;
}

// A file replaced in one step: the new content goes to a private temporary
// file beside the target and is renamed over it, so a reader never sees half
// a key and a failure leaves the old file in place. rename() replaces a
// symbolic link at the target instead of writing through it.
struct AtomicFile {
    std::string target;
    std::string temp;
    int fd = -1;
};

bool atomicCreate(AtomicFile* f, const char* target, mode_t mode)
{
    f->target = target;
    f->temp = f->target + ".XXXXXX";
    f->fd = mkostemp(f->temp.data(), O_CLOEXEC);  // O_EXCL, mode 0600
    if (f->fd < 0) {
        TE_Trace(TRACE_SSH, "key generation: cannot create a file beside %s: %s\n", target,
                 strerror(errno));
        f->temp.clear();
        return false;
    }
    if (fchmod(f->fd, mode) != 0) {
        TE_Trace(TRACE_SSH, "key generation: cannot set the mode of %s: %s\n", f->temp.c_str(),
                 strerror(errno));
        return false;
    }
    return true;
}

void atomicDiscard(AtomicFile* f)
{
    if (f->fd >= 0)
        close(f->fd);
    f->fd = -1;
    if (!f->temp.empty())
        unlink(f->temp.c_str());
    f->temp.clear();
}

// Writes and syncs the content; the rename is separate so that both files
// are complete before either target changes.
bool atomicWrite(AtomicFile* f, const void* data, size_t len)
{
    bool ok = os_write_all(f->fd, data, static_cast<long>(len)) == 0 && fsync(f->fd) == 0;
    int fd = f->fd;
    f->fd = -1;
    ok = close(fd) == 0 && ok;
    if (!ok)
        TE_Trace(TRACE_SSH, "key generation: writing %s failed: %s\n", f->temp.c_str(), strerror(errno));
    return ok;
}

bool atomicCommit(AtomicFile* f)
{
    if (rename(f->temp.c_str(), f->target.c_str()) != 0) {
        TE_Trace(TRACE_SSH, "key generation: cannot replace %s: %s\n", f->target.c_str(), strerror(errno));
        return false;
    }
    f->temp.clear();
    // The new directory entry must survive a crash as well as the data.
    std::string dir = f->target.substr(0, f->target.find_last_of('/') + 1);
    int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

// The encrypted PEM text in a secure-heap buffer, wiped when freed. Without
// a pass phrase the key is written in the clear rather than letting OpenSSL
// ask for one on the terminal.
bool writePrivateKey(AtomicFile* f, EVP_PKEY* key, const char* passphrase)
{
    size_t passLen = passphrase ? strlen(passphrase) : 0;
    if (passLen > INT_MAX)
        return false;  // never fall back to writing it in the clear
    BIO* mem = BIO_new(BIO_s_secmem());
    if (!mem)
        return false;
    bool encrypt = passLen > 0;
    const EVP_CIPHER* cipher = encrypt ? EVP_des_ede3_cbc() : nullptr;
    auto* pass = encrypt ? reinterpret_cast<const unsigned char*>(passphrase) : nullptr;
    bool ok = PEM_write_bio_PrivateKey_traditional(mem, key, cipher, pass,
                                                   encrypt ? static_cast<int>(passLen) : 0,
                                                   nullptr, nullptr) == 1;
    if (!ok)
        traceOpenSslError("PEM encoding");
    BUF_MEM* buf = nullptr;
    if (ok && BIO_get_mem_ptr(mem, &buf) == 1 && buf)
        ok = atomicWrite(f, buf->data, buf->length);
    else
        ok = false;
    BIO_free(mem);
    return ok;
}

int generateKeyPair(KeyKind kind, int bits, const char* passphrase, const char* filePrivate,
                    const char* filePublic)
{
    if (!filePrivate || !*filePrivate || !filePublic || !*filePublic)
        return KEYGEN_CANNOT_CREATE;
    TE_Trace(TRACE_SSH, "key generation: %s %d bits\n", kind == KeyKind::Rsa ? "RSA" : "DSA", bits);
    EVP_PKEY* key = kind == KeyKind::Rsa ? generateRsa(bits) : generateDsa(bits);
    if (!key)
        return KEYGEN_WRITE_FAILED;
    std::string line;
    int rc = KEYGEN_OK;
    AtomicFile priv;
    AtomicFile pub;
    if (!publicKeyLine(key, kind, &line))
        rc = KEYGEN_WRITE_FAILED;
    else if (!atomicCreate(&priv, filePrivate, 0600) || !atomicCreate(&pub, filePublic, 0644))
        rc = KEYGEN_CANNOT_CREATE;
    else if (!writePrivateKey(&priv, key, passphrase) || !atomicWrite(&pub, line.data(), line.size()))
        rc = KEYGEN_WRITE_FAILED;
    else if (!atomicCommit(&priv) || !atomicCommit(&pub))
        rc = KEYGEN_WRITE_FAILED;
    atomicDiscard(&priv);
    atomicDiscard(&pub);
    EVP_PKEY_free(key);  // clears the private numbers
    return rc;
}

} // namespace

int app_generate_rsa_key(int bits, const char* passphrase, const char* filePrivate,
                         const char* filePublic)
{
    return generateKeyPair(KeyKind::Rsa, bits, passphrase, filePrivate, filePublic);
}

int app_generate_dsa_key(int bits, const char* passphrase, const char* filePrivate,
                         const char* filePublic)
{
    return generateKeyPair(KeyKind::Dsa, bits, passphrase, filePrivate, filePublic);
}
