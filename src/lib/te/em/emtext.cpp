// Screen text: what a cell shows, as a TCS code and as Unicode, and a line
// of the screen as UTF-8.

#include "em.h"

// Turns screen cells into text: EmCellToTCS maps a cell to a TCS code by its TCS bit, the record's
// GetTCSChar hook or its code-page table, and EmCellUnicode makes that a code point. EmCellsText
// encodes a run of cells as UTF-8 with trailing blanks dropped, and EmLineText feeds it one screen
// line.
int EmCellToTCS(LPTE lpte, CHATTR cell)
{
    if (cell & (CA_INVISIBLE | CA_EMBEDDED)) return TCS_SPACE;
    if (cell & CA_TCS) return static_cast<int>(cell & (CA_CHAR & ~CA_TCS));
    if (lpte->GetTCSChar) return lpte->GetTCSChar(lpte, static_cast<int>(cell & CA_CHAR));
    // A cell with neither 0x600 bit holds one host byte; with no table, bytes below 32 stay raw
    // and the rest shift up, so byte 65 gives TCS_CHAR_FIRST + 65.
    if (!(cell & 0x600)) {
        int b = static_cast<int>(cell & 0xFF);
        if (lpte->EmCPtoTCS) return lpte->EmCPtoTCS[b];
        return b < 32 ? b : TCS_CHAR_FIRST + b;
    }
    return static_cast<int>(cell & 0xFFFF);
}

unsigned EmCellUnicode(LPTE lpte, CHATTR cell)
{
    int tc = EmCellToTCS(lpte, cell);
    // TCS code 0 shows as a space.
    if (tc == 0) return 0x20;
    if (tc >= TCS_CHAR_FIRST) {
        unsigned u = TCSToUnicode(lpte, tc);
        return u ? u : '?';
    }
    // A raw host byte that no table turned into a character.
    if (tc >= 0x20 && tc < 0x7F) return static_cast<unsigned>(tc);
    return '?';
}

namespace {

int Utf8Length(unsigned u) { return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4; }

}  // namespace

int EmPutUtf8(unsigned u, char* p)
{
    if (u < 0x80) {
        p[0] = static_cast<char>(u);
    } else if (u < 0x800) {
        p[0] = static_cast<char>(0xC0 | (u >> 6));
        p[1] = static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        p[0] = static_cast<char>(0xE0 | (u >> 12));
        p[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        p[2] = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        p[0] = static_cast<char>(0xF0 | (u >> 18));
        p[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        p[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        p[3] = static_cast<char>(0x80 | (u & 0x3F));
    }
    return Utf8Length(u);
}

int EmCellsText(LPTE lpte, const CHATTR* cells, int count, char* out, int size)
{
    if (!out || size < 1) return -1;
    int len = 0;
    int kept = 0;  // length up to the last non-blank character
    for (int col = 0; cells && col < count; col++) {
        unsigned u = EmCellUnicode(lpte, cells[col]);
        // Surrogates and code points above U+10FFFF become U+FFFD, so the output stays valid
        // UTF-8.
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
        int n = Utf8Length(u);
        // Using >= keeps one byte for the terminator: with size 4, at most 3 bytes of text are
        // written.
        if (len + n >= size) break;
        EmPutUtf8(u, out + len);
        len += n;
        if (u != 0x20) kept = len;
    }
    // Cutting at `kept` drops trailing spaces; an all-blank line gives "" and returns 0.
    out[kept] = 0;
    return kept;
}

int EmLineText(LPTE lpte, int line, char* out, int size)
{
    if (!out || size < 1) return -1;
    out[0] = 0;
    // A shown status line counts as one more line after the screen lines.
    int lines = lpte->vlines + (lpte->vstatus ? 1 : 0);
    if (line < 0 || line >= lines || line >= TE_MAXLINES || !lpte->_vscreen[line]) return -1;
    int cols = lpte->vcols < lpte->_vcolmax ? lpte->vcols : lpte->_vcolmax;
    return EmCellsText(lpte, lpte->_vscreen[line], cols, out, size);
}
