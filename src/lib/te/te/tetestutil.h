// Shared fixture of the output, editing and scrollback tests: a terminal
// record drawing into a headless window, with helpers that write and read
// screen lines as plain ASCII.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "em.h"
#include "paths.h"
#include "pglheadless.h"
#include "te/te.h"
#include "te/teedit.h"
#include "te/teout.h"
#include "te/tesb.h"
#include "vid.h"

namespace tetest {

inline std::string codepagefile()
{
    return kestrel_codepage_file();
}

// A TTY terminal of lines x cols with cells of 8 x 16 pixels.
struct Term {
    pgl_t* pgl = nullptr;
    LPTE t = nullptr;

    explicit Term(int lines = 24, int cols = 80, int scrollback = 0)
    {
        int w = cols * 8 + 10, h = lines * 16 + 4;
        pgl = pglheadless_open(w, h);
        if (!pgl)
            return;
        t = TESimpleInit(nullptr, pgl->hwnd, codepagefile().c_str());
        if (!t)
            return;
        t->pgl = pgl;
        t->emode = EM_TTY;
        FixMyEmulator(t);
        EmReset(t, EM_TTY);
        if (scrollback > 0) {
            // A small ring makes wrap-around cheap to reach.
            sbrelease(t);
            sbinit(t, scrollback);
        }
        t->_lastsize = static_cast<int32_t>((h << 16) | w);
        vsetsize(t, lines, cols, 1);
        // Getting to the size may have pushed blank lines into the ring;
        // every test starts with an empty one.
        t->_sb.sblastline = 0;
        vredraw(t);
        vidsync(t);
    }
    ~Term()
    {
        if (t)
            TEDestroy(t);
        if (pgl)
            pglheadless_close(pgl);
    }
    Term(const Term&) = delete;
    Term& operator=(const Term&) = delete;
    bool ok() const { return t != nullptr; }

    // Bytes through the installed emulation, then the batch drawn.
    void feed(const std::string& bytes)
    {
        for (unsigned char c : bytes)
            ttyout(t, c);
        ttflush(t);
        vidsync(t);
    }
    // Characters placed by the shared placement rules (wrap, margins).
    void put(const std::string& text)
    {
        for (unsigned char c : text)
            EmPutChar(t, c);
        ttflush(t);
        vidsync(t);
    }
    // Screen line `line` replaced by `text` (blank beyond) in attribute a.
    void setrow(int line, const std::string& text, CHATTR a = 0)
    {
        CHATTR attr = a ? a : t->_vcurattr;
        for (int c = 0; c < t->_vcolmax; c++)
            t->_vscreen[line][c] = attr | (c < static_cast<int>(text.size()) ? (unsigned char)text[c] : 0x20);
    }
    // Every screen line i set to "L<i>".
    void numberlines()
    {
        for (int i = 0; i < t->vlines; i++)
            setrow(i, "L" + std::to_string(i));
    }
    void at(int line, int col)
    {
        t->vdestline = line;
        t->vdestcol = col;
        cgoto(t);
    }
};

inline char cellchar(CHATTR c)
{
    unsigned ch = c & 0xFF;
    return ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
}

// Characters of cells [0, n) of a line, trailing blanks trimmed.
inline std::string cells(const CHATTR* p, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += cellchar(p[i]);
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? "" : s.substr(0, end + 1);
}

inline std::string row(LPTE t, int line)
{
    return cells(t->_vscreen[line], t->vcols);
}

// The k-th newest scrollback line (1 = newest).
inline std::string sbrow(LPTE t, int k)
{
    const scrollback& sb = t->_sb;
    if (k < 1 || k > sb.sblastline)
        return "<none>";
    int slot = ((sb.sbfirstline - (k - 1)) % sb.sblinemax + sb.sblinemax) % sb.sblinemax;
    return cells(sb.sbscreen[slot], sb.sbcols);
}

// `n` characters cycling through the alphabet, starting at `first`.
inline std::string letters(int n, char first = 'a')
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += static_cast<char>('a' + (first - 'a' + i) % 26);
    return s;
}

}  // namespace tetest
