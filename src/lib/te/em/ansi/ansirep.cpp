// Replies of the ANSI/VT family to the host: device attributes, status and
// mode reports, setting reports, and the cursor, tab-stop and terminal
// state reports. Every reply goes out at once, byte by byte, with 7-bit or
// 8-bit introducers as S7C1T / S8C1T last chose.

#include "ansi.h"

#include <cstdio>
#include <cstring>

#include "em.h"
#include "te/teout.h"

namespace {

void SendBytes(LPTE lpte, const char* text, size_t len)
{
    for (size_t i = 0; i < len; i++) dcomout(lpte, static_cast<unsigned char>(text[i]));
}

void SendCsi(LPTE lpte)
{
    if (ansi_c1out(lpte)) {
        dcomout(lpte, 0x9B);
    } else {
        dcomout(lpte, C0_ESC);
        dcomout(lpte, '[');
    }
}

// A device control string of `len` bytes: the terminal state report
// carries a binary checksum, so the length is explicit.
void SendDcs(LPTE lpte, const char* text, size_t len)
{
    if (ansi_c1out(lpte)) {
        dcomout(lpte, 0x90);
        SendBytes(lpte, text, len);
        dcomout(lpte, 0x9C);
    } else {
        dcomout(lpte, C0_ESC);
        dcomout(lpte, 'P');
        SendBytes(lpte, text, len);
        dcomout(lpte, C0_ESC);
        dcomout(lpte, '\\');
    }
}

// snprintf that never reports more than it wrote: the length of the text
// now in `out`.
size_t Append(char* out, size_t size, size_t used, const char* text)
{
    if (used >= size) return used;
    int n = snprintf(out + used, size - used, "%s", text);
    if (n < 0) return used;
    size_t room = size - used - 1;
    return used + (static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room);
}

size_t AppendNumber(char* out, size_t size, size_t used, long value)
{
    char digits[24];
    snprintf(digits, sizeof digits, "%ld", value);
    return Append(out, size, used, digits);
}

size_t AppendChar(char* out, size_t size, size_t used, int c)
{
    const char text[2] = {static_cast<char>(c), 0};
    return Append(out, size, used, text);
}

int Bit(bool on, int bit) { return on ? bit : 0; }

// The rendition flags of the cursor information report.
int RenditionFlags(CHATTR a)
{
    return Bit(a & CA_REVERSE, 8) | Bit(a & CA_BLINK, 4) | Bit(a & CA_UNDERLINE, 2) | Bit(a & CA_BOLD, 1);
}

// The designator that names the set in G0-G3 in a report; sets without
// one of their own report as ASCII.
const char* Designator(int set)
{
    switch (set) {
    case 1: return "A";
    case 2: return "4";
    case 3: return "C";
    case 4: return "R";
    case 5: return "9";
    case 6: return "K";
    case 7: return "Y";
    case 8: return "E";
    case 9: return "%6";
    case 10: return "Z";
    case 11: return "7";
    case 12: return "=";
    case 14: return "%5";
    case 15: return "0";
    default: return "B";
    }
}

// The request text of a setting report: the string end adds a ";" to
// whatever was collected, which is no part of the request.
bool RequestIs(const char* text, const char* request)
{
    size_t n = strnlen(text, TE_VTBUFSIZE);
    if (n > 0 && text[n - 1] == ';') n--;
    return n == strlen(request) && memcmp(text, request, n) == 0;
}

// Report text of a setting request (without the DCS around it).
void SettingReply(LPTE lpte, const char* req, char* out, size_t size)
{
    size_t n = Append(out, size, 0, "0$r");
    if (RequestIs(req, "\"p")) {  // DECSCL
        if (!lpte->_modeset) memcpy(lpte->_conformlev, "63;1\"", 6);
        char level[sizeof lpte->_conformlev + 1];
        size_t len = strnlen(lpte->_conformlev, sizeof lpte->_conformlev);
        memcpy(level, lpte->_conformlev, len);
        level[len] = 0;
        n = Append(out, size, n, level);
        Append(out, size, n, "p");
    } else if (RequestIs(req, "\"q")) {  // DECSCA
        n = AppendChar(out, size, n, (lpte->_vcurattr & CA_SELPROT) ? '1' : '0');
        Append(out, size, n, "\"q");
    } else if (RequestIs(req, "$}")) {  // DECSASD
        n = AppendChar(out, size, n, lpte->vdestline == lpte->vlines ? '1' : '0');
        Append(out, size, n, "$}");
    } else if (RequestIs(req, "$~")) {  // DECSSDT
        if (lpte->_statusline != '0' && lpte->_statusline != '1') lpte->_statusline = '0';
        n = AppendChar(out, size, n, lpte->_statusline);
        Append(out, size, n, "$~");
    } else if (RequestIs(req, "m")) {  // SGR
        CHATTR a = lpte->_vcurattr;
        n = Append(out, size, n, "0");
        if (a & CA_BOLD) n = Append(out, size, n, ";1");
        if (a & CA_UNDERLINE) n = Append(out, size, n, ";4");
        if (a & CA_BLINK) n = Append(out, size, n, ";5");
        if (a & CA_REVERSE) n = Append(out, size, n, ";7");
        Append(out, size, n, "m");
    } else if (RequestIs(req, "r")) {  // DECSTBM
        bool topok = lpte->_vscregtop >= 0 && lpte->_vscregtop < lpte->vlines;
        bool botok = lpte->_vscregbot >= 0 && lpte->_vscregbot < lpte->vlines;
        n = AppendNumber(out, size, n, topok ? lpte->_vscregtop + 1L : 1L);
        n = AppendChar(out, size, n, ';');
        n = AppendNumber(out, size, n, botok ? lpte->_vscregbot + 1L : 24L);
        Append(out, size, n, "r");
    } else {
        Append(out, size, 0, "1$r");
    }
}

// The cursor's line for a position report, counted from the top margin
// while origin mode is on, so that it reads back what CUP was given.
int ReportLine(LPTE lpte)
{
    int line = lpte->vdestline - lpte->_vorigin;
    return line < 0 ? 1 : line + 1;
}

}  // namespace

