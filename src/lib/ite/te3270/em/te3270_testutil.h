// A headless 3270 terminal for tests: host records in, inbound records,
// bells and screen text out.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "te3270.h"

using Bytes = std::vector<unsigned char>;

// EBCDIC (code page 037) of plain ASCII text, for building records.
inline Bytes Ebc(const char* text)
{
    // ASCII 0x20-0x7E in code page 037.
    static const unsigned char kCp037[95] = {
        0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
        0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
        0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
        0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xBA, 0xE0, 0xBB, 0xB0, 0x6D,
        0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
        0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x4F, 0xD0, 0xA1,
    };
    Bytes b;
    for (const char* p = text; *p; ++p)
        b.push_back(kCp037[static_cast<unsigned char>(*p) - 0x20]);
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
