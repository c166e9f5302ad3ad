// The Telnet protocol core of the Telnet connection: the receive state
// machine that strips Telnet commands from host bytes, the option
// negotiation answers and the terminal-type subnegotiation. No sockets and
// no TLS here: the connection feeds it bytes and sends the queued replies,
// so the protocol runs headless in tests and under the fuzzer.
//
// The client never starts a negotiation; it only answers, and it never
// answers a request that leaves an option where it already is, so two
// well-behaved ends cannot loop.
#pragma once

#include <cstddef>
#include <string>

// Telnet command bytes (RFC 854, RFC 885).
enum : unsigned char {
    TN_IAC = 255,
    TN_DONT = 254,
    TN_DO = 253,
    TN_WONT = 252,
    TN_WILL = 251,
    TN_SB = 250,
    TN_NOP = 241,
    TN_SE = 240,
    TN_EOR = 239,
};

// Options this client knows.
enum : unsigned char {
    TELOPT_BINARY = 0,
    TELOPT_ECHO = 1,
    TELOPT_SGA = 3,
    TELOPT_TTYPE = 24,
    TELOPT_EOR = 25,
    TELOPT_NAWS = 31,
    TELOPT_TN3270E = 40,
    TELOPT_START_TLS = 46,
};

// Options above this number are never recorded.
constexpr int TELNET_MAX_OPTION = 46;

// Negotiation state of one connection.
struct telnet {
    char tnstate;                        // receive state, 0 = data
    char refuse_echo;
    char local[TELNET_MAX_OPTION + 1];   // 1: the client performs option n
    char remote[TELNET_MAX_OPTION + 1];  // 1: the host performs option n
};

class KelTelnetProtocol {
public:
    // Parameter bytes kept of one subnegotiation; the rest is dropped.
    static constexpr int kSubparamsSize = 128;
    // Reply bytes held until takeReplies(); beyond this, replies are dropped
    // and traced rather than letting a host that floods negotiations grow
    // memory without end.
    static constexpr size_t kMaxReplies = 8192;
    // Longest terminal or LU name sent; RFC 1091 names have at most 40.
    static constexpr size_t kMaxNameLength = 64;

    KelTelnetProtocol();
    KelTelnetProtocol(const KelTelnetProtocol&) = delete;
    KelTelnetProtocol& operator=(const KelTelnetProtocol&) = delete;

    // Back to the state of a fresh connection (names and modes set by the
    // setters are kept).
    void reset();

    // Strips the Telnet protocol from `n` received bytes into `out` and
    // returns the number of data bytes. The output is never longer than the
    // input and never overtakes it, so `out` may be `in`. Negotiations are
    // answered into the reply queue. *eorSeen (when not null) tells whether
    // an IAC EOR ended in these bytes; the state carries over between calls,
    // so an IAC at the end of one call and EOR at the start of the next is
    // found. Record ends are never put into the data, where they could not
    // be told from data bytes FF EF.
    int receive(const unsigned char* in, int n, unsigned char* out, bool* eorSeen);

    // Like receive(), but stops right after an IAC EOR (haveEOR() is then
    // set: the data returned so far ends a record) or a START_TLS FOLLOWS
    // (takeStartTLS() is then set: bytes after it must not be read in
    // clear). *consumed tells how many input bytes were used; the rest is
    // for the next call. `out` needs room for n bytes and may be `in`.
    int receiveRecord(const unsigned char* in, int n, unsigned char* out, int* consumed);

    // Replies queued since the last call (negotiation answers and
    // subnegotiations), ready to send as they are.
    std::string takeReplies();
    size_t pendingReplies() const { return _replies.size(); }

    // Outgoing data with IAC doubled, as RFC 854 requires for a data 0xFF.
    static std::string escapeOutgoing(const unsigned char* buf, int len);

    // The terminal type sent in TTYPE IS (cut at kMaxNameLength).
    void setTerminalName(const std::string& name);
    // The LU name asked for in 3270 mode (sent after an at sign).
    void setLUName(const std::string& name);
    void setTN3270Mode(bool on) { _tn3270Mode = on; }
    // The terminal's size, sent to the host as NAWS (RFC 1073) once it asked
    // for it, and again on each change.
    void setWindowSize(int cols, int rows);
    // Accept and offer START_TLS.
    void setUseSSL(bool on) { _useSSL = on; }
    // The connection runs over TLS now.
    void setTLSActive(bool on) { _tlsActive = on; }

    // The host sent START_TLS FOLLOWS: the connection starts the TLS client
    // handshake before reading further. Reading clears the request.
    bool takeStartTLS();

    bool haveEOR() const { return _haveEOR; }
    void setEOR(bool on) { _haveEOR = on; }
    bool eorMode() const { return _eorMode; }
    bool binaryMode() const { return _binaryMode; }
    bool dupMode() const { return _dupmode != 0; }
    const telnet& state() const { return _tn; }
    // Bytes of the subnegotiation being received (for tests and checks).
    int subCount() const { return static_cast<int>(_subptr - _subparams); }

private:
    int telinput(unsigned char c);
    void willopt(int opt);
    void wontopt(int opt);
    void doopt(int opt);
    void dontopt(int opt);
    void telanswer(int cmd, int opt);
    void suboption(int opt, const unsigned char* params, int count);
    void proption(const char* dir, const char* word, int opt);
    void sendTerminalType();
    void sendWindowSize();
    void tn3270eSub(const unsigned char* params, int count);
    void queueSub(int opt, const std::string& body);
    void queue(const unsigned char* bytes, size_t count);
    void queueSubParam(unsigned char c);

    int _subopt = 0;
    int _dupmode = 0;
    telnet _tn{};
    bool _useSSL = false;
    bool _tlsActive = false;
    bool _startTLS = false;
    bool _haveEOR = false;
    bool _stoppedAtEOR = false;
    bool _tn3270Mode = false;
    bool _eorMode = false;
    bool _binaryMode = false;
    bool _subCut = false;
    int _cols = 80;
    int _rows = 24;
    std::string _terminalName;
    std::string _luName;
    std::string _replies;
    unsigned char _subparams[kSubparamsSize];
    unsigned char* _subptr = _subparams;
};