void vtscmd(LPTE lpte, const char* text)
{
    if (text) SendBytes(lpte, text, strlen(text));
}

void sndcsi(LPTE lpte, const char* text)
{
    SendCsi(lpte);
    vtscmd(lpte, text);
}

void snddcs(LPTE lpte, const char* text)
{
    SendDcs(lpte, text ? text : "", text ? strlen(text) : 0);
}

void sndrep(LPTE lpte, int mode, int value, int dec)
{
    char text[32];
    snprintf(text, sizeof text, "%s%d;%d$y", dec ? "?" : "", mode, value ? 1 : 2);
    sndcsi(lpte, text);
}

void vt_ident(LPTE lpte, int secondary)
{
    if (ansi_vt52(lpte)) {
        vtscmd(lpte, "\x1b/Z");
        return;
    }
    if (secondary && ansi_is(lpte, VE_VT300GROUP)) {
        sndcsi(lpte, ">24;14;0c");
    } else if (secondary && ansi_is(lpte, VE_VT220PAIR)) {
        sndcsi(lpte, ">1;10;0c");
    } else if (ansi_is(lpte, VE_VT300GROUP)) {
        sndcsi(lpte, "?63;1;2;6;8;9;11;14;17c");
    } else if (ansi_is(lpte, VE_VT220PAIR)) {
        sndcsi(lpte, "?62;1;2;6;8;9c");
    } else {
        // The VT100 answer is always 7-bit: hosts of these types may not
        // know the 8-bit introducers.
        vtscmd(lpte, "\x1b[?1;2c");
    }
}

void vtdsr(LPTE lpte, int dec)
{
    if (!dec) {
        int p = vtgetp1(lpte);
        if (p == 5) {
            sndcsi(lpte, "0n");
        } else if (p == 6) {
            char text[32];
            snprintf(text, sizeof text, "%d;%dR", ReportLine(lpte), lpte->vdestcol + 1);
            sndcsi(lpte, text);
        }
        return;
    }
    switch (vtqgetp1(lpte)) {
    case 15: sndcsi(lpte, "?10n"); break;  // printer ready
    case 25: sndcsi(lpte, lpte->_vtfkeyl ? "?21n" : "?20n"); break;
    case 26: sndcsi(lpte, "?27;1n"); break;  // keyboard language
    default: break;
    }
}

void vtrqm(LPTE lpte, int dec)
{
    if (!dec) {
        int p = vtgetp1(lpte);
        switch (p) {
        case 2: sndrep(lpte, p, lpte->_kdisable, 0); break;   // KAM
        case 4: sndrep(lpte, p, lpte->_vinsmode, 0); break;   // IRM
        case 12: sndrep(lpte, p, lpte->dupmode == 0, 0); break;  // SRM
        case 20: sndrep(lpte, p, lpte->_vnlmode, 0); break;   // LNM
        case 3: sndcsi(lpte, "3;0$y"); break;
        case 10: sndcsi(lpte, "10;0$y"); break;
        default: break;
        }
        return;
    }
    int p = vtqgetp1(lpte);
    switch (p) {
    case 1: sndrep(lpte, p, lpte->_appcur, 1); break;
    // DECANM is set in ANSI mode and reset in VT52 mode (where no
    // terminal could be asked anyway).
    case 2: sndrep(lpte, p, !ansi_vt52(lpte), 1); break;
    case 3: sndrep(lpte, p, lpte->mode132, 1); break;
    case 5: sndrep(lpte, p, lpte->_revvideo, 1); break;  // DECSCNM: the screen's own state
    case 6: sndrep(lpte, p, lpte->_vorigin, 1); break;
    case 7: sndrep(lpte, p, lpte->_AMon, 1); break;
    case 18: sndrep(lpte, p, lpte->_prformfd, 1); break;
    case 19: sndrep(lpte, p, lpte->_prextent, 1); break;
    case 25: sndrep(lpte, p, lpte->_cursmode, 1); break;
    case 42: sndrep(lpte, p, lpte->_nrcsmode, 1); break;
    case 66: sndrep(lpte, p, lpte->_appkey, 1); break;
    case 2004: sndrep(lpte, p, lpte->_bracketpaste, 1); break;
    case 4: sndcsi(lpte, "?4;0$y"); break;
    case 8: sndcsi(lpte, "?8;0$y"); break;
    case 67: sndcsi(lpte, "?67;0$y"); break;
    case 68: sndcsi(lpte, "?68;0$y"); break;
    default: break;
    }
}

