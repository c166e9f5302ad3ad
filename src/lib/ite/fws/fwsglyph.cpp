// The special glyphs of graphic-escape cells: line-drawing shapes drawn
// with lines from small programs, and the APL characters of the APL font.
#include "fwsint.h"

namespace {

// Program bytes.
enum : unsigned char {
    P_UP = 32,        // lift the pen
    P_PEN1 = 33,      // select a line pen (and lift the pen)
    P_PEN2 = 34,
    P_MID_UP = 16,    // move the mid-point one pixel
    P_MID_DOWN = 17,
    P_MID_LEFT = 18,
    P_MID_RIGHT = 19,
    P_MID_UL = 20,
    P_MID_UR = 21,
    P_MID_DL = 22,
    P_MID_DR = 23,
    P_IN_LEFT = 24,   // move an edge one pixel inward
    P_IN_RIGHT = 25,
    P_IN_TOP = 26,
    P_IN_BOTTOM = 27,
    P_END = 0,
};

struct Program {
    unsigned char code;
    unsigned char steps[16];
};

// Each shape is drawn twice; a mid-point shift between the passes makes
// the lines through the mid-point two pixels thick.
const Program kPrograms[] = {
    {0x81, {34, 1, 7, 32, 3, 9, 18, 33, 1, 7, 32, 3, 9}},  // left and right edges
    {0x82, {34, 1, 3, 16, 33, 1, 3}},                      // top edge
    {0x83, {34, 1, 7, 18, 33, 1, 7}},                      // left edge
    {0x84, {34, 3, 9, 18, 33, 3, 9}},                      // right edge
    {0x85, {34, 2, 8, 18, 33, 2, 8}},                      // vertical bar
    {0xA2, {34, 4, 6, 16, 33, 4, 6}},                      // horizontal bar
    {0xC4, {33, 20, 2, 5, 6, 23, 34, 2, 5, 6}},            // top-middle, mid-point, middle-right
    {0xC5, {34, 5, 8, 32, 5, 6, 20, 33, 5, 8, 32, 5, 6}},  // mid-point down and right
    {0xD4, {34, 4, 5, 32, 2, 5, 20, 33, 4, 5, 32, 2, 5}},  // middle-left and top-middle to the mid-point
    {0xD5, {34, 4, 5, 8, 20, 33, 4, 5, 8}},                // middle-left, mid-point, bottom-middle
};

const Program* programOf(unsigned code)
{
    for (const Program& p : kPrograms)
        if (p.code == code)
            return &p;
    return nullptr;
}

struct AplPair {
    unsigned char code;
    uint16_t unicode;
};

// Graphic-escape code to APL character; the underscored letters show as
// circled letters.
const AplPair kApl[] = {
    {0x40, 0x0020}, {0x70, 0x22C4}, {0x71, 0x2227}, {0x72, 0x00A8}, {0x73, 0x233C}, {0x74, 0x2378},
    {0x75, 0x2377}, {0x76, 0x22A2}, {0x77, 0x22A3}, {0x78, 0x2228}, {0x80, 0x223C}, {0x8A, 0x2191},
    {0x8B, 0x2193}, {0x8C, 0x2264}, {0x8D, 0x2308}, {0x8E, 0x230A}, {0x8F, 0x2192}, {0x9A, 0x2283},
    {0x9B, 0x2282}, {0x9C, 0x00A4}, {0x9D, 0x25CB}, {0x9E, 0x00B1}, {0x9F, 0x2190}, {0xA1, 0x00B0},
    {0xAA, 0x2229}, {0xAB, 0x222A}, {0xAC, 0x22A5}, {0xAD, 0x005B}, {0xAE, 0x2265}, {0xAF, 0x2218},
    {0xB0, 0x237A}, {0xB1, 0x220A}, {0xB2, 0x2373}, {0xB3, 0x2374}, {0xB4, 0x2375}, {0xB6, 0x00D7},
    {0xB7, 0x005C}, {0xB8, 0x00F7}, {0xBA, 0x2207}, {0xBB, 0x2206}, {0xBC, 0x22A4}, {0xBD, 0x005D},
    {0xBE, 0x2260}, {0xBF, 0x2223}, {0xC0, 0x007B}, {0xC1, 0x0028}, {0xC2, 0x002B}, {0xC8, 0x00A7},
    {0xCA, 0x2372}, {0xCB, 0x2371}, {0xCC, 0x2337}, {0xCD, 0x233D}, {0xCE, 0x2342}, {0xCF, 0x2349},
    {0xD0, 0x007D}, {0xD1, 0x0029}, {0xD2, 0x002D}, {0xD8, 0x00B6}, {0xDA, 0x2336}, {0xDB, 0x0021},
    {0xDC, 0x2352}, {0xDD, 0x234B}, {0xDE, 0x235E}, {0xDF, 0x235D}, {0xE0, 0x2261}, {0xEA, 0x233F},
    {0xEB, 0x2340}, {0xEC, 0x2235}, {0xED, 0x2296}, {0xEE, 0x2339}, {0xEF, 0x2355}, {0xFB, 0x236B},
    {0xFC, 0x2359}, {0xFE, 0x234E},
};

struct AplTable {
    uint16_t u[256] = {};
    AplTable()
    {
        for (const AplPair& p : kApl)
            u[p.code] = p.unicode;
        // A-I, J-R and S-Z in three blocks of code, circled letters in order.
        for (int i = 0; i < 9; ++i) {
            u[0x41 + i] = static_cast<uint16_t>(0x24B6 + i);
            u[0x51 + i] = static_cast<uint16_t>(0x24BF + i);
        }
        for (int i = 0; i < 8; ++i)
            u[0x62 + i] = static_cast<uint16_t>(0x24C8 + i);
    }
};

const AplTable kAplTable;

// The pen's state while a program runs: the nine named points come from
// the cell's edges and its (movable) mid-point.
struct Plotter {
    PGL_HDC hdc;
    COLORREF fg;
    int left, top, right, bottom, midx, midy;
    bool down = false;
    int x = 0, y = 0;

