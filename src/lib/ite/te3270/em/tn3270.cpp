// The record layer between the Telnet connection and the data stream: host
// records collected up to their end of record, TN3270E headers, inbound
// records sent with header and end of record, the terminal type, the
// screen hash, and text of the application's own on the 3270 screen.
#include <cstdio>
#include <cstring>
#include <openssl/evp.h>

#include "cp3270.h"
#include "te3270.h"
#include "trace.h"

namespace {

constexpr unsigned char TN_IAC_BYTE = 0xFF, TN_EOR_BYTE = 0xEF;

// The host's connected callback decides when it is set; without one, a set send callback is taken
// as being connected.
bool connected(const te3270* t)
{
    if (t->host.connected)
        return t->host.connected(t->host.ctx);
    return t->host.send != nullptr;
}

// Dropping an overflowed or empty record here keeps it off the screen. Once a record starting with
// 0x00 has passed the size check, bTN3270E stays set, so every later record must carry a header
// too.
void interpretRecord(te3270* t)
{
    const unsigned char* b = t->Ibuf.data();
    int n = static_cast<int>(t->Ibuf.size());
    if (t->ibufOverflow) {
        TE_Trace(TRACE_DEBUG, "tn3270_output: host record longer than %d bytes dropped\n", TN_IBUF_SIZE);
        return;
    }
    if (n == 0)
        return;
    // A TN3270E record carries a header; no 3270 command is 0x00, so a
    // record starting with it is taken to carry one even before the
    // connection said TN3270E is in force.
    if (t->bTN3270E || b[0] == TN3270E_DT_3270_DATA) {
        // bTN3270E is only set after this check, so a record of two bytes, 00 00, neither reaches
        // the screen nor switches the mode on.
        if (n < TN3270E_HEADER_SIZE) {
            TE_Trace(TRACE_DEBUG, "tn3270_output: record of %d bytes has no TN3270E header; dropped\n", n);
            return;
        }
        t->bTN3270E = true;
        // SCS, response, bind and the other data types are dropped even though bTN3270E has
        // already been set by then.
        if (b[0] != TN3270E_DT_3270_DATA) {
            TE_Trace(TRACE_DEBUG, "tn3270_output: TN3270E data type 0x%02x not handled; record dropped\n", b[0]);
            return;
        }
        b += TN3270E_HEADER_SIZE;
        n -= TN3270E_HEADER_SIZE;
    }
    // For a record 00 00 00 00 00 F5 C3 the data stream sees only the two bytes F5 C3.
    DataFromNetwork(t, b, n, 1);
}

} // namespace

// Bytes are collected in Ibuf and the whole record is interpreted once the caller has set rxEOR.
// Outside 3270 mode they are discarded before buffering, and rxEOR is left as it was.
void tn3270_output(te3270* t, const unsigned char* bytes, int count)
{
    if (!t->In3270)
        return;
    if (count > 0 && !t->ibufOverflow) {
        size_t room = TN_IBUF_SIZE - t->Ibuf.size();
        // A chunk that would take Ibuf past TN_IBUF_SIZE is not stored at all. The overflow flag
        // then makes later chunks of the same record be ignored, so the buffer stays within the
        // limit however long the host goes without an end of record.
        if (static_cast<size_t>(count) > room) {
            t->ibufOverflow = true;
        } else {
            t->Ibuf.insert(t->Ibuf.end(), bytes, bytes + count);
        }
    }
    if (!t->rxEOR)
        return;
    // Clearing rxEOR first means each end of record leads to exactly one interpretation.
    t->rxEOR = 0;
    interpretRecord(t);
    // Whatever a read command left unread belongs to no later record.
    t->Ibuf.clear();
    // The overflow flag belongs to one record, so the next record starts with room again.
    t->ibufOverflow = false;
}

// IAC IAC yields one 0xFF data byte, IAC EOR ends a record, and for any other IAC pair only the
// byte after IAC is dropped. *iac carries a pending IAC across calls, so an IAC at the end of one
// buffer pairs with the first byte of the next.
void TE3270FeedWire(te3270* t, const unsigned char* b, size_t n, bool* iac)
{
    std::vector<unsigned char> data;
    auto flush = [&](bool eor) {
        t->rxEOR = eor ? 1 : 0;
        // At an end of record tn3270_output is called even with no new data, so that the record
        // already held in Ibuf is interpreted; a reply it queued then gets a send attempt.
        if (!data.empty() || eor)
            tn3270_output(t, data.data(), static_cast<int>(data.size()));
        if (eor)
            TN3270_tx_send_attempt(t);
        data.clear();
    };
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = b[i];
        if (!*iac) {
            if (c == TN_IAC_BYTE)
                *iac = true;
            else
                data.push_back(c);
            continue;
        }
        *iac = false;
        if (c == TN_IAC_BYTE)
            data.push_back(c);
        else if (c == TN_EOR_BYTE)
            flush(true);
        // any other Telnet command carries no data
    }
    // Bytes after the last IAC EOR go in without an end of record and wait in Ibuf for it.
    flush(false);
}

