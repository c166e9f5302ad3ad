// The Telnet connection: a non-blocking TCP connection whose Telnet
// protocol (option negotiation, terminal type, TN3270E) is handled by
// KelTelnetProtocol, optionally switched to TLS in-band by START_TLS before
// the session sees a single data byte.
//
// With TLS asked for (commtype 4) the connection is never used in clear: a
// host that sends data before agreeing to START_TLS is refused, and the
// host's certificate must verify against the trusted authorities and name
// the host that was dialled.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

#include "kelconnection.h"
#include "telnetproto.h"

struct addrinfo;
typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

class KelTelnetConnection : public KelConnection {
public:
    // Bytes read from the host at once, at most.
    static constexpr int kMaxRead = 64 * 1024;

    KelTelnetConnection() = default;
    ~KelTelnetConnection() override;

    void UseDictionary(KelDict* dict) override;
    int MakeConnection() override;
    int ContinueConnection() override;
    void ChangePtySize(int rows, int cols) override;
    int Comout(const unsigned char* buf, int len) override;
    using KelConnection::Comout;
    int Read(unsigned char* buf, int len) override;
    void Disconnect() override;
    bool IsConnected() override { return _fd > 0 && _phase != Phase::Closed; }
    int HasData() override;
    std::string GetEmName() override;
    size_t PendingOutput() const override;
    long FlushOutput() override;
    int SendEOR() override;

    // An IAC EOR ended the data of the last Read: a 3270 record is complete.
    virtual bool haveEOR() { return _haveEOR; }
    virtual void setEOR(bool on) { _haveEOR = on; }

    // The connection runs over TLS now.
    bool tlsActive() const { return _phase == Phase::Connected && ssl_con != nullptr; }
    const KelTelnetProtocol& protocol() const { return _proto; }

    int vtdebug = 0;
    int _comtype = 0;
    bool _useSSL = false;
    bool _haveEOR = false;
    bool _extendAttr = false;
    bool _tn3270Mode = false;
    bool eorMode() const { return _proto.eorMode(); }
    bool binaryMode() const { return _proto.binaryMode(); }
    int _ibmTerminalType = 0;
    std::string _ibmTerminalName;
    SSL* ssl_con = nullptr;
    SSL_CTX* ssl_ctx = nullptr;

private:
    // Where the connection stands. Data bytes flow only in Connected.
    enum class Phase {
        Idle,        // no socket
        Connecting,  // TCP connect under way
        Negotiate,   // waiting for START_TLS FOLLOWS in clear
        Handshake,   // TLS client handshake under way
        Connected,
        Closed,      // the host closed or the connection broke
    };

    int ConnectNext();
    int Connected();
    int SendHeld();
    int NegotiateStep();
    int HandshakeStep();
    int SSLInit();
    void RefuseCertificate(const char* reason);
    void FailConnect(int err);
    int ReadSocket(unsigned char* buf, int len);
    void SendReplies();
    long QueueOutput(const std::string& bytes);
    KelOutputQueue::Writer Writer();
    long WriteNow(const unsigned char* buf, size_t len);
    void WipeOutput();

    KelTelnetProtocol _proto;
    Phase _phase = Phase::Idle;
    addrinfo* _addrs = nullptr;
    addrinfo* _addrNext = nullptr;
    int _lastErrno = 0;
    std::string _raw;      // host bytes read but not yet processed
    size_t _rawAt = 0;
    KelOutputQueue _out;   // bytes the host could not take yet, in order
    std::string _held;     // data typed before the connection was ready
};