    void point(int n, int* px, int* py) const
    {
        *px = (n - 1) % 3 == 0 ? left : (n - 1) % 3 == 1 ? midx : right;
        *py = (n - 1) / 3 == 0 ? top : (n - 1) / 3 == 1 ? midy : bottom;
    }

    void step(unsigned char s)
    {
        if (s >= 1 && s <= 9) {
            int px, py;
            point(s, &px, &py);
            if (down)
                fws_line(hdc, x, y, px, py, fg);
            x = px;
            y = py;
            down = true;
            return;
        }
        switch (s) {
        case P_UP: case P_PEN1: case P_PEN2: down = false; break;
        case P_MID_UP: --midy; break;
        case P_MID_DOWN: ++midy; break;
        case P_MID_LEFT: --midx; break;
        case P_MID_RIGHT: ++midx; break;
        case P_MID_UL: --midx; --midy; break;
        case P_MID_UR: ++midx; --midy; break;
        case P_MID_DL: --midx; ++midy; break;
        case P_MID_DR: ++midx; ++midy; break;
        case P_IN_LEFT: ++left; break;
        case P_IN_RIGHT: --right; break;
        case P_IN_TOP: ++top; break;
        case P_IN_BOTTOM: --bottom; break;
        default: break;
        }
    }
};

} // namespace

uint16_t aplToUnicode(unsigned code) { return kAplTable.u[code & 0xFF]; }

bool fws_haslinedraw(unsigned code) { return programOf(code) != nullptr; }

bool lineDrawCharacter(PGL_HDC hdc, int x, int y, int w, int h, unsigned code, COLORREF fg, COLORREF bg)
{
    const Program* p = programOf(code);
    if (!p || w <= 0 || h <= 0)
        return false;
    PGL_FastFill(hdc, x, y, w, h, bg);
    // Lines include their end points, so the far edges are the cell's last
    // pixel column and row.
    Plotter pl{hdc, fg, x, y, x + w - 1, y + h - 1, x + w / 2, y + h / 2};
    for (unsigned char s : p->steps) {
        if (s == P_END)
            break;
        pl.step(s);
    }
    return true;
}