// Copies an inbound record into netbuf and sends whenever it fills. With done, the piece that
// completes the record sets nettxflag, so the send that follows ends with EOR. The return can be
// short: zero when nettxflag is still set from a record not yet sent, or fewer bytes when a full
// netbuf could not be sent.
int DataToNetwork(te3270* t, const unsigned char* bytes, int count, bool done)
{
    TE_Trace(TRACE_3270_NET, "%s: trying to send %d bytes with room for %d\n", "DataToNetwork", count,
             TN_NETBUF_SIZE - t->netbufLen);
    int taken = 0;
    while (taken < count && !t->nettxflag) {
        int room = TN_NETBUF_SIZE - t->netbufLen;
        // If the send left the buffer full (not in 3270 mode, offline or no send callback), the
        // loop stops instead of spinning.
        if (room == 0) {
            TN3270_tx_send_attempt(t);
            if (t->netbufLen == TN_NETBUF_SIZE)
                break;  // the connection cannot take it now
            continue;
        }
        int k = count - taken < room ? count - taken : room;
        std::memcpy(t->netbuf + t->netbufLen, bytes + taken, static_cast<size_t>(k));
        t->netbufLen += k;
        taken += k;
        if (done && taken == count) {
            t->nettxflag = 1;
            TN3270_tx_send_attempt(t);
        } else if (t->netbufLen == TN_NETBUF_SIZE) {
            TN3270_tx_send_attempt(t);  // a part of the record, without end of record
        }
    }
    return taken;
}

// Either sends netbuf as it stands and empties it, returning 1, or returns 0 and leaves it
// untouched. bSendHeader is cleared after the header goes out and set again only by a piece that
// ends the record. As a result, in TN3270E mode a record sent in several parts carries one
// five-byte header, on its first part.
int TN3270_tx_send_attempt(te3270* t)
{
    if (!t->In3270 || !connected(t) || t->netbufLen == 0 || !t->host.send)
        return 0;
    if (t->bTN3270E && t->bSendHeader) {
        TE_Trace(TRACE_3270_NET, "%s: (1) Sending TN3270-E header\n", "TN3270_tx_send_attempt");
        static const unsigned char header[TN3270E_HEADER_SIZE] = {TN3270E_DT_3270_DATA, 0, 0, 0, 0};
        t->host.send(t->host.ctx, header, TN3270E_HEADER_SIZE);
        t->bSendHeader = false;
    }
    bool eor = t->nettxflag != 0;
    if (eor) {
        t->nettxflag = 0;
        t->bSendHeader = true;
    }
    TE_Trace_Data(TRACE_3270_NET, "TN3270_tx_send_attempt: (2)", t->netbuf, t->netbufLen);
    t->host.send(t->host.ctx, t->netbuf, t->netbufLen);
    if (eor && t->host.sendEOR)
        t->host.sendEOR(t->host.ctx);
    t->netbufLen = 0;
    return 1;
}

// Chooses the largest 3278 model that fits MaxNumberLines by MaxNumberColumns and shrinks both to
// that model's size, so 43 x 80 gives IBM-3278-4. 132 columns count only with at least 27 lines;
// otherwise 80 is taken. Below 24 x 80 it returns null and leaves Sent3270TerminalType unset, and
// SetIn3270 needs that flag to enter 3270 mode. The string lives in t->tn3270term and is
// overwritten by the next call.
const char* tn3270_ttype(te3270* t, int extended)
{
    if (t->MaxNumberLines < 24 || t->MaxNumberColumns < 80)
        return nullptr;
    t->Sent3270TerminalType = 1;
    const char* type;
    int lines, cols = 80;
    if (t->MaxNumberLines >= 27 && t->MaxNumberColumns >= 132) {
        type = "IBM-3278-5";
        lines = 27;
        cols = 132;
    } else if (t->MaxNumberLines >= 43) {
        type = "IBM-3278-4";
        lines = 43;
    } else if (t->MaxNumberLines >= 32) {
        type = "IBM-3278-3";
        lines = 32;
    } else {
        type = "IBM-3278-2";
        lines = 24;
    }
    t->MaxNumberLines = lines;
    t->MaxNumberColumns = cols;
    std::snprintf(t->tn3270term, sizeof t->tn3270term, "%s%s", type, extended ? "-E" : "");
    return t->tn3270term;
}

// Returns 1 on entering 3270 mode (terminal type sent and binary both ways), 2 on leaving it, and
// 0 when the mode stays as it is.
int SetIn3270(te3270* t, int hisBinary, int myBinary)
{
    if (t->Sent3270TerminalType && hisBinary && myBinary) {
        if (t->In3270)
            return 0;
        t->In3270 = 1;
        Init3270(t);
        InitMapping(t);
        return 1;
    }
    if (!t->In3270)
        return 0;
    t->In3270 = 0;
    Stop3270(t);
    return 2;
}

