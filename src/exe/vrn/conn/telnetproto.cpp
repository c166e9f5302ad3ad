/*
 * Parses an incoming Telnet byte stream one byte at a time with a state machine, passing plain
 * data bytes back to the caller and handling option negotiation and subnegotiations itself.
 * receive calls receiveRecord for each record, and receiveRecord feeds bytes to telinput. telinput
 * hands WILL, WONT, DO and DONT to handlers that update the _tn.local and _tn.remote tables and
 * the binary and EOR mode flags. Every answer is only appended to _replies, so the caller sends it
 * after draining it with takeReplies, and checks takeStartTLS to learn that the host has sent
 * START_TLS FOLLOWS. reset returns all negotiation state to its start, as the constructor does.
 */
#include "telnetproto.h"

#include <cstring>

#include "trace.h"

namespace {

// Negotiation traffic is traced under both the data and the command bits.
constexpr unsigned kTraceNegotiation = 0x3;

// Receive states of the Telnet byte stream.
enum : char {
    ST_DATA = 0,
    ST_IAC = 1,
    ST_WILL = 2,
    ST_WONT = 3,
    ST_DO = 4,
    ST_DONT = 5,
    ST_SB = 6,
    // ST_SBIAC records an IAC seen inside subnegotiation data, so the next byte decides between
    // the end (SE) and an escaped 0xFF parameter.
    ST_SBDATA = 7,
    ST_SBIAC = 8,
};

// TTYPE (RFC 1091) and Telnet START_TLS subnegotiation codes.
constexpr unsigned char TTYPE_IS = 0;
constexpr unsigned char TTYPE_SEND = 1;
constexpr unsigned char TLS_FOLLOWS = 1;

// TN3270E subnegotiation codes (RFC 2355).
constexpr unsigned char TN3270E_CONNECT = 1;
constexpr unsigned char TN3270E_DEVICE_TYPE = 2;
constexpr unsigned char TN3270E_FUNCTIONS = 3;
constexpr unsigned char TN3270E_IS = 4;
constexpr unsigned char TN3270E_REQUEST = 7;
constexpr unsigned char TN3270E_SEND = 8;

// telinput's answer for an IAC EOR just read (data bytes are 0-255, other
// protocol bytes -1).
constexpr int kEndOfRecord = -2;

// Used only for trace output; an unknown option prints an empty name next to its number.
const char* optionName(int opt)
{
    switch (opt) {
    case 0: return "Transmit Binary";
    case 1: return "Echo";
    case 3: return "Suppress Go Ahead";
    case 5: return "Status";
    case 6: return "Timing Mark";
    case 24: return "Terminal Type";
    case 25: return "TN EOR";
    case 31: return "Window Size";
    case 40: return "TN3270/E";
    case 46: return "Start TLS";
    default: return "";
    }
}

const char* commandWord(int cmd)
{
    switch (cmd) {
    case TN_WILL: return "will";
    case TN_WONT: return "wont";
    case TN_DO: return "do";
    case TN_DONT: return "dont";
    default: return "";
    }
}

// Guards indexing into _tn.local and _tn.remote, which cover codes 0 through TELNET_MAX_OPTION
// inclusive; any other code is treated as never negotiated.
bool recorded(int opt)
{
    return opt >= 0 && opt <= TELNET_MAX_OPTION;
}

}  // namespace

KelTelnetProtocol::KelTelnetProtocol()
{
    reset();
}

void KelTelnetProtocol::reset()
{
    // Zeroing also sets tnstate to ST_DATA (0), so parsing restarts expecting a data byte.
    std::memset(&_tn, 0, sizeof _tn);
    _subopt = 0;
    _dupmode = 0;
    _startTLS = false;
    _tlsActive = false;
    _haveEOR = false;
    _eorMode = false;
    _binaryMode = false;
    _subCut = false;
    _subptr = _subparams;
    _replies.clear();
}