void vtrqpsr(LPTE lpte)
{
    switch (vtgetp1(lpte)) {
    case 1: vt3curinforep(lpte); break;
    case 2: vt3tabinforep(lpte); break;
    default: break;
    }
}

void vtrqupss(LPTE lpte)
{
    // The user-preferred supplemental set is DEC supplemental.
    if (ansi_is(lpte, VE_VT300GROUP)) snddcs(lpte, "0!u%5");
}

void vt3reqsetting(LPTE lpte)
{
    lpte->_vtbuf[TE_VTBUFSIZE - 1] = 0;
    SettingReply(lpte, lpte->_vtbuf, lpte->emansi_buffer, sizeof lpte->emansi_buffer);
    snddcs(lpte, lpte->emansi_buffer);
}

void vt3curinforep(LPTE lpte)
{
    // Room for the longest report: two 3-digit positions, the flags and
    // four two-byte designators (more than `emansi_buffer` holds).
    char text[64];
    size_t n = Append(text, sizeof text, 0, "1$u");
    // Counted like the position report, so that the restore (which
    // addresses from the origin) puts the cursor back where it was.
    n = AppendNumber(text, sizeof text, n, ReportLine(lpte));
    n = AppendChar(text, sizeof text, n, ';');
    n = AppendNumber(text, sizeof text, n, lpte->vdestcol + 1L);
    n = Append(text, sizeof text, n, ";1;");

    CHATTR a = lpte->_vcurattr;
    int ss = lpte->vt.SShift;
    int flags = Bit(lpte->_AMon, 8) | Bit(ss == 4, 4) | Bit(ss == 3, 2) | Bit(lpte->_vorigin != 0, 1);
    int gl = lpte->vt.GL >= 1 && lpte->vt.GL <= 3 ? lpte->vt.GL : 0;
    int gr = lpte->vt.GR == 0 || lpte->vt.GR == 2 || lpte->vt.GR == 3 ? lpte->vt.GR : 1;
    n = AppendChar(text, sizeof text, n, 0x40 + RenditionFlags(a));
    n = AppendChar(text, sizeof text, n, ';');
    n = AppendChar(text, sizeof text, n, 0x40 + Bit(a & CA_SELPROT, 1));
    n = AppendChar(text, sizeof text, n, ';');
    n = AppendChar(text, sizeof text, n, 0x40 + flags);
    n = AppendChar(text, sizeof text, n, ';');
    n = AppendChar(text, sizeof text, n, '0' + gl);
    n = AppendChar(text, sizeof text, n, ';');
    n = AppendChar(text, sizeof text, n, '0' + gr);
    // All four sets are 94-character sets.
    n = Append(text, sizeof text, n, ";@;");
    for (int g = 0; g < 4; g++) n = Append(text, sizeof text, n, Designator(lpte->vt.CharSet[g]));
    SendDcs(lpte, text, n);
}

void vt3tabinforep(LPTE lpte)
{
    // "2$u" and up to 132 stops of at most three digits and a separator.
    char text[4 + TE_MAXCOLS * 4];
    size_t n = Append(text, sizeof text, 0, "2$u");
    int cols = teclamp(lpte->_vcolmax, 0, TE_MAXCOLS);
    bool first = true;
    for (int c = 0; c < cols; c++) {
        if (!lpte->_tabs[c]) continue;
        if (!first) n = AppendChar(text, sizeof text, n, ';');
        n = AppendNumber(text, sizeof text, n, c + 1L);
        first = false;
    }
    SendDcs(lpte, text, n);
}

void vt3termstaterep(LPTE lpte)
{
    CHATTR a = lpte->_vcurattr;
    int ss = lpte->vt.SShift;
    int f[4] = {
        0x20 + Bit(a & CA_BLINK, 4) + Bit(a & CA_UNDERLINE, 2) + Bit(a & CA_BOLD, 1),
        0x20 + Bit(lpte->_AMon, 4) + (ss == 4 ? 2 : ss == 3 ? 1 : 0),
        0x20 + Bit(lpte->_vinsmode, 2) + Bit(lpte->_vorigin != 0, 1),
        0x20 + Bit(a & CA_REVERSE, 4) + Bit(a & CA_SELPROT, 2),
    };
    // The checksum makes the flags add up to zero.
    int32_t k = -(f[0] + f[1] + f[2] + f[3]);
    const char text[] = {
        '1', '$', 's',
        static_cast<char>(f[0]), ';', static_cast<char>(f[1]), ';', static_cast<char>(f[2]), ';',
        static_cast<char>(f[3]),
        static_cast<char>((k >> 8) & 0xFF), static_cast<char>(k & 0xFF),
    };
    SendDcs(lpte, text, sizeof text);
}
