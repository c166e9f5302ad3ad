// The mouse selection, the text of a rectangle of cells, and pasted text.

#include "te/teclip.h"

#include <algorithm>

#include "em.h"
#include "tcs.h"
#include "vid.h"
#include "vid/vidint.h"

namespace {

// Width of a normal cell, as the painter lays the lines out.
int cellWidth(LPTE t)
{
    return t->xCharOrg > 0 ? t->xCharOrg : 1;
}

// The cell under (x, y), taken at the nearest edge of the text area when
// outside it; false while there is no text area.
bool cellAt(LPTE t, int x, int y, int* row, int* col)
{
    int lines = std::min(t->vlines, TE_MAXLINES);
    int cols = std::min(t->vcols, TE_MAXCOLS);
    if (lines < 1 || cols < 1 || t->yChar < 1)
        return false;
    int dx = x - t->offset.left, dy = y - t->offset.top;
    *col = std::clamp(dx < 0 ? 0 : dx / cellWidth(t), 0, cols - 1);
    *row = std::clamp(dy < 0 ? 0 : dy / t->yChar, 0, lines - 1);
    return true;
}

void invert(LPTE t, const PGL_RECT& r)
{
    if (PGL_HDC hdc = vidDC(t))
        PGL_PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
}

// Shows the cells from the anchor to (row, col) inverted, in place of what
// was shown.
void showTo(LPTE t, int row, int col)
{
    int w = cellWidth(t);
    PGL_RECT r;
    r.top = t->offset.top + std::min(row, t->selrow) * t->yChar;
    r.bottom = t->offset.top + (std::max(row, t->selrow) + 1) * t->yChar;
    r.left = t->offset.left + std::min(col, t->selcol) * w;
    r.right = t->offset.left + (std::max(col, t->selcol) + 1) * w;
    if (t->clipshown) {
        if (r.top == t->cliprect.top && r.left == t->cliprect.left && r.bottom == t->cliprect.bottom &&
            r.right == t->cliprect.right)
            return;
        invert(t, t->cliprect);
    }
    t->cliprect = r;
    invert(t, r);
    t->clipshown = 1;
}

void appendUtf8(std::string& out, unsigned u)
{
    char buf[4];
    out.append(buf, static_cast<size_t>(EmPutUtf8(u, buf)));
}

// The host byte for a pasted character outside multi-byte mode, 0 when the
// host code page has none.
unsigned char hostByte(LPTE t, unsigned u)
{
    if (t->Unicode2TCS && t->EmTCStoCP && u < 0x10000) {
        int tc = t->Unicode2TCS[u];
        if (!isTCS(tc))
            return 0;
        unsigned char b = t->EmTCStoCP[tc - TCS_CHAR_FIRST];
        // A character the code page keeps among its control bytes would
        // act as a control; a byte the host shows as another character
        // (a table's stand-in for "none") is no mapping.
        if (b < 0x20 || b == 0x7F)
            return 0;
        if (t->EmCPtoTCS && t->EmCPtoTCS[b] != tc)
            return 0;
        return b;
    }
    // Without tables only ASCII is known to be the same on the host.
    return u >= 0x20 && u < 0x7F ? static_cast<unsigned char>(u) : 0;
}

void eraseAll(std::string& s, const std::string& what)
{
    // What is left around a removed one may join into another.
    for (size_t at = s.find(what); at != std::string::npos;
         at = s.find(what, at >= what.size() ? at - what.size() + 1 : 0))
        s.erase(at, what.size());
}

} // namespace

void StartSelection(LPTE lpte, int x, int y, int extend)
{
    int row = 0, col = 0;
    bool had = lpte->clipshown;
    ClearSelection(lpte);
    if (!cellAt(lpte, x, y, &row, &col))
        return;
    EmStopBlink(lpte);
    lpte->mousedn = 1;
    if (extend && had) {
        showTo(lpte, row, col);
        return;
    }
    lpte->selrow = row;
    lpte->selcol = col;
}

void UpdateSelection(LPTE lpte, int x, int y)
{
    int row = 0, col = 0;
    if (!lpte->mousedn || !cellAt(lpte, x, y, &row, &col))
        return;
    // Until the pointer leaves the cell it was pressed in, it is a click.
    if (!lpte->clipshown && row == lpte->selrow && col == lpte->selcol)
        return;
    showTo(lpte, row, col);
}