void KelTelnetProtocol::setTerminalName(const std::string& name)
{
    // substr keeps at most kMaxNameLength characters; shorter names pass unchanged.
    _terminalName = name.substr(0, kMaxNameLength);
}

void KelTelnetProtocol::setLUName(const std::string& name)
{
    _luName = name.substr(0, kMaxNameLength);
}

bool KelTelnetProtocol::takeStartTLS()
{
    // Reading clears the flag, so each FOLLOWS is reported once.
    bool was = _startTLS;
    _startTLS = false;
    return was;
}

std::string KelTelnetProtocol::takeReplies()
{
    std::string out;
    // Swapping hands the buffer to the caller and leaves _replies empty without a copy.
    out.swap(_replies);
    return out;
}

// Doubles each 0xFF so the peer reads it as data, e.g. bytes 41 FF 42 become 41 FF FF 42; a null
// buffer or a len of zero or less gives an empty string.
std::string KelTelnetProtocol::escapeOutgoing(const unsigned char* buf, int len)
{
    std::string out;
    if (!buf || len <= 0)
        return out;
    // The 8 spare bytes are only a guess; more doublings simply grow the string.
    out.reserve(static_cast<size_t>(len) + 8);
    for (int i = 0; i < len; i++) {
        out.push_back(static_cast<char>(buf[i]));
        if (buf[i] == TN_IAC)
            out.push_back(static_cast<char>(TN_IAC));
    }
    return out;
}

// Each input byte yields at most one output byte, so out needs room for n bytes. eorSeen becomes
// true if any record in this call ended with IAC EOR.
int KelTelnetProtocol::receive(const unsigned char* in, int n, unsigned char* out, bool* eorSeen)
{
    if (eorSeen)
        *eorSeen = false;
    int pos = 0;
    int used = 0;
    // receiveRecord consumes at least one byte whenever input remains, so this loop always ends.
    while (in && out && pos < n) {
        int consumed = 0;
        used += receiveRecord(in + pos, n - pos, out + used, &consumed);
        pos += consumed;
        if (eorSeen && _stoppedAtEOR)
            *eorSeen = true;
    }
    return used;
}

// Stops right after an IAC EOR, or at the first protocol byte once _startTLS is set (the IAC SE
// closing FOLLOWS), so consumed marks where the record or the plaintext ends.
int KelTelnetProtocol::receiveRecord(const unsigned char* in, int n, unsigned char* out, int* consumed)
{
    int i = 0;
    int used = 0;
    _stoppedAtEOR = false;
    if (in && out && n > 0) {
        while (i < n) {
            int c = telinput(in[i++]);
            if (c >= 0)
                out[used++] = static_cast<unsigned char>(c);
            else if (c == kEndOfRecord || _startTLS) {
                _stoppedAtEOR = c == kEndOfRecord;
                break;
            }
        }
    }
    if (consumed)
        *consumed = i;
    return used;
}

