// Bytes the Wyse family sends to the host: block transmission of a line,
// a page or a message, the character at the cursor, cursor reports; and
// the print controller that takes received bytes while printing.
//
// Whatever leaves the screen arrives at the host as typed input. In
// conversation mode a shell reads it, so a host may not make the terminal
// send screen text back there unless the user's settings allow it, and
// even then the text never ends in the turnaround character that would
// run it as a command line. In block mode (the mode of the forms
// applications that use these requests) they work as the terminal's own.

#include <string>

#include "wyse50.h"

#include "em.h"
#include "te/teout.h"
#include "te/teprint.h"
#include "vid/vid.h"

namespace {

void Send(LPTE lpte, const std::string& bytes)
{
    if (bytes.empty()) return;
    if (lpte->cdelay > 0) {
        for (unsigned char b : bytes) dcomout(lpte, b);
        return;
    }
    bcomout(lpte, bytes.data(), static_cast<int>(bytes.size()));
}

// A cell as the host reads it back: an attribute cell as the ESC G code
// that made it, any other cell as its byte.
void SendAttr(std::string* out, CHATTR cell)
{
    if (cell & CA_EMBEDDED) {
        int code = '0';
        if (cell & CA_INVISIBLE) code += 1;
        if (cell & CA_BLINK) code += 2;
        if (cell & CA_REVERSE) code += 4;
        if (cell & CA_UNDERLINE) code += 8;
        *out += '\x1b';
        *out += 'G';
        *out += static_cast<char>(code);
        return;
    }
    *out += static_cast<char>(cell & 0xFF);
}

// Cells first..last of a line. -1 when an end-of-message cell stopped the
// message there (its column in *stop).
int SendLine(LPTE lpte, std::string* out, int line, int first, int last, CHATTR onlyunprot, bool* prevprot,
             bool message, int* stop)
{
    for (int col = first; col <= last; col++) {
        CHATTR c = *wy_cell(lpte, line, col);
        int ch = static_cast<int>(c & CA_CHAR);
        if (message && ch == WY_EOM) {
            *stop = col;
            return -1;
        }
        if (ch == WY_SOM) {
            *out += static_cast<char>(WY_STX);
            continue;
        }
        bool prot = (c & CA_PROTECT) != 0;
        if (lpte->_protect && onlyunprot) {
            if (prot) {
                if (!*prevprot) *out += static_cast<char>(WY_FS);
                *prevprot = true;
                continue;
            }
            *prevprot = false;
        } else if (lpte->_protect && prot != *prevprot) {
            *out += '\x1b';
            *out += prot ? ')' : '(';
            *prevprot = prot;
        }
        SendAttr(out, c);
    }
    if (lpte->_protect && onlyunprot) *prevprot = false;
    return 0;
}

void SendBlock(LPTE lpte, std::string* out, CHATTR onlyunprot, bool message)
{
    int cols = lpte->vcols;
    int startline = 0, startcol = 0;
    int cursor = lpte->vdestline * cols + lpte->vdestcol;
    if (message) {
        for (int p = cursor - 1; p >= 0; p--) {
            if ((*wy_cell(lpte, p / cols, p % cols) & CA_CHAR) == WY_SOM) {
                startline = (p + 1) / cols;
                startcol = (p + 1) % cols;
                break;
            }
        }
        if (startline >= lpte->vlines) startline = startcol = 0;
    }
    int lastline = message ? lpte->vlines - 1 : lpte->vdestline;
    bool prevprot = false;
    for (int line = startline; line <= lastline; line++) {
        int first = line == startline ? startcol : 0;
        int last = !message && line == lpte->vdestline ? lpte->vdestcol - 1 : cols - 1;
        int stop = 0;
        if (SendLine(lpte, out, line, first, last, onlyunprot, &prevprot, message, &stop) < 0) {
            cpos(lpte, line, stop);
            return;
        }
        if (last == cols - 1) *out += static_cast<char>(WY_US);
    }
    if (message) cpos(lpte, 0, 0);
}

}  // namespace

void wy_sndstr(LPTE lpte, const char* text) { Send(lpte, text ? text : ""); }

