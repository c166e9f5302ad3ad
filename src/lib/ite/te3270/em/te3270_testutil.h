// A headless 3270 terminal for tests: host records in, inbound records,
// bells and screen text out.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "cp3270.h"
#include "te3270.h"

using Bytes = std::vector<unsigned char>;

// EBCDIC (code page 037) of plain ASCII text, for building records.
inline Bytes Ebc(const char* text)
{
    Bytes b;
    for (const char* p = text; *p; ++p)
        b.push_back(static_cast<unsigned char>(Cp3270FromUnicode(Cp3270Default(), static_cast<unsigned char>(*p))));
    return b;
}

inline Bytes BA(int address)
{
    unsigned char a[2];
    EncodeBA(address, a);
    return {a[0], a[1]};
}

// Concatenates pieces: Rec({0xF5, 0xC3}, SBA(10), Ebc("HI")).
inline Bytes Rec(std::initializer_list<Bytes> parts)
{
    Bytes r;
    for (const Bytes& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

inline Bytes SBA(int address) { return Rec({{ORDER_SBA}, BA(address)}); }
inline Bytes SF(unsigned char attribute) { return {ORDER_SF, attribute}; }

inline std::string Hex(const Bytes& b)
{
    std::string s;
    char x[4];
    for (unsigned char c : b) {
        std::snprintf(x, sizeof x, "%02X ", c);
        s += x;
    }
    if (!s.empty())
        s.pop_back();
    return s;
}

struct Term {
    te3270* t = nullptr;
    Bytes sent;                // every byte sent, records separated by "EOR" marks below
    std::vector<Bytes> records;  // each complete inbound record (header included)
    int bells = 0;
    bool online = true;

    explicit Term(int model = 1)
    {
        t = TE3270Init(nullptr);
        t->host.ctx = this;
        t->host.send = [](void* c, const unsigned char* b, int n) {
            auto* self = static_cast<Term*>(c);
            self->sent.insert(self->sent.end(), b, b + n);
            return n;
        };
        t->host.sendEOR = [](void* c) {
            auto* self = static_cast<Term*>(c);
            self->records.push_back(self->sent);
            self->sent.clear();
        };
        t->host.connected = [](void* c) { return static_cast<Term*>(c)->online; };
        t->host.bell = [](void* c) { ++static_cast<Term*>(c)->bells; };
        TE3270SetModel(t, model);
        TE3270Connected(t, false);
    }
    ~Term() { TE3270Destroy(t); }
    Term(const Term&) = delete;
    Term& operator=(const Term&) = delete;

    // One complete host record (data bytes, as after Telnet).
    void host(const Bytes& record)
    {
        t->rxEOR = 1;
        tn3270_output(t, record.data(), static_cast<int>(record.size()));
        TN3270_tx_send_attempt(t);
    }
    void key(int k)
    {
        tn3270_input(t, k);
        TN3270_tx_send_attempt(t);
    }
    void type(const char* s)
    {
        for (const char* p = s; *p; ++p) {
            tn3270_type_char(t, static_cast<unsigned char>(*p));
            TN3270_tx_send_attempt(t);
        }
    }
    std::string row(int r) const { return TE3270RowText(t, r); }
    int cursor() const { return t->CursorAddress; }
    Bytes lastRecord() const { return records.empty() ? Bytes{} : records.back(); }
};