int EndSelection(LPTE lpte, int x, int y)
{
    if (!lpte->mousedn)
        return lpte->clipshown;
    UpdateSelection(lpte, x, y);
    lpte->mousedn = 0;
    if (!lpte->clipshown)
        EmStartBlink(lpte);
    return lpte->clipshown;
}

void ClearSelection(LPTE lpte)
{
    vidClearSelection(lpte);
    lpte->mousedn = 0;
}

bool TeSelectionCells(LPTE lpte, int* row, int* col, int* rows, int* cols)
{
    if (!lpte->clipshown || lpte->yChar < 1)
        return false;
    const PGL_RECT& r = lpte->cliprect;
    int w = cellWidth(lpte);
    *row = (r.top - lpte->offset.top) / lpte->yChar;
    *col = (r.left - lpte->offset.left) / w;
    *rows = std::max(1, (r.bottom - r.top) / lpte->yChar);
    *cols = (r.right - r.left) / w;
    return true;
}

std::string TeCopyText(LPTE lpte, int row, int col, int rows, int cols)
{
    std::string out;
    if (rows < 1 || cols < 1)
        return out;
    const char* eol = lpte->CopyAddCR ? "\r\n" : "\n";
    int lines = std::min(lpte->vlines, TE_MAXLINES);
    int width = std::min(lpte->vcols, lpte->_vcolmax);
    for (int r = row; r < row + rows; ++r) {
        if (r < 0 || r >= lines)
            continue;
        const CHATTR* cells = lpte->_vscreen[r];
        // A double-width line shows half as many cells, each over two columns.
        int shift = LA_ISDOUBLE(static_cast<unsigned char>(vidLineAttrAt(lpte, r))) ? 1 : 0;
        int first = std::max(col, 0) >> shift;
        int last = std::min((col + cols - 1) >> shift, (width >> shift) - 1);
        for (int c = first; cells && c <= last; ++c) {
            unsigned u = EmCellUnicode(lpte, cells[c]);
            if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
                u = 0xFFFD;
            appendUtf8(out, u);
        }
        if (rows > 1)
            out += eol;
    }
    return out;
}

std::string TeSelectionText(LPTE lpte)
{
    int row = 0, col = 0, rows = 0, cols = 0;
    if (!TeSelectionCells(lpte, &row, &col, &rows, &cols))
        return {};
    return TeCopyText(lpte, row, col, rows, cols);
}

int TeReadUtf8(const char* s, size_t n, unsigned* c)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    *c = 0xFFFD;
    if (n == 0)
        return 0;
    unsigned b = p[0];
    if (b < 0x80) {
        *c = b;
        return 1;
    }
    size_t more;
    unsigned v, least;
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1, v = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2, v = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3, v = b & 0x07, least = 0x10000;
    } else {
        return 1;
    }
    if (n <= more)
        return 1;
    for (size_t i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 1;
        v = v << 6 | (p[i] & 0x3F);
    }
    if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 1;
    *c = v;
    return static_cast<int>(more + 1);
}

std::string TePasteBytes(LPTE lpte, const char* text, size_t len)
{
    std::string body;
    body.reserve(len);
    const bool utf8 = lpte->MBMode != 0;
    size_t i = 0;
    while (i < len) {
        unsigned u = 0;
        int used = TeReadUtf8(text + i, len - i, &u);
        i += static_cast<size_t>(used);
        if (u == 0xFFFD && used == 1)  // not UTF-8: left out
            continue;
        if (u == '\r' || u == '\n') {
            if (u == '\r' && i < len && text[i] == '\n')
                ++i;
            body += '\r';
        } else if (u == '\t') {
            body += '\t';
        } else if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            continue;
        } else if (utf8) {
            appendUtf8(body, u);
        } else if (unsigned char b = hostByte(lpte, u)) {
            body += static_cast<char>(b);
        }
    }
    if (body.empty() || !lpte->_bracketpaste)
        return body;
    // No end of the bracket inside it: ESC never gets this far, but in a
    // single-byte code page a character may land on the 8-bit CSI.
    if (!utf8)
        eraseAll(body, "\x9b" "201~");
    return "\x1b[200~" + body + "\x1b[201~";
}