void wy_sendbytes(LPTE lpte, const std::string& bytes) { Send(lpte, bytes); }

void wy_tvsend(LPTE lpte, int kind, CHATTR onlyunprot, bool turnaround)
{
    if (wy_onstatus(lpte) || lpte->vlines < 1 || lpte->vcols < 1) return;
    std::string out;
    if (kind == 1) {
        bool prevprot = false;
        int stop = 0;
        SendLine(lpte, &out, lpte->vdestline, 0, lpte->vdestcol - 1, onlyunprot, &prevprot, false, &stop);
        if (turnaround) out += '\r';
    } else {
        SendBlock(lpte, &out, onlyunprot, kind == 2);
        if (turnaround) out += static_cast<char>(lpte->turnchar & 0xFF);
    }
    Send(lpte, out);
    if (kind == 2) return;
    cgoto(lpte);
    if (!lpte->_protect) {
        lpte->vdestcol = 0;
        newline(lpte);
    }
}

bool wy_readback(LPTE lpte) { return lpte->_blokmode != 0 || lpte->m_bAllowScreenRead; }

void wy_hostsend(LPTE lpte, int kind, CHATTR onlyunprot)
{
    if (wy_readback(lpte)) wy_tvsend(lpte, kind, onlyunprot, lpte->_blokmode != 0);
}

void wy_sendchar(LPTE lpte)
{
    if (!wy_readback(lpte)) return;
    std::string out(1, static_cast<char>(*wy_cell(lpte, lpte->vdestline, lpte->vdestcol) & 0xFF));
    Send(lpte, out);
}

void wy_report(LPTE lpte, bool page)
{
    std::string out;
    if (page) out += static_cast<char>('0' + (lpte->_vcurpage & 7));
    out += static_cast<char>(lpte->vdestline + 32);
    out += static_cast<char>(lpte->vdestcol + 32);
    out += '\r';
    Send(lpte, out);
}

void wy_prscreen(LPTE lpte)
{
    prscreen(lpte);
    if (lpte->_prtchar >= 0 && lpte->_prtchar <= 255) comout(lpte, lpte->_prtchar);
}

bool wy_printing(LPTE lpte) { return (prcurstate(lpte) & (PR_PRINTING | 2)) != 0; }

void wy_startprint(LPTE lpte, int state, int ptype)
{
    setprint(lpte, state);
    lpte->_ptype = ptype;
}

namespace {

void EndPrint(LPTE lpte)
{
    lpte->_emstate = 0;
    lpte->_pstate = 0;
    lpte->_ptype = 0;
    setprint(lpte, PR_OPEN);
}

}  // namespace

int wy_print(LPTE lpte, int byte)
{
    int copy = prcurstate(lpte) & 2;
    if (lpte->_pstate == 1) {
        bool end = (byte == 'B' && wy_is50(lpte) && wy_is(lpte, VE_ADM1)) ||
                   (byte == 'a' && lpte->_ptype == 2) || (byte == 'A' && lpte->_ptype == 3);
        if (end) {
            EndPrint(lpte);
            return 0;
        }
        lpte->_pstate = 0;
        tprint(lpte, WY_ESC);
        tprint(lpte, byte);
        // In copy print the screen gets the sequence too, ESC included.
        if (copy) lpte->_emstate = 1;
        return copy;
    }
    if (byte == WY_ESC) {
        lpte->_pstate = 1;
        return 0;
    }
    if (byte == WY_DC4 && lpte->_ptype == 1) {
        EndPrint(lpte);
        return 0;
    }
    tprint(lpte, byte);
    return copy;
}

void wy_auxsel(LPTE lpte, int selector)
{
    switch (selector) {
    case ' ': setaux(lpte, 2); break;
    case '!': setaux(lpte, 1); break;
    case '#':
        if (lpte->aux_port && lpte->aux_baud) setaux(lpte, 4);
        else wy_startprint(lpte, PR_PRINTING, 1);
        break;
    case '$': setaux(lpte, 10); break;
    case '%': setaux(lpte, 5); break;
    default: break;
    }
}
