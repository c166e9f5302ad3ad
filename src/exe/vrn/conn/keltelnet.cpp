// The Telnet connection: non-blocking TCP (IPv4 and IPv6), the Telnet
// protocol through KelTelnetProtocol, and START_TLS with full certificate
// and host-name verification.
#include "keltelnet.h"

#include "keldict.h"
#include "trace.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace {

// Reads per ContinueConnection while waiting for START_TLS: a host that
// floods negotiations cannot hold the GUI thread, the next timer tick goes on.
constexpr int kNegotiateReads = 16;
constexpr size_t kNegotiateBuffer = 4096;
// One TLS record's worth and more; a retried SSL_write is never shorter.
constexpr size_t kTLSWriteChunk = 64 * 1024;

// The socket BIO of OpenSSL writes with write(2): a host that has gone away
// would raise SIGPIPE and end the whole program. This one sends with
// MSG_NOSIGNAL and reports a broken pipe as an error instead.
int bioWrite(BIO* bio, const char* data, int len)
{
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    BIO_clear_retry_flags(bio);
    ssize_t n;
    do {
        n = send(fd, data, static_cast<size_t>(len), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int bioRead(BIO* bio, char* data, int len)
{
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    BIO_clear_retry_flags(bio);
    ssize_t n;
    do {
        n = recv(fd, data, static_cast<size_t>(len), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

long bioCtrl(BIO*, int cmd, long, void*)
{
    return cmd == BIO_CTRL_FLUSH ? 1 : 0;
}

int bioCreate(BIO* bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

BIO* newSocketBIO(int fd)
{
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "telnet socket");
        if (m) {
            BIO_meth_set_write(m, bioWrite);
            BIO_meth_set_read(m, bioRead);
            BIO_meth_set_ctrl(m, bioCtrl);
            BIO_meth_set_create(m, bioCreate);
        }
        return m;
    }();
    if (!method)
        return nullptr;
    BIO* bio = BIO_new(method);
    if (bio)
        BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    return bio;
}

bool isIPLiteral(const std::string& host)
{
    unsigned char addr[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, host.c_str(), addr) == 1 || inet_pton(AF_INET6, host.c_str(), addr) == 1;
}

// "AB:CD:..." as the user compares it with what the host's administrator
// publishes.
std::string sha256Fingerprint(X509* cert)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!cert || X509_digest(cert, EVP_sha256(), md, &len) != 1)
        return std::string();
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < len; i++) {
        if (i)
            out.push_back(':');
        out.push_back(hex[md[i] >> 4]);
        out.push_back(hex[md[i] & 0xF]);
    }
    return out;
}

// The certificate the host presented, also after a failed verification
// (when OpenSSL has not yet made it the session's peer certificate).
X509* presentedCertificate(SSL* ssl)
{
    X509* cert = SSL_get0_peer_certificate(ssl);
    if (cert)
        return cert;
    STACK_OF(X509)* chain = SSL_get_peer_cert_chain(ssl);
    if (chain && sk_X509_num(chain) > 0)
        return sk_X509_value(chain, 0);
    return nullptr;
}

void setSocketOption(int fd, int level, int name, KelConnection* conn, const char* label)
{
    int one = 1;
    if (setsockopt(fd, level, name, &one, sizeof one) < 0)
        conn->Log("KelTelnetConnection: %s: %s\n", label, std::strerror(errno));
}

// _fd 0 means "closed": a socket must never get descriptor 0, which it
// would when the program runs with standard input closed.
int keepOffZero(int fd)
{
    if (fd != 0)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

} // namespace

KelTelnetConnection::~KelTelnetConnection()
{
    Disconnect();
}

void KelTelnetConnection::UseDictionary(KelDict* dict)
{
    KelConnection::UseDictionary(dict);
    if (dict) {
        _useSSL = dict->intValueForKey("commtype") == 4;
        _tn3270Mode = _emulation == 25;
        _extendAttr = dict->intValueForKey("TE3270EnExAtt") != 0;
        _ibmTerminalType = dict->intValueForKey("em3270idx");
        _ibmTerminalName = dict->stringValueForKey("ibmterminalname");
    }
    _proto.setUseSSL(_useSSL);
    _proto.setTN3270Mode(_tn3270Mode);
    _proto.setTerminalName(GetEmName());
    // The LU name rides on the terminal type only for 3270 hosts (RFC 1646,
    // RFC 2355); a character host would take it for part of the type.
    _proto.setLUName(_tn3270Mode ? _teltermtype : std::string());
    _proto.setWindowSize(_cols, _rows);
}

std::string KelTelnetConnection::GetEmName()
{
    if (_tn3270Mode)
        return _ibmTerminalName;
    return KelConnection::GetEmName();
}

int KelTelnetConnection::MakeConnection()
{
    if (_fd > 0 || _phase != Phase::Idle || ssl_con || _addrs)
        Disconnect();
    _proto.reset();
    _proto.setWindowSize(_cols, _rows);
    _haveEOR = false;
    const char* host = _hostname.c_str();
    if (_hostname.empty()) {
        ShowError(1, "Could not resolve the hostname %s", host);
        return -1;
    }
    if (_port < 1 || _port > 65535) {
        ShowError(1, "Connection to %s failed: port %d is not a TCP port", host, _port);
        return -1;
    }
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    std::string service = std::to_string(_port);
    int rc = getaddrinfo(host, service.c_str(), &hints, &_addrs);
    if (rc != 0 || !_addrs) {
        Log("KelTelnetConnection: getaddrinfo(%s): %s\n", host, gai_strerror(rc));
        _addrs = nullptr;
        ShowError(1, "Could not resolve the hostname %s", host);
        return -1;
    }
    _addrNext = _addrs;
    _lastErrno = ECONNREFUSED;
    return ConnectNext();
}

// Tries the addresses not yet tried until one connects or is connecting.
int KelTelnetConnection::ConnectNext()
{
    while (_addrNext) {
        addrinfo* ai = _addrNext;
        _addrNext = ai->ai_next;
        int s = socket(ai->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (s >= 0)
            s = keepOffZero(s);
        if (s < 0) {
            _lastErrno = errno;
            Log("KelTelnetConnection: socket: %s\n", std::strerror(errno));
            continue;
        }
        setSocketOption(s, SOL_SOCKET, SO_REUSEADDR, this, "SO_REUSEADDR");
        // Urgent data (the Telnet Synch) stays in the stream, in order.
        setSocketOption(s, SOL_SOCKET, SO_OOBINLINE, this, "SO_OOBINLINE");
        // Keystrokes are small writes that must not wait for Nagle.
        setSocketOption(s, IPPROTO_TCP, TCP_NODELAY, this, "TCP_NODELAY");
        int r = connect(s, ai->ai_addr, ai->ai_addrlen);
        if (r == 0) {
            _fd = s;
            return Connected();
        }
        int err = errno;
        Log("MakeConnection (4) errno = %d (%s)\n", err, std::strerror(err));
        // Interrupted, a non-blocking connect goes on in the background.
        if (err == EINPROGRESS || err == EINTR) {
            _fd = s;
            _phase = Phase::Connecting;
            return -2;
        }
        close(s);
        _lastErrno = err;
    }
    FailConnect(_lastErrno);
    return -1;
}

void KelTelnetConnection::FailConnect(int err)
{
    std::string host = _hostname;
    Disconnect();
    ShowError(1, "Connection to %s failed: %s", host.c_str(), std::strerror(err));
}

// The TCP connection stands: plain Telnet is ready, Telnet over TLS first
// waits for the host to agree to START_TLS.
int KelTelnetConnection::Connected()
{
    if (_addrs) {
        freeaddrinfo(_addrs);
        _addrs = _addrNext = nullptr;
    }
    if (_useSSL) {
        _phase = Phase::Negotiate;
        Log("KelTelnetConnection: connected to %s, waiting for START_TLS\n", _hostname.c_str());
        return NegotiateStep();
    }
    _phase = Phase::Connected;
    Log("KelTelnetConnection: connected to %s on fd %d\n", _hostname.c_str(), _fd);
    return SendHeld();
}

// Output typed while the connection was not ready goes out now, after the
// negotiation replies.
int KelTelnetConnection::SendHeld()
{
    SendReplies();
    if (_held.empty())
        return _fd;
    long r = QueueOutput(_held);
    KelWipe(_held);
    if (r >= 0)
        return _fd;
    std::string host = _hostname;
    Disconnect();
    ShowError(1, "Connection to %s failed: the connection broke at once.", host.c_str());
    return -1;
}

int KelTelnetConnection::ContinueConnection()
{
    // A dialog of this connection is open and its nested event loop polled.
    if (entryWaiting)
        return -2;
    switch (_phase) {
    case Phase::Idle:
    case Phase::Closed:
        return -1;
    case Phase::Connected:
        return _fd;
    case Phase::Negotiate:
        return NegotiateStep();
    case Phase::Handshake:
        return HandshakeStep();
    case Phase::Connecting:
        break;
    }
    struct pollfd p = {_fd, POLLOUT, 0};
    int r = poll(&p, 1, 0);
    if (r == 0 || (r < 0 && errno == EINTR))
        return -2;
    // A refused non-blocking connect also makes the socket writable: only
    // SO_ERROR tells a connection from a refusal.
    int err = 0;
    socklen_t len = sizeof err;
    if (r < 0)
        err = errno;
    else if (getsockopt(_fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
        err = errno;
    if (err == 0)
        return Connected();
    Log("KelTelnetConnection: connect: %s\n", std::strerror(err));
    close(_fd);
    _fd = 0;
    _phase = Phase::Idle;
    _lastErrno = err;
    return ConnectNext();
}

// Before TLS is active only negotiation may arrive. Data bytes mean the
// host does not do START_TLS; the session asked for TLS, so it is refused
// rather than carried on in clear.
int KelTelnetConnection::NegotiateStep()
{
    unsigned char in[kNegotiateBuffer];
    unsigned char data[kNegotiateBuffer];
    for (int reads = 0; reads < kNegotiateReads; reads++) {
        ssize_t n = recv(_fd, in, sizeof in, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            std::string host = _hostname;
            const char* why = n == 0 ? "" : std::strerror(errno);
            Disconnect();
            ShowError(1, "%s closed the connection during negotiation%s%s.", host.c_str(), *why ? ": " : "", why);
            return -1;
        }
        TE_Trace_Data(TRACE_DATA, "Read", in, static_cast<int>(n));
        int at = 0;
        while (at < n) {
            int used = 0;
            int got = _proto.receiveRecord(in + at, static_cast<int>(n) - at, data, &used);
            at += used;
            _proto.setEOR(false);
            SendReplies();
            if (got > 0) {
                std::string host = _hostname;
                Log("KelTelnetConnection: %d data bytes before START_TLS\n", got);
                Disconnect();
                ShowError(1, "%s did not offer TLS; the connection was closed without using it in clear.",
                          host.c_str());
                return -1;
            }
            if (_proto.takeStartTLS()) {
                // Whatever follows FOLLOWS belongs to TLS; clear bytes a host
                // sends there are not trustworthy data.
                if (at < n)
                    Log("KelTelnetConnection: %d bytes after START_TLS FOLLOWS dropped\n", static_cast<int>(n) - at);
                _phase = Phase::Handshake;
                return HandshakeStep();
            }
            if (used <= 0)
                break;
        }
    }
    if (FlushOutput() < 0) {
        std::string host = _hostname;
        Disconnect();
        ShowError(1, "%s closed the connection during negotiation.", host.c_str());
        return -1;
    }
    return -2;
}

int KelTelnetConnection::HandshakeStep()
{
    if (!ssl_con) {
        // Our own FOLLOWS must reach the host in clear before the TLS hello.
        if (FlushOutput() < 0) {
            std::string host = _hostname;
            Disconnect();
            ShowError(1, "%s closed the connection during negotiation.", host.c_str());
            return -1;
        }
        if (_out.size() > 0)
            return -2;
        if (SSLInit() < 0) {
            Disconnect();
            return -1;
        }
    }
    ERR_clear_error();
    int r = SSL_connect(ssl_con);
    int savedErrno = errno;
    if (r == 1) {
        Log("KelTelnetConnection: %s with %s, cipher %s\n", SSL_get_version(ssl_con), _hostname.c_str(),
            SSL_get_cipher_name(ssl_con));
        _proto.setTLSActive(true);
        _phase = Phase::Connected;
        return SendHeld();
    }
    int e = SSL_get_error(ssl_con, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
        return -2;
    std::string reason;
    long verify = SSL_get_verify_result(ssl_con);
    if (verify != X509_V_OK) {
        reason = X509_verify_cert_error_string(verify);
    } else if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && savedErrno == 0)) {
        reason = "the host closed the connection";
    } else if (e == SSL_ERROR_SYSCALL) {
        reason = std::strerror(savedErrno);
    } else {
        unsigned long code = ERR_peek_last_error();
        const char* text = code ? ERR_reason_error_string(code) : nullptr;
        reason = text ? text : "TLS protocol error";
    }
    RefuseCertificate(reason.c_str());
    Disconnect();
    return -1;
}

void KelTelnetConnection::RefuseCertificate(const char* reason)
{
    const char* host = _hostname.c_str();
    X509* cert = presentedCertificate(ssl_con);
    std::string fingerprint = sha256Fingerprint(cert);
    if (SSL_get_verify_result(ssl_con) != X509_V_OK && !fingerprint.empty())
        ShowError(1, "The TLS certificate of %s was not accepted: %s.\n\nSHA-256 fingerprint: %s", host, reason,
                  fingerprint.c_str());
    else if (!fingerprint.empty())
        ShowError(1, "The TLS handshake with %s failed: %s.\n\nSHA-256 fingerprint: %s", host, reason,
                  fingerprint.c_str());
    else
        ShowError(1, "The TLS handshake with %s failed: %s.", host, reason);
}

// The client side of TLS: at least TLS 1.2, the system's trusted
// authorities (or SSL_CERT_FILE), and a certificate that must name the host
// that was dialled.
int KelTelnetConnection::SSLInit()
{
    const char* host = _hostname.c_str();
    ERR_clear_error();
    ssl_ctx = SSL_CTX_new(TLS_client_method());
    if (!ssl_ctx || SSL_CTX_set_min_proto_version(ssl_ctx, TLS1_2_VERSION) != 1) {
        ShowError(1, "TLS could not be set up for %s: %s.", host, ERR_reason_error_string(ERR_peek_last_error()));
        return -1;
    }
    if (SSL_CTX_set_default_verify_paths(ssl_ctx) != 1)
        Log("KelTelnetConnection: no default certificate authorities\n");
    SSL_CTX_set_verify(ssl_ctx, SSL_VERIFY_PEER, nullptr);
    // The output queue retries a pending write from wherever its bytes now
    // are, and takes partial writes.
    SSL_CTX_set_mode(ssl_ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    ssl_con = SSL_new(ssl_ctx);
    BIO* bio = ssl_con ? newSocketBIO(_fd) : nullptr;
    if (!bio) {
        ShowError(1, "TLS could not be set up for %s.", host);
        return -1;
    }
    SSL_set_bio(ssl_con, bio, bio);
    bool ok;
    if (isIPLiteral(_hostname)) {
        ok = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_con), host) == 1;
    } else {
        SSL_set_hostflags(ssl_con, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        ok = SSL_set1_host(ssl_con, host) == 1 && SSL_set_tlsext_host_name(ssl_con, host) == 1;
    }
    if (!ok) {
        ShowError(1, "TLS could not be set up for %s: the host name cannot be checked.", host);
        return -1;
    }
    return 0;
}

int KelTelnetConnection::ReadSocket(unsigned char* buf, int len)
{
    if (ssl_con) {
        ERR_clear_error();
        int n = SSL_read(ssl_con, buf, len);
        if (n > 0)
            return n;
        int savedErrno = errno;
        int e = SSL_get_error(ssl_con, n);
        TE_Trace(TRACE_DATA, "Read (ssl): e = %d\n", e);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
            return 0;
        Log("Read (3): errno = %d (%s)\n", savedErrno, e == SSL_ERROR_ZERO_RETURN ? "closed" : std::strerror(savedErrno));
        _phase = Phase::Closed;
        return -1;
    }
    for (;;) {
        ssize_t n = recv(_fd, buf, static_cast<size_t>(len), 0);
        if (n > 0)
            return static_cast<int>(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Log("Read (2): errno = %d (%s)\n", errno, std::strerror(errno));
            return 0;
        }
        int err = n == 0 ? 0 : errno;
        Log("Read (3): errno = %d (%s)\n", err, std::strerror(err));
        _phase = Phase::Closed;
        return -1;
    }
}

int KelTelnetConnection::Read(unsigned char* buf, int len)
{
    if (_fd <= 0 || _phase == Phase::Closed)
        return -1;
    if (_phase != Phase::Connected || !buf || len <= 0)
        return 0;
    if (len > kMaxRead)
        len = kMaxRead;
    if (_rawAt >= _raw.size()) {
        _raw.resize(static_cast<size_t>(len));
        _rawAt = 0;
        int n = ReadSocket(reinterpret_cast<unsigned char*>(_raw.data()), len);
        _raw.resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (n <= 0)
            return n;
        TE_Trace_Data(TRACE_DATA, "Read", _raw.data(), n);
    }
    // Leftovers first: one call hands over at most one record's tail, so
    // the session sees where each 3270 record ends.
    size_t avail = _raw.size() - _rawAt;
    int take = avail < static_cast<size_t>(len) ? static_cast<int>(avail) : len;
    int used = 0;
    int got = _proto.receiveRecord(reinterpret_cast<const unsigned char*>(_raw.data()) + _rawAt, take, buf, &used);
    _rawAt += static_cast<size_t>(used);
    if (_rawAt >= _raw.size()) {
        _raw.clear();
        _rawAt = 0;
    }
    if (_proto.haveEOR()) {
        _haveEOR = true;
        _proto.setEOR(false);
    }
    if (_proto.takeStartTLS())
        Log("KelTelnetConnection: START_TLS FOLLOWS %s ignored\n", ssl_con ? "over TLS" : "in clear");
    SendReplies();
    NoteIncoming(buf, got);
    return got;
}

int KelTelnetConnection::HasData()
{
    if (_fd <= 0 || _phase == Phase::Closed)
        return -1;
    if (_phase != Phase::Connected)
        return 0;
    if (_rawAt < _raw.size()) {
        size_t left = _raw.size() - _rawAt;
        return left > INT_MAX ? INT_MAX : static_cast<int>(left);
    }
    return ssl_con ? SSL_pending(ssl_con) : 0;
}

void KelTelnetConnection::SendReplies()
{
    std::string replies = _proto.takeReplies();
    if (!replies.empty() && QueueOutput(replies) < 0)
        Log("KelTelnetConnection: negotiation reply not sent\n");
}

// Writes what the host takes now: through TLS once it runs, in clear
// before. The count written, or -1 when the connection is broken.
long KelTelnetConnection::WriteNow(const unsigned char* buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        if (ssl_con) {
            size_t chunk = len - done < kTLSWriteChunk ? len - done : kTLSWriteChunk;
            ERR_clear_error();
            int n = SSL_write(ssl_con, buf + done, static_cast<int>(chunk));
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            int e = SSL_get_error(ssl_con, n);
            if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ)
                break;
            Log("KelTelnetConnection: TLS write failed (%d)\n", e);
        } else {
            ssize_t n = send(_fd, buf + done, len - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            Log("KelTelnetConnection: write: %s\n", n == 0 ? "nothing written" : std::strerror(errno));
        }
        _phase = Phase::Closed;
        return -1;
    }
    return static_cast<long>(done);
}

KelOutputQueue::Writer KelTelnetConnection::Writer()
{
    // Before TLS runs only the clear negotiation may be written; with the
    // handshake under way nothing.
    bool canWrite = _phase == Phase::Connected ||
                    ((_phase == Phase::Negotiate || _phase == Phase::Handshake) && !ssl_con);
    if (!canWrite)
        return nullptr;
    return [this](const unsigned char* p, size_t n) { return WriteNow(p, n); };
}

// Everything goes out through one queue, so data and negotiation replies
// keep the order they were made in.
long KelTelnetConnection::QueueOutput(const std::string& bytes)
{
    if (_fd <= 0 || _phase == Phase::Closed)
        return -1;
    int r = _out.send(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), Writer());
    if (r == 0)
        Log("KelTelnetConnection: %zu bytes refused, %zu still queued\n", bytes.size(), _out.size());
    return r > 0 ? static_cast<long>(PendingOutput()) : -1;
}

size_t KelTelnetConnection::PendingOutput() const
{
    return _out.size() + _held.size();
}

long KelTelnetConnection::FlushOutput()
{
    if (_fd <= 0 || _phase == Phase::Closed)
        return PendingOutput() ? -1 : 0;
    return _out.flush(Writer()) < 0 ? -1 : static_cast<long>(PendingOutput());
}

int KelTelnetConnection::Comout(const unsigned char* buf, int len)
{
    if (_fd <= 0 || _phase == Phase::Closed || !buf || len < 0)
        return -1;
    if (len == 0)
        return 0;
    TraceOutgoing(2, "Comout", buf, len);
    std::string escaped = KelTelnetProtocol::escapeOutgoing(buf, len);
    long r;
    if (_phase == Phase::Connected) {
        r = QueueOutput(escaped);
    } else if (escaped.size() > KelOutputQueue::kMaxBytes - _held.size()) {
        r = -1;
    } else {
        // Typed ahead of the connection (or of TLS): never sent in clear.
        _held += escaped;
        r = 0;
    }
    KelWipe(escaped);
    return r < 0 ? -1 : len;
}

int KelTelnetConnection::SendEOR()
{
    static const std::string eor = {static_cast<char>(TN_IAC), static_cast<char>(TN_EOR)};
    if (_fd <= 0 || _phase == Phase::Closed)
        return -1;
    TE_Trace(2, "SendEOR\n");
    if (_phase != Phase::Connected) {
        _held += eor;
        return 0;
    }
    return QueueOutput(eor) < 0 ? -1 : 0;
}

void KelTelnetConnection::ChangePtySize(int rows, int cols)
{
    _rows = rows;
    _cols = cols;
    _proto.setWindowSize(cols, rows);
    // The host hears the new size now if it asked for NAWS; otherwise the
    // protocol queued nothing.
    if (_phase == Phase::Connected || _phase == Phase::Negotiate)
        SendReplies();
}

void KelTelnetConnection::WipeOutput()
{
    // Unsent output may hold a typed password.
    _out.clear();
    KelWipe(_held);
}

void KelTelnetConnection::Disconnect()
{
    if (ssl_con) {
        // A close_notify for a host still there; no waiting for its answer.
        if (_phase == Phase::Connected)
            SSL_shutdown(ssl_con);
        SSL_free(ssl_con);
        ssl_con = nullptr;
    }
    if (ssl_ctx) {
        SSL_CTX_free(ssl_ctx);
        ssl_ctx = nullptr;
    }
    ERR_clear_error();
    if (_fd > 0) {
        close(_fd);
        _fd = 0;
    }
    if (_addrs) {
        freeaddrinfo(_addrs);
        _addrs = _addrNext = nullptr;
    }
    WipeOutput();
    _raw.clear();
    _raw.shrink_to_fit();
    _rawAt = 0;
    _proto.takeReplies();
    _phase = Phase::Idle;
}