// Returns a data byte (0-255), -1 for a protocol byte, or kEndOfRecord. For example, IAC WILL 24
// returns -1 three times and calls willopt(24) on the third byte.
int KelTelnetProtocol::telinput(unsigned char c)
{
    switch (_tn.tnstate) {
    case ST_DATA:
        if (c != TN_IAC)
            return c;
        _tn.tnstate = ST_IAC;
        return -1;
    case ST_IAC:
        _tn.tnstate = ST_DATA;
        switch (c) {
        case TN_EOR: setEOR(true); return kEndOfRecord;
        case TN_SB: _tn.tnstate = ST_SB; return -1;
        case TN_WILL: _tn.tnstate = ST_WILL; return -1;
        case TN_WONT: _tn.tnstate = ST_WONT; return -1;
        case TN_DO: _tn.tnstate = ST_DO; return -1;
        case TN_DONT: _tn.tnstate = ST_DONT; return -1;
        case TN_IAC: return TN_IAC;  // RFC 854: doubled IAC is a data 0xFF
        default: return -1;          // NOP, GA and the rest mean nothing here
        }
    // The state returns to ST_DATA before the handler runs, so the next byte is read as data
    // whatever the handler does.
    case ST_WILL: _tn.tnstate = ST_DATA; willopt(c); return -1;
    case ST_WONT: _tn.tnstate = ST_DATA; wontopt(c); return -1;
    case ST_DO: _tn.tnstate = ST_DATA; doopt(c); return -1;
    case ST_DONT: _tn.tnstate = ST_DATA; dontopt(c); return -1;
    case ST_SB:
        // The byte after SB names the option; the buffer pointer and the cut flag restart for each
        // new subnegotiation.
        _subopt = c;
        _subptr = _subparams;
        _subCut = false;
        _tn.tnstate = ST_SBDATA;
        return -1;
    case ST_SBDATA:
        if (c == TN_IAC)
            _tn.tnstate = ST_SBIAC;
        else
            queueSubParam(c);
        return -1;
    case ST_SBIAC:
        if (c == TN_SE) {
            _tn.tnstate = ST_DATA;
            suboption(_subopt, _subparams, subCount());
        } else {
            // RFC 855: IAC IAC inside a subnegotiation is a parameter 0xFF.
            // Any other command there is malformed and skipped; the
            // subnegotiation still ends only at IAC SE.
            if (c == TN_IAC)
                queueSubParam(c);
            _tn.tnstate = ST_SBDATA;
        }
        return -1;
    default:
        _tn.tnstate = ST_DATA;
        return -1;
    }
}

// Bytes past kSubparamsSize are dropped while parsing continues to IAC SE, so suboption gets the
// first kSubparamsSize bytes; the trace is logged once per subnegotiation.
void KelTelnetProtocol::queueSubParam(unsigned char c)
{
    if (_subptr < _subparams + kSubparamsSize) {
        *_subptr++ = c;
        return;
    }
    if (!_subCut)
        TE_Trace(TRACE_CONNECTION, "Telnet: subnegotiation %d cut at %d bytes\n", _subopt, kSubparamsSize);
    _subCut = true;
}

void KelTelnetProtocol::proption(const char* dir, const char* word, int opt)
{
    TE_Trace(kTraceNegotiation, "%s: %s %s (%u)\r\n", dir, word, optionName(opt), static_cast<unsigned>(opt));
}

// All or nothing: a reply that would push the queue past kMaxReplies is dropped whole, so a
// partial command never enters the outgoing stream.
void KelTelnetProtocol::queue(const unsigned char* bytes, size_t count)
{
    if (_replies.size() + count > kMaxReplies) {
        TE_Trace(TRACE_CONNECTION, "Telnet: reply queue full, %zu bytes dropped\n", count);
        return;
    }
    _replies.append(reinterpret_cast<const char*>(bytes), count);
}

// Builds the three-byte command IAC, cmd, opt and queues it after tracing.
void KelTelnetProtocol::telanswer(int cmd, int opt)
{
    proption("SENT", commandWord(cmd), opt);
    const unsigned char reply[3] = {TN_IAC, static_cast<unsigned char>(cmd), static_cast<unsigned char>(opt)};
    queue(reply, sizeof reply);
}

// Accepts five options for the host side, recording each in _tn.remote; every other option is
// refused with DONT.
void KelTelnetProtocol::willopt(int opt)
{
    proption("RECV", "will", opt);
    switch (opt) {
    case TELOPT_BINARY:
    case TELOPT_ECHO:
    case TELOPT_SGA:
    case TELOPT_TTYPE:
    case TELOPT_EOR:
        if (_tn.remote[opt])
            return;  // already on: acknowledging again could start a loop
        _tn.remote[opt] = 1;
        if (opt == TELOPT_BINARY)
            _binaryMode = true;
        if (opt == TELOPT_EOR)
            _eorMode = true;
        telanswer(TN_DO, opt);
        return;
    default:
        telanswer(TN_DONT, opt);
        return;
    }
}

