// The services every connection kind shares: the common settings, the
// terminal-type name and the modal dialogs, which go through the graphics
// layer's host so that nothing here needs a window system.
#include "kelconnection.h"

#include "keldict.h"
#include "trace.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Dialog texts are formatted into a fixed buffer: longer texts are cut at
// 1023 bytes rather than growing a box the user cannot read anyway.
constexpr size_t kDialogText = 1024;

void formatText(char (&out)[kDialogText], const char* fmt, va_list args)
{
    out[0] = '\0';
    if (fmt && std::vsnprintf(out, sizeof out, fmt, args) < 0)
        out[0] = '\0';
}

// Terminal names by `emulate` index, as announced to hosts and put in TERM.
// Indexes 22 and 23 select no character-cell terminal.
// The TTY interprets nothing but BS, HT, LF, CR and BEL: it announces the
// type whose description says just that.
const char* const kTerminalNames[] = {
    "ADM1",    "ANSI",    "AT386",  "IBM3101", "PCTERM", "ANSI",       "dumb",       "TV912",
    "TV925",   "TV950",   "VT100",  "linux",   "VT220",  "VT220-7",    "VT320",      "VT320-7",
    "VT420",   "WY50",    "WY60",   "WY60-25", "IBM3151", "IBM3151-25", nullptr,     nullptr,
    "xterm-color",
};

} // namespace

KelConnection::KelConnection() = default;

KelConnection::~KelConnection() = default;

void KelConnection::Log(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    TE_Trace_VA(TRACE_CONNECTION, fmt, args);
    va_end(args);
}

void KelConnection::ShowError(int fatal, const char* fmt, ...)
{
    entryWaiting = true;
    char message[kDialogText];
    va_list args;
    va_start(args, fmt);
    formatText(message, fmt, args);
    va_end(args);
    TE_Trace(TRACE_CONNECTION, "%s ERROR: %s\n", fatal ? "FATAL" : "", message);
    winshowfatalerror(_pgl, fatal, message);
    entryWaiting = false;
}

bool KelConnection::AlertYesNo(const char* title, const char* fmt, ...)
{
    entryWaiting = true;
    char message[kDialogText];
    va_list args;
    va_start(args, fmt);
    formatText(message, fmt, args);
    va_end(args);
    bool yes = winshowyesno(_pgl, title, message) != 0;
    entryWaiting = false;
    return yes;
}

std::string KelConnection::Entry(const char* title, bool isPassword, const char* fmt, ...)
{
    entryWasCanceled = false;
    entryWaiting = true;
    char prompt[kDialogText];
    va_list args;
    va_start(args, fmt);
    formatText(prompt, fmt, args);
    va_end(args);
    char* text = wingetentry(_pgl, title, isPassword ? 1 : 0, prompt);
    std::string result;
    if (text) {
        result = text;
        // A typed password must not linger in freed heap memory.
        if (isPassword)
            explicit_bzero(text, std::strlen(text));
        std::free(text);
    } else {
        entryWasCanceled = true;
    }
    entryWaiting = false;
    return result;
}

void KelConnection::UseDictionary(KelDict* dict)
{
    if (!dict)
        return;
    _username = dict->stringValueForKey("user");
    _hostname = dict->stringValueForKey("node");
    _port = dict->intValueForKey("port");
    _rows = dict->intValueForKey("lines");
    _cols = dict->intValueForKey("col");
    _emulation = dict->intValueForKey("emulate");
    _teltermtype = dict->stringValueForKey("teltermtype");
}

std::string KelConnection::GetEmName()
{
    if (!_teltermtype.empty())
        return _teltermtype;
    return KelTerminalName(_emulation);
}

std::string KelTerminalName(int emulate)
{
    constexpr int count = static_cast<int>(sizeof kTerminalNames / sizeof kTerminalNames[0]);
    if (emulate < 0 || emulate >= count || !kTerminalNames[emulate])
        return std::string();
    std::string name = kTerminalNames[emulate];
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

namespace {

// Bytes of the host's current line kept for the prompt check.
constexpr size_t kPromptTail = 64;

bool endsWithNoCase(const std::string& text, const char* word)
{
    size_t n = std::strlen(word);
    if (text.size() < n)
        return false;
    return strncasecmp(text.data() + text.size() - n, word, n) == 0;
}

} // namespace

void KelConnection::NoteIncoming(const unsigned char* buf, int len)
{
    for (int i = 0; i < len; i++) {
        unsigned char c = buf[i];
        if (c == '\n' || c == '\r') {
            _lastLine.clear();
            continue;
        }
        if (c < 0x20 || c == 0x7f)
            continue;  // escape sequences and bells leave the text as it reads
        if (_lastLine.size() >= kPromptTail)
            _lastLine.erase(0, _lastLine.size() - kPromptTail + 1);
        _lastLine.push_back(static_cast<char>(c));
    }
}

bool KelConnection::InSecretPrompt() const
{
    std::string line = _lastLine;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    if (!line.empty() && (line.back() == ':' || line.back() == '>' || line.back() == '?'))
        line.pop_back();
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    // "Password", "password for bob", "Enter passphrase", "PIN"
    if (strcasestr(line.c_str(), "password") || strcasestr(line.c_str(), "passphrase") ||
        strcasestr(line.c_str(), "passcode"))
        return true;
    return endsWithNoCase(line, "pin");
}

void KelConnection::TraceOutgoing(unsigned mask, const char* label, const unsigned char* buf, int len)
{
    if (!(TE_Trace_Mask() & mask) || !TE_Trace_Route())
        return;
    if (InSecretPrompt())
        TE_Trace(mask, "%s: %d bytes at a password prompt, not shown\n", label, len);
    else
        TE_Trace_Data(mask, label, buf, len);
}

void KelWipe(std::string& secret)
{
    if (!secret.empty())
        explicit_bzero(secret.data(), secret.size());
    secret.clear();
    secret.shrink_to_fit();
}

int KelOutputQueue::send(const unsigned char* buf, size_t len, const Writer& write)
{
    if (len == 0)
        return 1;
    if (len > kMaxBytes - size())
        return 0;
    size_t written = 0;
    if (size() == 0 && write) {
        long n = write(buf, len);
        if (n < 0)
            return -1;
        written = static_cast<size_t>(n);
        if (written == len)
            return 1;
    }
    if (_at > 0 && _at >= _bytes.size() / 2) {
        _bytes.erase(0, _at);
        _at = 0;
    }
    try {
        _bytes.append(reinterpret_cast<const char*>(buf) + written, len - written);
    } catch (...) {
        return 0;
    }
    return write && flush(write) < 0 ? -1 : 1;
}

long KelOutputQueue::flush(const Writer& write)
{
    if (size() == 0 || !write)
        return static_cast<long>(size());
    long n = write(reinterpret_cast<const unsigned char*>(_bytes.data()) + _at, size());
    if (n < 0)
        return -1;
    _at += static_cast<size_t>(n);
    if (_at == _bytes.size())
        clear();
    return static_cast<long>(size());
}

void KelOutputQueue::clear()
{
    if (!_bytes.empty())
        explicit_bzero(_bytes.data(), _bytes.size());
    _bytes.clear();
    _at = 0;
}