void init_3270(te3270* t)
{
    // A partly collected host record is dropped before the controller, keyboard and system are
    // reset.
    t->Ibuf.clear();
    t->ibufOverflow = false;
    init_ctlr(t);
    init_keyboard(t);
    init_system(t);
}

// Resets all per-connection state: a partial host record, unsent inbound bytes, a pending end of
// record, the AID, the reply mode and the system lock. After the reset, the next inbound record
// starts with a header exactly when tn3270e is true.
void TE3270Connected(te3270* t, bool tn3270e)
{
    t->bTN3270E = tn3270e;
    t->bSendHeader = true;
    t->Ibuf.clear();
    t->ibufOverflow = false;
    t->rxEOR = 0;
    t->netbufLen = 0;
    t->nettxflag = 0;
    t->LastWasTerminated = 1;
    t->AidByte = 0;
    t->replyMode = SRM_FIELD;
    t->replyAttrCount = 0;
    init_inbound(t);
    init_keyboard(t);
    t->oia.sysLocked = t->oia.termWait = false;
    StatusChanged(t);
}

// Hashes only the field layout with MD5. For each field attribute position p, in screen order, the
// text "ordinal p" is added, so a screen with one field at 0 hashes "0 0". Contents and attribute
// values therefore leave the hash unchanged, while moving or adding a field changes it. Any digest
// failure gives an empty string.
const char* ScreenHash(te3270* t)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1;
    int ordinal = 0;
    for (int p = 0; ok && p < t->ScreenSize; ++p) {
        if (!IsFA(t, p))
            continue;
        TE_Trace(TRACE_DEBUG, "ScreenHash: Found field at %d\n", p);
        char text[32];
        int n = std::snprintf(text, sizeof text, "%d %d", ordinal++, p);
        ok = EVP_DigestUpdate(ctx, text, static_cast<size_t>(n)) == 1;
    }
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &len) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok || len != 16) {
        t->hash[0] = 0;
        return t->hash;
    }
    for (unsigned i = 0; i < 16; ++i)
        std::snprintf(t->hash + 2 * i, 3, "%02x", digest[i]);
    return t->hash;
}

// Builds a Write record with the restore bit that sets the address to row and column (both counted
// from 1), starts a field there and puts the text after it. The record is then run through
// DataFromNetwork like one from the host. Types 0 to 2 take the listed attributes; other types up
// to 3, negative ones included, take 0x00 in a plain SF. Types above 3 give an SFE whose
// foreground and background both get the colour for that type.
void TN3270_WriteToEmulator(te3270* t, int type, int row, int column, const char* text)
{
    static const unsigned char attributes[] = {0x28, 0x20, 0x08};
    static const unsigned char colours[] = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8, 0xFF};
    // On 80 columns, row 2 column 5 gives p = 84: the attribute lands at 84 and the text starts at
    // 85.
    int p = (row - 1) * t->NumberColumns + column - 1;
    // Row 99, or row 1 column 0 (p = -1), falls off the screen and nothing is written.
    if (!text || p < 0 || p >= t->ScreenSize)
        return;
    unsigned char attr = (type >= 0 && type < 3) ? attributes[type] : 0x00;
    std::vector<unsigned char> rec = {CMD_W, WCC_RESTORE, ORDER_SBA, 0, 0};
    EncodeBA(p, &rec[3]);
    if (type <= 3) {
        rec.insert(rec.end(), {ORDER_SF, attr});
    } else {
        unsigned char colour = (type >= TNF_BLUE && type <= TNF_WHITE) ? colours[type - TNF_BLUE] : 0x00;
        rec.insert(rec.end(), {ORDER_SFE, 0x03, XA_3270, attr, XA_FOREGROUND, colour, XA_BACKGROUND, colour});
    }
    const Cp3270* cp = t->codepage ? t->codepage : Cp3270Default();
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s; ++s) {
        int e = Cp3270FromUnicode(cp, *s);
        // Characters with no mapping in the code page become 0x40, the EBCDIC space.
        rec.push_back(static_cast<unsigned char>(e < 0 ? 0x40 : e));
    }
    int saved = t->LastWasTerminated;
    // LastWasTerminated is set to 1 only for this local write and restored afterwards, so the
    // host's records find it as they left it.
    t->LastWasTerminated = 1;
    DataFromNetwork(t, rec.data(), static_cast<int>(rec.size()), 1);
    t->LastWasTerminated = saved;
}

// ---- Status -----------------------------------------------------------------------

const char* TE3270Status(const te3270* t) { return t->status_msg; }

void StatusChanged(te3270* t)
{
    // Only the "X SYSTEM" message is managed here. It is set while sysLocked holds and cleared
    // when the lock goes; any other message is left as it is.
    if (t->oia.sysLocked)
        std::strcpy(t->status_msg, "X SYSTEM");
    else if (std::strcmp(t->status_msg, "X SYSTEM") == 0)
        t->status_msg[0] = 0;
}

void RingBell(te3270* t)
{
    if (t->host.bell)
        t->host.bell(t->host.ctx);
}