void KelTelnetProtocol::wontopt(int opt)
{
    proption("RECV", "wont", opt);
    // Options above the table are never on, so WONT leaves them where they
    // are and needs no answer.
    if (!recorded(opt) || !_tn.remote[opt])
        return;
    _tn.remote[opt] = 0;
    if (opt == TELOPT_ECHO)
        _dupmode = 1;  // the host stopped echoing: the terminal echoes locally
    telanswer(TN_DONT, opt);
}

// Accepts six options for the client side, recording each in _tn.local, and accepts START_TLS only
// when _useSSL is set; others are refused with WONT.
void KelTelnetProtocol::doopt(int opt)
{
    proption("RECV", "do", opt);
    switch (opt) {
    case TELOPT_BINARY:
    case TELOPT_SGA:
    case TELOPT_TTYPE:
    case TELOPT_EOR:
    case TELOPT_NAWS:
    case TELOPT_TN3270E:
        if (_tn.local[opt])
            return;
        _tn.local[opt] = 1;
        if (opt == TELOPT_BINARY)
            _binaryMode = true;
        if (opt == TELOPT_EOR)
            _eorMode = true;
        if (opt == TELOPT_TN3270E) {
            // TN3270E records are binary and end in EOR.
            _eorMode = true;
            _binaryMode = true;
            // When TN3270E is agreed and TLS is wanted but neither active nor already agreed, WILL
            // START_TLS is offered before WILL TN3270E is queued.
            if (_useSSL && !_tlsActive && !_tn.local[TELOPT_START_TLS]) {
                const unsigned char offer[3] = {TN_IAC, TN_WILL, TELOPT_START_TLS};
                proption("SENT", "will", TELOPT_START_TLS);
                queue(offer, sizeof offer);
            }
        }
        telanswer(TN_WILL, opt);
        // The window size follows WILL NAWS at once, using the last values from setWindowSize.
        if (opt == TELOPT_NAWS)
            sendWindowSize();
        return;
    case TELOPT_START_TLS:
        if (_tn.local[opt])
            return;
        if (!_useSSL) {
            // Refused: the option stays off, so a later FOLLOWS is ignored.
            telanswer(TN_WONT, opt);
            return;
        }
        _tn.local[opt] = 1;
        telanswer(TN_WILL, opt);
        {
            // FOLLOWS is queued right after WILL; the host's own FOLLOWS then sets _startTLS
            // through suboption.
            const unsigned char follows[6] = {TN_IAC, TN_SB, TELOPT_START_TLS, TLS_FOLLOWS, TN_IAC, TN_SE};
            proption("SENT", "sb", opt);
            queue(follows, sizeof follows);
        }
        return;
    default:
        telanswer(TN_WONT, opt);
        return;
    }
}

void KelTelnetProtocol::dontopt(int opt)
{
    proption("RECV", "dont", opt);
    if (!recorded(opt))
        return;  // never on, nothing to acknowledge
    // These flags are cleared even if the local entry is off, since a host WILL BINARY or WILL EOR
    // also sets them.
    if (opt == TELOPT_BINARY)
        _binaryMode = false;
    if (opt == TELOPT_EOR)
        _eorMode = false;
    if (!_tn.local[opt])
        return;
    _tn.local[opt] = 0;
    telanswer(TN_WONT, opt);
}

// Frames body as IAC SB opt body IAC SE, e.g. body 00 41 becomes IAC SB opt 00 41 IAC SE.
void KelTelnetProtocol::queueSub(int opt, const std::string& body)
{
    std::string sb;
    sb.push_back(static_cast<char>(TN_IAC));
    sb.push_back(static_cast<char>(TN_SB));
    sb.push_back(static_cast<char>(opt));
    // A parameter byte 0xFF is doubled inside a subnegotiation (RFC 855).
    sb += escapeOutgoing(reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size()));
    sb.push_back(static_cast<char>(TN_IAC));
    sb.push_back(static_cast<char>(TN_SE));
    proption("SENT", "sb", opt);
    queue(reinterpret_cast<const unsigned char*>(sb.data()), sb.size());
}

