// Screen editing: erasing, inserting and deleting characters and lines,
// scrolling, protect mode and selective erase, and host counts of any size.
#include <chrono>
#include <climits>

#include "te/tetestutil.h"

using tetest::letters;
using tetest::row;
using tetest::sbrow;
using tetest::Term;

namespace {

// Used on the selective-erase rows so that kept attributes cannot be mistaken for the default
// attribute.
constexpr CHATTR kRed = 0x14000000;  // foreground 4 on background 1

// The attribute part of cell (line, col).
CHATTR attrat(LPTE t, int line, int col)
{
    // The character bits are masked off, so these checks compare attributes only, whatever
    // character the cell holds.
    return t->_vscreen[line][col] & CA_ATTRMASK;
}

// Erase operations on line 2 of "abc...", cursor column 10, with a current
// attribute of its own: which cells remain and in which attribute the
// erased cells are.
TEST(TeEdit, EraseVariants)
{
    enum Op { EOL, BOL, EOS, ECH5, ECHHUGE };
    struct Case {
        Op op;
        const char* name;
        std::string line2;
        std::string line3;
        bool current;  // erased cells take the current attribute
    } cases[] = {
        {EOL, "to end of line", letters(10), letters(80), false},
        {BOL, "from start of line", std::string(11, ' ') + letters(69, 'l'), letters(80), false},
        {EOS, "to end of screen", letters(10), "", false},
        {ECH5, "erase 5 characters", letters(10) + "     " + letters(65, 'p'), letters(80), true},
        {ECHHUGE, "erase 2000000000 characters", letters(10), letters(80), true},
    };
    // A fresh Term for each case keeps one erase from affecting the next.
    for (const Case& c : cases) {
        Term term;
        LPTE t = term.t;
        // Every line starts full of letters, so any erased cell shows up as a blank in row().
        for (int i = 0; i < t->vlines; i++)
            term.setrow(i, letters(80));
        // Underline on top of the default gives a current attribute that differs from the default,
        // so the check below can tell which one the erased cells took.
        EmSetAttr(t, EmGetDefaultAttr(t) | CA_UNDERLINE);
        CHATTR current = t->_vcurattr;
        term.at(2, 10);
        switch (c.op) {
        case EOL: vclreol(t, 2, 10); break;
        case BOL: vclrbol(t, 2, 10); break;
        case EOS: vclreos(t, 2, 10); break;
        case ECH5: verasech(t, 2, 10, 5); break;
        // A count of 2000000000 must be bounded by the line: only columns 10..79 are erased, and
        // adding column and count must not overflow.
        case ECHHUGE: verasech(t, 2, 10, 2000000000); break;
        }
        ttflush(t);
        EXPECT_EQ(row(t, 1), letters(80)) << c.name;
        EXPECT_EQ(row(t, 2), c.line2) << c.name;
        EXPECT_EQ(row(t, 3), c.line3) << c.name;
        // Clearing to end of line, from start of line or to end of screen leaves the default
        // attribute; erasing characters uses the current attribute, as `current` says.
        CHATTR want = c.current ? current : EmGetDefaultAttr(t);
        EXPECT_EQ(attrat(t, 2, 10), want) << c.name;
        EXPECT_EQ(t->_vcurattr, current) << c.name << ": the emulation's attribute survives";
        // No erase moves the cursor.
        EXPECT_EQ(t->vdestline, 2) << c.name;
        EXPECT_EQ(t->vdestcol, 10) << c.name;
    }
}

// With both the column and the cursor at 0, the line keeps "abc".
TEST(TeEdit, ClearToStartAtColumnZeroWithTheCursorAtZeroDoesNothing)
{
    Term term;
    LPTE t = term.t;
    term.setrow(2, "abc");
    term.at(2, 0);
    vclrbol(t, 2, 0);
    EXPECT_EQ(row(t, 2), "abc");
}

TEST(TeEdit, EraseInProtectModeKeepsProtectedCells)
{
    // op 0 is clear to end of line, 1 is clear to end of screen, 2 is erase 40 characters.
    for (int op = 0; op < 3; op++) {
        Term term;
        LPTE t = term.t;
        term.setrow(2, letters(80));
        // Columns 20..24 hold "uvwxy" and become protected.
        for (int c = 20; c < 25; c++)
            t->_vscreen[2][c] |= CA_PROTECT;
        // Without protect mode the CA_PROTECT bits would be ignored.
        t->_protect = 1;
        term.at(2, 10);
        if (op == 0)
            vclreol(t, 2, 10);
        else if (op == 1)
            vclreos(t, 2, 10);
        else
            verasech(t, 2, 10, 40);
        ttflush(t);
        // Erase characters stops after its count; the others run to the end.
        std::string rest = op == 2 ? std::string(25, ' ') + letters(30, 'y') : "";
        // Columns 10..19 blank and "uvwxy" stays. For erase characters the count ends at column
        // 49, so columns 25..49 blank and column 50 is 'y' again, because letters repeat every 26.
        EXPECT_EQ(row(t, 2), letters(10) + std::string(10, ' ') + "uvwxy" + rest) << op;
        EXPECT_EQ(t->_protect, 1);
    }
}

TEST(TeEdit, SelectiveEraseKeepsProtectedCellsAndAttributes)
{
    Term term;
    LPTE t = term.t;
    // The bold red row shows that a selective erase keeps the attributes of the cells it blanks.
    term.setrow(0, "keep this", kRed | CA_BOLD);
    term.setrow(1, "gone", kRed);
    for (int c = 0; c < 4; c++)
        t->_vscreen[0][c] |= CA_SELPROT;
    // Selective erase is switched on only around the clear, so the flag does not leak into later
    // checks.
    t->erasemode = 1;
    vclear2(t, 1);
    t->erasemode = 0;
    // The four protected cells "keep" remain, and " this" is blanked.
    EXPECT_EQ(row(t, 0), "keep");
    EXPECT_EQ(row(t, 1), "");
    // Column 6 held 'h'; it is blank now but still bold red.
    EXPECT_EQ(attrat(t, 0, 6), kRed | CA_BOLD);
    EXPECT_EQ(attrat(t, 1, 0), kRed);
    EXPECT_EQ(t->_sb.sblastline, 0) << "a selective erase keeps nothing in the scrollback";
}

TEST(TeEdit, ClearScreenWithAndWithoutScrollback)
{
    Term term(10, 40, 100);
    LPTE t = term.t;
    // Lines are numbered L0..L9 so the scrollback order can be checked.
    term.numberlines();
    // With keep 0 nothing reaches the scrollback, and the cursor goes home.
    vclear2(t, 0);
    EXPECT_EQ(t->_sb.sblastline, 0);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(row(t, i), "");
    EXPECT_EQ(t->vdestline, 0);
    EXPECT_EQ(t->vdestcol, 0);
    term.numberlines();
    vclear(t);
    // With keep on, all ten lines reach the scrollback.
    ASSERT_EQ(t->_sb.sblastline, 10);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(sbrow(t, 10 - i), "L" + std::to_string(i));
}

// For example, col 5 and count 3 remove "fgh": 'i' moves to column 5 and the last three cells
// blank. Counts of 0 or below change nothing; huge counts stop at the end of the line.
TEST(TeEdit, DeleteCharacters)
{
    struct Case {
        int col, count;
        std::string want;
    } cases[] = {
        {5, 3, letters(5) + letters(72, 'i')},
        {5, 0, letters(80)},
        {5, 1, letters(5) + letters(74, 'g')},
        {79, 1, letters(79)},
        {0, 80, ""},
        {5, 2000000000, letters(5)},
        {5, INT_MAX, letters(5)},
        {5, -7, letters(80)},
    };
    for (const auto& c : cases) {
        Term term;
        LPTE t = term.t;
        term.setrow(2, letters(80));
        term.at(2, c.col);
        vdelete(t, c.count);
        EXPECT_EQ(row(t, 2), c.want) << c.col << "/" << c.count;
        EXPECT_EQ(t->vdestcol, c.col);
        // The cells freed at the end of the line take the current attribute.
        if (c.count > 0 && c.col == 5) {
            EXPECT_EQ(attrat(t, 2, 79), t->_vcurattr);
        }
    }
}

TEST(TeEdit, InsertCharacters)
{
    Term term;
    LPTE t = term.t;
    term.setrow(2, letters(80));
    term.at(2, 5);
    // An advance of 1 moves the cursor past the inserted 'X' to column 6.
    vinsert(t, 'X', 1);
    EXPECT_EQ(row(t, 2), letters(5) + "X" + letters(74, 'f'));
    EXPECT_EQ(t->vdestcol, 6);
    // vinsertn leaves the cursor where it is, so the Ys go in before the old 'f'.
    vinsertn(t, 'Y', 3);
    EXPECT_EQ(row(t, 2), letters(5) + "XYYY" + letters(71, 'f'));
    EXPECT_EQ(t->vdestcol, 6);
    // A huge count pushes everything from column 6 off the line, and only "X" is left after the
    // prefix.
    vinsertn(t, ' ', 2000000000);
    EXPECT_EQ(row(t, 2), letters(5) + "X");
    term.at(2, 79);
    // At the last column, advance 1 inserts but does not move the cursor beyond column 79.
    vinsert(t, 'Z', 1);
    EXPECT_EQ(t->vdestcol, 79) << "the cursor stays inside the line";
    EXPECT_EQ(tetest::cellchar(t->_vscreen[2][79]), 'Z');
}

TEST(TeEdit, InsertAndDeleteStopAtAProtectedField)
{
    Term term;
    LPTE t = term.t;
    term.setrow(2, letters(30));
    t->_vscreen[2][20] |= CA_PROTECT;
    t->_protect = 1;
    term.at(2, 10);
    // Deleting 2 at column 10 moves "mnopqrst" to columns 10..17. Columns 18..19 blank, and the
    // protected 'u' and the cells after it stay put.
    vdelete(t, 2);
    EXPECT_EQ(row(t, 2), letters(10) + letters(8, 'm') + "  u" + letters(9, 'v'));
    term.setrow(2, letters(30));
    t->_vscreen[2][20] |= CA_PROTECT;
    term.at(2, 10);
    // Insertion moves columns 10..18 right by one. 't' at column 19 falls off against the
    // protected 'u' rather than going past it.
    vinsert(t, '*', 0);
    EXPECT_EQ(row(t, 2), letters(10) + "*" + letters(9, 'k') + "u" + letters(9, 'v'));
    // On the protected cell itself nothing moves.
    term.setrow(2, letters(30));
    t->_vscreen[2][20] |= CA_PROTECT;
    term.at(2, 20);
    vdelete(t, 1);
    vinsert(t, '*', 1);
    EXPECT_EQ(row(t, 2), letters(30));
    EXPECT_EQ(t->vdestcol, 20);
}

TEST(TeEdit, InsertAndDeleteLines)
{
    struct Case {
        const char* name;
        void (*op)(LPTE);
        const char* rows[6];
        int cursor;
    } cases[] = {
        {"viline 2", [](LPTE t) { viline(t, 2); }, {"L0", "L1", "", "L2", "L3", "L4"}, 2},
        {"vdline 2", [](LPTE t) { vdline(t, 2); }, {"L0", "L1", "L3", "L4", "L5", ""}, 2},
        {"viline 5", [](LPTE t) { viline(t, 5); }, {"L0", "L1", "L2", "L3", "L4", ""}, 5},
        {"vdline 0", [](LPTE t) { vdline(t, 0); }, {"L1", "L2", "L3", "L4", "L5", ""}, 0},
        {"vilines 2 x 2", [](LPTE t) { vilines(t, 2, 2); }, {"L0", "L1", "", "", "L2", "L3"}, 2},
        {"vdlines 1 x 3", [](LPTE t) { vdlines(t, 1, 3); }, {"L0", "L4", "L5", "", "", ""}, 1},
        {"vilines huge", [](LPTE t) { vilines(t, 3, 2000000000); }, {"L0", "L1", "L2", "", "", ""}, 3},
        {"vdlines huge", [](LPTE t) { vdlines(t, 3, INT_MAX); }, {"L0", "L1", "L2", "", "", ""}, 3},
        {"viline -4", [](LPTE t) { viline(t, -4); }, {"", "L0", "L1", "L2", "L3", "L4"}, 0},
        {"vdline 99", [](LPTE t) { vdline(t, 99); }, {"L0", "L1", "L2", "L3", "L4", ""}, 5},
    };
    for (const auto& c : cases) {
        Term term(6, 20);
        LPTE t = term.t;
        term.numberlines();
        t->vlattr[3] = LA_DOUBLEWIDE;
        term.at(4, 7);
        c.op(t);
        ttflush(t);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(row(t, i), c.rows[i]) << c.name << " line " << i;
        // Each line operation leaves the cursor on the line it was given, clamped: -4 gives 0 and
        // 99 gives 5.
        EXPECT_EQ(t->vdestline, c.cursor) << c.name;
        // The line attribute travels with its line.
        for (int i = 0; i < 6; i++) {
            // Blank lines brought in carry LA_NORMAL.
            int want = row(t, i) == "L3" ? LA_DOUBLEWIDE : LA_NORMAL;
            EXPECT_EQ(t->vlattr[i], want) << c.name << " line " << i;
        }
    }
}

TEST(TeEdit, ScrollLinesBetweenTwoLines)
{
    Term term(12, 20);
    LPTE t = term.t;
    term.numberlines();
    vsline(t, 5, 10);
    const char* up[] = {"L0", "L1", "L2", "L3", "L4", "L6", "L7", "L8", "L9", "L10", "", "L11"};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(row(t, i), up[i]) << i;
    term.numberlines();
    // The reverse removes L10 and puts the blank at 5, pushing L5..L9 down.
    vsline(t, 10, 5);
    const char* down[] = {"L0", "L1", "L2", "L3", "L4", "", "L5", "L6", "L7", "L8", "L9", "L11"};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(row(t, i), down[i]) << i;
}

TEST(TeEdit, RegionScrollsAreBoundedByTheRegion)
{
    struct Case {
        bool up;
        int count;
        const char* rows[8];
    } cases[] = {
        {true, 1, {"L0", "L1", "L3", "L4", "L5", "", "L6", "L7"}},
        {true, 3, {"L0", "L1", "L5", "", "", "", "L6", "L7"}},
        {true, 2000000000, {"L0", "L1", "", "", "", "", "L6", "L7"}},
        {false, 2, {"L0", "L1", "", "", "L2", "L3", "L6", "L7"}},
        {false, INT_MAX, {"L0", "L1", "", "", "", "", "L6", "L7"}},
        {true, 0, {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"}},
        {true, -5, {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"}},
    };
    for (const auto& c : cases) {
        Term term(8, 20);
        LPTE t = term.t;
        term.numberlines();
        term.at(7, 3);
        auto start = std::chrono::steady_clock::now();
        if (c.up)
            vscrollup(t, 2, 5, c.count);
        else
            vscrolldown(t, 2, 5, c.count);
        auto spent = std::chrono::steady_clock::now() - start;
        // The time limit checks that a huge count costs no more than the region's four lines.
        EXPECT_LT(spent, std::chrono::seconds(2)) << c.count;
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(row(t, i), c.rows[i]) << c.up << "/" << c.count << " line " << i;
        EXPECT_EQ(t->vdestline, 7) << "the cursor stays";
        EXPECT_EQ(t->vdestcol, 3);
    }
}

// Lines and columns from the host outside the screen are clamped before
// they reach the buffer.
TEST(TeEdit, WildPositionsAreClamped)
{
    // Values one past an edge, far out, and the int extremes, paired in every combination below.
    int wild[] = {-1, -100000, INT_MIN, 24, 80, 250, 100000, INT_MAX};
    Term term;
    LPTE t = term.t;
    for (int a : wild)
        for (int b : wild) {
            vclreol(t, a, b);
            vclrbol(t, a, b);
            vclreos(t, a, b);
            verasech(t, a, b, INT_MAX);
            vsline(t, a, b);
            viline(t, a);
            vdline(t, b);
            vscrollup(t, a, b, INT_MAX);
            vscrolldown(t, a, b, INT_MAX);
            ttflush(t);
            // After any mix of wild calls, the cursor must still be a valid cell.
            EXPECT_GE(t->vdestline, 0);
            EXPECT_LT(t->vdestline, t->vlines);
            EXPECT_GE(t->vdestcol, 0);
            EXPECT_LT(t->vdestcol, t->vcols);
        }
}

}  // namespace
