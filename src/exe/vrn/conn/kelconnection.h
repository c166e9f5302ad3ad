// The connection of a session to its host: the abstract KelConnection with
// the services every kind shares (common settings, terminal-type name, the
// user dialogs and the trace), and the local shell on a pseudo-terminal.
// The Telnet and SSH kinds derive from the same base.
//
// No Qt here: dialogs go through the graphics layer's host (pgl.h), so the
// connections run headless in tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/types.h>

#include "pgl.h"

class KelDict;

// Output a far end could not take yet: kept in order, bounded (a peer that
// never reads cannot make it grow without end), and wiped when it goes, as
// it may hold a typed password.
class KelOutputQueue {
public:
    static constexpr size_t kMaxBytes = 64u << 20;
    // Writes what the far end takes now: the count taken, -1 when broken.
    using Writer = std::function<long(const unsigned char*, size_t)>;

    KelOutputQueue() = default;
    ~KelOutputQueue() { clear(); }
    KelOutputQueue(const KelOutputQueue&) = delete;
    KelOutputQueue& operator=(const KelOutputQueue&) = delete;

    size_t size() const { return _bytes.size() - _at; }
    // Sends `len` bytes after those already queued and queues what `write`
    // does not take (all of it without a writer). 1 done, 0 refused (over
    // the bound or out of memory: nothing of it taken), -1 the write broke.
    int send(const unsigned char* buf, size_t len, const Writer& write);
    // Writes what is queued: the bytes still queued, -1 when broken.
    long flush(const Writer& write);
    void clear();

private:
    std::string _bytes;
    size_t _at = 0;
};

class KelConnection {
public:
    KelConnection();
    virtual ~KelConnection();
    KelConnection(const KelConnection&) = delete;
    KelConnection& operator=(const KelConnection&) = delete;

    // Trace under the connection mask (0x800).
    virtual void Log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // A modal error box (message truncated to 1023 bytes), traced as well.
    virtual void ShowError(int fatal, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    // A modal text entry; the entered text, or "" with entryWasCanceled set.
    virtual std::string Entry(const char* title, bool isPassword, const char* fmt, ...)
        __attribute__((format(printf, 4, 5)));
    virtual bool AlertYesNo(const char* title, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

    // The descriptor to watch (> 0) when connected, -2 while connecting, 0
    // or another negative value on failure (the user has been told why).
    virtual int MakeConnection() = 0;
    virtual int ContinueConnection() { return 0; }
    virtual void ChangePtySize(int rows, int cols) = 0;
    // Sends all `len` bytes (what the far end cannot take now is kept and
    // sent by FlushOutput, never dropped); a negative value when the
    // connection is broken.
    virtual int Comout(const unsigned char* buf, int len) = 0;
    // Bytes placed in buf, 0 when nothing is waiting, -1 when closed or broken.
    virtual int Read(unsigned char* buf, int len) = 0;
    virtual void Disconnect() = 0;
    virtual void UseDictionary(KelDict* dict);
    int Comout(unsigned char c) { return Comout(&c, 1); }
    virtual bool IsConnected() { return false; }
    // > 0 when more can be read at once, 0 when not, < 0 when broken.
    virtual int HasData() { return 0; }
    // The terminal type announced to the host ("linux", "vt220-7" ...).
    virtual std::string GetEmName();

    // Output the far end could not take yet: bytes still queued, and a try
    // to send more of them. FlushOutput returns what is still queued, or a
    // negative value when the connection broke. The session calls it from
    // its update timer while PendingOutput() is non-zero.
    virtual size_t PendingOutput() const { return 0; }
    virtual long FlushOutput() { return 0; }

    // Ends an outbound 3270 record (Telnet IAC EOR, sent as it is while the
    // data bytes 0xFF are doubled). Connections without records send nothing.
    virtual int SendEOR() { return 0; }

    void setPGL(pgl_t* pgl) { _pgl = pgl; }
    pgl_t* PGL() const { return _pgl; }

    std::string _username;
    std::string _hostname;
    std::string _password;
    std::string _teltermtype;
    int _emulation = 1;
    int _rows = 0, _cols = 0;
    int _port = 0;
    int _fd = 0;
    pgl_t* _pgl = nullptr;
    bool entryWasCanceled = false;
    bool entryWaiting = false;

protected:
    // Keeps the end of the host's last line, so that typed bytes answering
    // a password prompt stay out of the trace.
    void NoteIncoming(const unsigned char* buf, int len);
    // Whether that line asks for a secret ("Password:", "passphrase", "PIN").
    bool InSecretPrompt() const;
    // Traces outgoing bytes under `mask` with `label`; while the host's
    // line asks for a secret only their number is traced.
    void TraceOutgoing(unsigned mask, const char* label, const unsigned char* buf, int len);

private:
    std::string _lastLine;  // tail of the host's current line
};

// Overwrites a secret before its memory is released or reused.
void KelWipe(std::string& secret);

// The terminal-type name of an `emulate` index with no override: the
// table's name in lower case, "" for indexes without a terminal.
std::string KelTerminalName(int emulate);

// A shell on a local pseudo-terminal.
class KelLocalConnection : public KelConnection {
public:
    KelLocalConnection() = default;
    ~KelLocalConnection() override;

    int MakeConnection() override;
    void ChangePtySize(int rows, int cols) override;
    int Comout(const unsigned char* buf, int len) override;
    using KelConnection::Comout;
    int Read(unsigned char* buf, int len) override;
    void Disconnect() override;
    bool IsConnected() override { return _fd > 0; }
    size_t PendingOutput() const override { return _out.size(); }
    long FlushOutput() override;

    // The shell's process id (0 when none is running or it was reaped).
    pid_t ChildPid() const { return _child; }
    // The wait status of the reaped shell, -1 while none was reaped.
    int ExitStatus() const { return _exitStatus; }

    struct termios _term{};
    struct winsize _win{};

private:
    bool ReapChild(int waitMs);
    void HangUpChild();
    long WriteOut(const unsigned char* buf, size_t len);

    pid_t _child = 0;
    int _exitStatus = -1;
    KelOutputQueue _out;  // output the pseudo-terminal could not take yet
};

// The line settings and window size a local shell starts with.
void setupTtyParam(struct termios* term, struct winsize* win, int cols, int rows);