void KelTelnetProtocol::sendTerminalType()
{
    // The body starts with TTYPE_IS followed by the name; with name T1 and LU L1 in TN3270 mode it
    // carries T1@L1.
    std::string body(1, static_cast<char>(TTYPE_IS));
    body += _terminalName;
    if (_tn3270Mode && !_luName.empty())
        body += "@" + _luName;  // RFC 1646: terminal type @ LU name
    queueSub(TELOPT_TTYPE, body);
}

void KelTelnetProtocol::setWindowSize(int cols, int rows)
{
    // Clamps each value to 1..65535 so it fits the two bytes NAWS sends: 0 becomes 1 and 70000
    // becomes 65535.
    cols = cols < 1 ? 1 : (cols > 0xFFFF ? 0xFFFF : cols);
    rows = rows < 1 ? 1 : (rows > 0xFFFF ? 0xFFFF : rows);
    bool changed = cols != _cols || rows != _rows;
    _cols = cols;
    _rows = rows;
    // Sent only once DO NAWS was accepted; otherwise the size is kept for the send in doopt.
    if (changed && _tn.local[TELOPT_NAWS])
        sendWindowSize();
}

void KelTelnetProtocol::sendWindowSize()
{
    // Each value is sent high byte first: 80 columns by 24 rows gives 00 50 00 18.
    const char body[4] = {static_cast<char>(_cols >> 8), static_cast<char>(_cols & 0xFF),
                          static_cast<char>(_rows >> 8), static_cast<char>(_rows & 0xFF)};
    queueSub(TELOPT_NAWS, std::string(body, sizeof body));
}

void KelTelnetProtocol::tn3270eSub(const unsigned char* p, int count)
{
    // Answers SEND DEVICE-TYPE with DEVICE-TYPE REQUEST, the terminal name and, if an LU name is
    // set, CONNECT and that name.
    if (count == 2 && p[0] == TN3270E_SEND && p[1] == TN3270E_DEVICE_TYPE) {
        std::string body = {static_cast<char>(TN3270E_DEVICE_TYPE), static_cast<char>(TN3270E_REQUEST)};
        body += _terminalName;
        if (!_luName.empty()) {
            body.push_back(static_cast<char>(TN3270E_CONNECT));
            body += _luName;
        }
        queueSub(TELOPT_TN3270E, body);
    } else if (count >= 2 && p[0] == TN3270E_FUNCTIONS && p[1] == TN3270E_REQUEST) {
        // The terminal implements none of the TN3270E functions (bind
        // images, responses, SYSREQ, SCS printing), so it agrees only to an
        // empty list and otherwise proposes the empty list instead
        // (RFC 2355: the host then answers FUNCTIONS IS with it).
        unsigned char answer = count == 2 ? TN3270E_IS : TN3270E_REQUEST;
        queueSub(TELOPT_TN3270E, {static_cast<char>(TN3270E_FUNCTIONS), static_cast<char>(answer)});
    } else if (count >= 2 && p[0] == TN3270E_DEVICE_TYPE && p[1] == TN3270E_IS) {
        // Device type agreed: ask for no functions, plain 3270 data.
        queueSub(TELOPT_TN3270E, {static_cast<char>(TN3270E_FUNCTIONS), static_cast<char>(TN3270E_REQUEST)});
    }
}

void KelTelnetProtocol::suboption(int opt, const unsigned char* params, int count)
{
    proption("RECV", "sb", opt);
    if (!recorded(opt) || !_tn.local[opt])
        return;  // only options the client agreed to perform
    switch (opt) {
    case TELOPT_TTYPE:
        if (count >= 1 && params[0] == TTYPE_SEND)
            sendTerminalType();
        return;
    case TELOPT_START_TLS:
        // FOLLOWS is honored only as the sole parameter byte; any other count is ignored.
        if (count == 1 && params[0] == TLS_FOLLOWS)
            _startTLS = true;
        return;
    case TELOPT_TN3270E:
        tn3270eSub(params, count);
        return;
    default:
        return;
    }
}
