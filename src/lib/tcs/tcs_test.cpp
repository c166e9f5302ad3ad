// Code-page tables: built-in defaults, the data file reader and its faults,
// and the shipped data file.
#include "tcs.h"

#include "paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Fixture files

class TempDir {
public:
    // Builds a mkdtemp template under TMPDIR, or /tmp when TMPDIR is unset or empty; if mkdtemp
    // fails, path_ stays empty and the fixture files cannot be written.
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tcs_test.XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy rather
        // than the string's own buffer.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path_ = buf.data();
    }
    ~TempDir()
    {
        // The shell removal only runs when a directory was made, so it is never run on an empty
        // path.
        if (!path_.empty())
            std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    // Writes the bytes exactly as given by their size, embedded NULs included, replacing any
    // earlier file of that name. It returns the full absolute path even when the open failed; that
    // failure is reported as a non-fatal expectation.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::string p = path_ + "/" + name;
        FILE* f = std::fopen(p.c_str(), "wb");
        EXPECT_NE(f, nullptr) << p;
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return p;
    }

private:
    std::string path_;
};

// Owns one table returned by TCSLoadTbl and frees it with TCSFreeTbl. Copies are deleted so that
// two owners never free the same pointer. The accessors view the same memory as the kind's element
// type: in() for kinds 0, 2, 3 and 4; out() for kind 1, indexed by TCS minus 512; uni() for kind
// 8.
struct Table {
    explicit Table(void* p) : ptr(p) {}
    ~Table() { TCSFreeTbl(ptr); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    const TCS* in() const { return static_cast<const TCS*>(ptr); }
    const unsigned char* out() const { return static_cast<const unsigned char*>(ptr); }
    const unsigned short* uni() const { return static_cast<const unsigned short*>(ptr); }
    void* ptr;
};

// clearTable fills kind 0 tables with 0xFF bytes, so every byte the file does not give reads as
// 0xFFFF when viewed unsigned.
const unsigned short kCleared = 0xFFFF;

// TCS holds negative values (CPtoTCS below starts from -7), so a cleared entry is compared as its
// low 16 bits rather than as a signed value.
unsigned short u16(TCS t)
{
    return static_cast<unsigned short>(t);
}

// ---------------------------------------------------------------------------
// Code ranges

TEST(TcsRanges, BoundariesOfEveryClass)
{
    struct Row {
        int code;
        bool ck, hw, tk, vk, tcs, ascii;
    };
    // Each class is pinned at its first and last code and at the code just outside it. For
    // example, 31 is the last CK and 32 the first HW, 487 to 511 belong to no class, TCS is 512 to
    // 1119, and its ASCII part is 544 to 637. Negative codes are in no class.
    const Row rows[] = {
        {0, 0, 0, 0, 0, 0, 0},       {1, 1, 0, 0, 0, 0, 0},      {31, 1, 0, 0, 0, 0, 0},
        {32, 0, 1, 0, 0, 0, 0},      {255, 0, 1, 0, 0, 0, 0},    {256, 0, 0, 1, 0, 0, 0},
        {454, 0, 0, 1, 0, 0, 0},     {455, 0, 0, 0, 1, 0, 0},    {486, 0, 0, 0, 1, 0, 0},
        {487, 0, 0, 0, 0, 0, 0},     {511, 0, 0, 0, 0, 0, 0},    {512, 0, 0, 0, 0, 1, 0},
        {543, 0, 0, 0, 0, 1, 0},     {544, 0, 0, 0, 0, 1, 1},    {637, 0, 0, 0, 0, 1, 1},
        {638, 0, 0, 0, 0, 1, 0},     {1119, 0, 0, 0, 0, 1, 0},   {1120, 0, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0, 0},      {-32768, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(isCK(r.code), r.ck);
        EXPECT_EQ(isHW(r.code), r.hw);
        EXPECT_EQ(isTK(r.code), r.tk);
        EXPECT_EQ(isVK(r.code), r.vk);
        EXPECT_EQ(isTCS(r.code), r.tcs);
        EXPECT_EQ(isTCSAscii(r.code), r.ascii);
        // The two combined tests are expected to be exact unions of the single classes.
        EXPECT_EQ(isCTK(r.code), r.ck || r.tk);
        EXPECT_EQ(isCTVK(r.code), r.ck || r.tk || r.vk);
    }
}

// ---------------------------------------------------------------------------
// Built-in defaults

TEST(TcsDefaults, HostCodePageIn)
{
    // Every byte b maps to 512 + b, except byte 21, which the built-in table maps to 757.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(EMCPTOTCS[b], b == 21 ? 757 : 512 + b) << b;
}

TEST(TcsDefaults, HostCodePageOut)
{
    // The table is indexed by TCS minus 512: the first 256 codes map back to the byte i, the rest
    // to 0, and index 21 (TCS 533) maps to 245.
    for (int i = 0; i < TCS_CHAR_COUNT; ++i) {
        int want = i < 256 ? i : 0;
        if (i == 533 - 512)
            want = 245;
        EXPECT_EQ(EMTCSTOCP[i], want) << "TCS " << i + 512;
    }
}

struct DecCheck {
    const TCS* table;
    const char* name;
    int index;
    int code;
};

TEST(TcsDefaults, DecTablesSpotChecks)
{
    // Each row is table, label, position and expected TCS. The VT100SG rows at 32, 65 and 94 pin
    // those positions at 0.
    const DecCheck rows[] = {
        {VT200DSG, "DSG", 48, 760},  {VT200DSG, "DSG", 64, 768},  {VT200DSG, "DSG", 80, 787},
        {VT200DSG, "DSG", 95, 544},  {VT200DSG, "DSG", 96, 645},  {VT200DSG, "DSG", 106, 729},
        {VT200DSG, "DSG", 112, 801}, {VT200DSG, "DSG", 113, 708}, {VT200DSG, "DSG", 120, 691},
        {VT200DSG, "DSG", 124, 822}, {VT200DSG, "DSG", 127, 544}, {VT200DSG, "DSG", 65, 577},
        {VT200DSG, "DSG", 32, 544},  {VT200DSG, "DSG", 94, 606},
        {VT100SG, "SG", 32, 0},      {VT100SG, "SG", 65, 0},      {VT100SG, "SG", 94, 0},
        {VT100SG, "SG", 95, 544},    {VT100SG, "SG", 96, 516},    {VT100SG, "SG", 97, 689},
        {VT100SG, "SG", 112, 818},   {VT100SG, "SG", 113, 708},   {VT100SG, "SG", 124, 759},
        {VT100SG, "SG", 126, 761},   {VT100SG, "SG", 127, 544},
        {VT200DMN, "DMN", 32, 544},  {VT200DMN, "DMN", 33, 685},  {VT200DMN, "DMN", 39, 533},
        {VT200DMN, "DMN", 44, 544},  {VT200DMN, "DMN", 47, 544},  {VT200DMN, "DMN", 54, 532},
        {VT200DMN, "DMN", 56, 1098}, {VT200DMN, "DMN", 71, 640},  {VT200DMN, "DMN", 80, 544},
        {VT200DMN, "DMN", 95, 737},  {VT200DMN, "DMN", 112, 544}, {VT200DMN, "DMN", 120, 834},
        {VT200DMN, "DMN", 124, 641}, {VT200DMN, "DMN", 126, 544}, {VT200DMN, "DMN", 127, 544},
    };
    for (const DecCheck& r : rows)
        EXPECT_EQ(r.table[r.index], r.code) << r.name << " " << r.index;
}

TEST(TcsDefaults, DecTablesControlAndUpperHalfAreZero)
{
    // Only positions 32 to 127 carry characters in the three DEC sets; control and upper-half
    // positions stay 0.
    for (const TCS* t : {VT200DSG, VT200DMN, VT100SG}) {
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(t[i], 0) << i;
        for (int i = 128; i < 256; ++i)
            EXPECT_EQ(t[i], 0) << i;
    }
}

// Positions a DEC set does not redefine show their ASCII character.
TEST(TcsDefaults, DecTablesUnlistedShowAscii)
{
    // DSG redefines positions 48, 64, 80 and all of 95 to 127; every other position from 32 to 127
    // is expected to be 512 + i.
    std::set<int> dsgListed = {48, 64, 80};
    for (int i = 95; i < 128; ++i)
        dsgListed.insert(i);
    for (int i = 32; i < 128; ++i) {
        if (!dsgListed.count(i)) {
            EXPECT_EQ(VT200DSG[i], 512 + i) << i;
        }
    }
}

TEST(TcsDefaults, LoadWithoutFileGivesBuiltins)
{
    struct Row {
        int kind;
        const void* builtin;
        size_t size;
    };
    const Row rows[] = {
        {0, EMCPTOTCS, sizeof EMCPTOTCS}, {1, EMTCSTOCP, sizeof EMTCSTOCP},
        {2, VT200DSG, sizeof VT200DSG},   {3, VT200DMN, sizeof VT200DMN},
        {4, VT100SG, sizeof VT100SG},
    };
    // TCSDataPath refuses both a null and an empty name, so no file is opened and each kind from 0
    // to 4 must come back as an exact copy of its built-in table; the scheme "1250" is never
    // looked up.
    for (const char* file : {(const char*)nullptr, ""}) {
        for (const Row& r : rows) {
            Table t(TCSLoadTbl(r.kind, file, "1250"));
            ASSERT_NE(t.ptr, nullptr) << r.kind;
            EXPECT_EQ(std::memcmp(t.ptr, r.builtin, r.size), 0) << r.kind;
        }
        // Kind 8 has no built-in table, so without a file every Unicode entry is 0.
        Table u(TCSLoadTbl(8, file, "Unicode2TCS"));
        ASSERT_NE(u.ptr, nullptr);
        for (int i = 0; i < TCS_UNICODE_SIZE; ++i)
            ASSERT_EQ(u.uni()[i], 0) << i;
    }
}

TEST(TcsDefaults, UnknownKindsGiveNoTable)
{
    // tcsfread accepts only kinds 0 to 4 and 8; these kinds fall outside both ranges.
    for (int kind : {-1, 5, 6, 7, 9, 100})
        EXPECT_EQ(TCSLoadTbl(kind, "", "1250"), nullptr) << kind;
}

// ---------------------------------------------------------------------------
// Lookups

TEST(TcsLookup, TCStoCP)
{
    // The table is indexed by TCS minus 512. Codes 512 to 1119 give 1 and the table byte: 512
    // reads table[0] = 7, 1119 reads table[607] = 9, and the unset 600 reads 0. Codes 32 to 255
    // give 2 and pass through. Everything else gives 0 and its low byte, so 300 gives 44. Without
    // a table, even TCS 577 gives 0 and byte 65.
    unsigned char table[TCS_CHAR_COUNT] = {};
    table[0] = 7;
    table[607] = 9;
    struct Row {
        int code;
        bool withTable;
        int result;
        int out;
    };
    const Row rows[] = {
        {512, true, 1, 7},     {1119, true, 1, 9},   {600, true, 1, 0},
        {65, true, 2, 65},     {255, true, 2, 255},  {13, true, 0, 13},
        {300, true, 0, 300 & 0xFF}, {1120, true, 0, 1120 & 0xFF},
        {577, false, 0, 577 & 0xFF}, {65, false, 2, 65},
    };
    for (const Row& r : rows) {
        // Preset to 0xAA so that a call that leaves out untouched cannot pass.
        unsigned char out = 0xAA;
        EXPECT_EQ(TCStoCP(r.code, &out, r.withTable ? table : nullptr), r.result) << r.code;
        EXPECT_EQ(out, r.out) << r.code;
    }
}

TEST(TcsLookup, CPtoTCS)
{
    // With a table, printable bytes 32 to 255 give 1 and table[b], so 255 gives 1255; control
    // bytes give 0 and the byte itself, as does any byte without a table.
    TCS table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<TCS>(1000 + i);
    struct Row {
        int byte;
        bool withTable;
        int result;
        int out;
    };
    const Row rows[] = {
        {32, true, 1, 1032}, {255, true, 1, 1255}, {31, true, 0, 31},
        {0, true, 0, 0},     {65, false, 0, 65},
    };
    for (const Row& r : rows) {
        // A sentinel outside every expected result, so every row proves out was written.
        TCS out = -7;
        EXPECT_EQ(CPtoTCS(r.byte, &out, r.withTable ? table : nullptr), r.result) << r.byte;
        EXPECT_EQ(out, r.out) << r.byte;
    }
}

// The inverse is indexed by TCS minus 512 and holds the Unicode value that maps to that code.
// u2t[65] and u2t[0x100] both map to 577, and index 65 is expected to hold 0x100. Only values
// below 0x4000 count, and codes outside 512 to 1279 are dropped, so 511, 1280 and -1 leave no
// mark.
TEST(TcsLookup, UnicodeInverseLaterValueWinsAndRangesHold)
{
    std::vector<TCS> u2t(TCS_UNICODE_SIZE, 0);
    u2t[65] = 577;
    u2t[0x100] = 577;   // later u wins
    u2t[0x4000] = 600;  // not below 0x4000
    u2t[70] = 1279;     // last inverse entry
    u2t[71] = 1280;     // beyond it
    u2t[72] = 511;
    u2t[73] = -1;
    u2t[0x3FFF] = 512;
    unsigned short inv[TCS_UNICODE_INVERSE_SIZE];
    // Filled with 0xAB bytes so that the expected zeros prove every entry was written.
    std::memset(inv, 0xAB, sizeof inv);
    TCSBuildUnicodeInverse(u2t.data(), inv);
    // Index 767 is TCS 1279, set from u = 70; index 0 is TCS 512, set from 0x3FFF.
    for (int t = 0; t < TCS_UNICODE_INVERSE_SIZE; ++t) {
        int want = 0;
        if (t == 577 - 512)
            want = 0x100;
        else if (t == 767)
            want = 70;
        else if (t == 0)
            want = 0x3FFF;
        EXPECT_EQ(inv[t], want) << t;
    }
}

// ---------------------------------------------------------------------------
// Data file paths and sections

TEST(TcsFile, DataPathRules)
{
    struct Row {
        const char* in;
        const char* out;  // null: refused
    };
    // Relative names are refused even when they have an extension. ".dat" is added only when the
    // last path component has a dot after its first character: "/a.b/codepage" looks only past the
    // last slash, and "/a/.codepage" counts as having no extension.
    const Row rows[] = {
        {"", nullptr},
        {"codepage", nullptr},
        {"codepage.dat", nullptr},
        {"./codepage.dat", nullptr},
        {"/a/codepage", "/a/codepage.dat"},
        {"/a/codepage.dat", "/a/codepage.dat"},
        {"/a/codepage.txt", "/a/codepage.txt"},
        {"/a.b/codepage", "/a.b/codepage.dat"},
        {"/a/.codepage", "/a/.codepage.dat"},
    };
    for (const Row& r : rows) {
        char out[64];
        int rc = TCSDataPath(r.in, out, sizeof out);
        if (!r.out) {
            EXPECT_EQ(rc, -1) << r.in;
        } else {
            ASSERT_EQ(rc, 0) << r.in;
            EXPECT_STREQ(out, r.out);
        }
    }
    char small[8];
    // "/abc" plus ".dat" plus its NUL needs 9 bytes, one more than the buffer.
    EXPECT_EQ(TCSDataPath("/abc", small, sizeof small), -1);  // "/abc.dat" needs 9
    EXPECT_EQ(TCSDataPath(nullptr, small, sizeof small), -1);
}

// Each test gets a fresh temporary directory; file() returns an absolute path, which TCSDataPath
// requires.
class TcsFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string file(const std::string& body, const std::string& name = "cp.dat")
    {
        return dir.write(name, body);
    }
};

TEST_F(TcsFileTest, KindOneSchemeGetsCpoSection)
{
    // With kind 1 and scheme "1250", the [1250.cpo] section is read. Key 600 lands at index 600 -
    // 512 = 88; every index not given stays at the 255 fill.
    std::string f = file("[1250.cpi]\n65=700\n[1250.cpo]\n600=66\n");
    Table out(TCSLoadTbl(1, f.c_str(), "1250"));
    EXPECT_EQ(out.out()[600 - 512], 66);
    EXPECT_EQ(out.out()[0], 255);  // not given: no code
    Table in(TCSLoadTbl(0, f.c_str(), "1250"));
    EXPECT_EQ(in.in()[65], 700);
    EXPECT_EQ(u16(in.in()[66]), kCleared);
}

TEST_F(TcsFileTest, SchemeWithExtensionIsUsedAsItIs)
{
    // Key 513 is stored at index 1.
    std::string f = file("[STD TERM TCS1.cpo]\n513=7\n");
    Table t(TCSLoadTbl(1, f.c_str(), "STD TERM TCS1.cpo"));
    EXPECT_EQ(t.out()[1], 7);
    EXPECT_EQ(t.out()[2], 255);
}

TEST_F(TcsFileTest, SingleEntryClearsTheRest)
{
    // The hexadecimal key 0x80 is byte 128; every other byte keeps the 0xFF fill.
    std::string f = file("[x.cpi]\n0x80=640\n");
    Table t(TCSLoadTbl(0, f.c_str(), "x"));
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(u16(t.in()[b]), b == 128 ? 640 : kCleared) << b;
}

TEST_F(TcsFileTest, DecKindsReadCpiLikeKindZero)
{
    std::string f = file("[dec.cpi]\n0x61=810\n");
    // Kinds 2 to 4 take the default branch of limitsOf and clearTable, so they read like kind 0.
    for (int kind : {2, 3, 4}) {
        Table t(TCSLoadTbl(kind, f.c_str(), "dec"));
        EXPECT_EQ(t.in()[0x61], 810) << kind;
        EXPECT_EQ(u16(t.in()[0x62]), kCleared) << kind;
    }
}

TEST_F(TcsFileTest, MissingFileSectionOrEntriesFallBack)
{
    // "empty" has only comment and blank lines. The "junk" line in "noeq" has no '=', so it is
    // ignored without counting as an entry. Either way tcsfread reports no entries and the
    // built-in DSG table is returned.
    std::string f = file("[empty.cpi]\n; only a comment\n\n   \n[noeq.cpi]\njunk\n");
    struct Row {
        std::string file;
        const char* scheme;
    };
    const Row rows[] = {
        {dir.path() + "/missing.dat", "x"},
        {f, "absent"},
        {f, "empty"},
        {f, "noeq"},
    };
    for (const Row& r : rows) {
        Table t(TCSLoadTbl(2, r.file.c_str(), r.scheme));
        EXPECT_EQ(std::memcmp(t.ptr, VT200DSG, sizeof VT200DSG), 0) << r.scheme;
    }
}

TEST_F(TcsFileTest, CploadAndReaderResults)
{
    std::string f = file("[a.cpi]\n65=600\n[e.cpi]\n;x\n");
    std::string missing = dir.path() + "/none.dat";
    TCS in[256];
    // cpload gives 0 when the section has entries, and 3 when the section is empty, absent, or in
    // a file that cannot be opened. tcsfread gives 0, 1 for a section with no entries, and 4 for a
    // kind outside 0 to 4 and 8.
    EXPECT_EQ(cpload(0, f.c_str(), "a.cpi", in), 0);
    EXPECT_EQ(cpload(0, f.c_str(), "e.cpi", in), 3);
    EXPECT_EQ(cpload(0, f.c_str(), "z.cpi", in), 3);
    EXPECT_EQ(cpload(0, missing.c_str(), "a.cpi", in), 3);
    EXPECT_EQ(cpload(2, f.c_str(), "a.cpi", in), 4);
    EXPECT_EQ(tcsfread(0, f.c_str(), "a.cpi", in), 0);
    EXPECT_EQ(tcsfread(0, f.c_str(), "e.cpi", in), 1);
    EXPECT_EQ(tcsfread(0, missing.c_str(), "a.cpi", in), 1384);
    EXPECT_EQ(tcsfread(5, f.c_str(), "a.cpi", in), 4);
}

TEST_F(TcsFileTest, DatExtensionAppendedOnlyWithoutOne)
{
    // The extensionless path must resolve to codes.dat (700), while codes.txt is read as named
    // (701).
    file("[x.cpi]\n65=700\n", "codes.dat");
    file("[x.cpi]\n65=701\n", "codes.txt");
    std::string noext = dir.path() + "/codes";
    std::string txt = dir.path() + "/codes.txt";
    Table a(TCSLoadTbl(0, noext.c_str(), "x"));
    Table b(TCSLoadTbl(0, txt.c_str(), "x"));
    EXPECT_EQ(a.in()[65], 700);
    EXPECT_EQ(b.in()[65], 701);
}

TEST_F(TcsFileTest, RelativePathIsNeverRead)
{
    file("[x.cpi]\n65=700\n", "rel.dat");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The working directory is the fixture directory, so each relative name would find rel.dat if
    // relative paths were read.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    Table a(TCSLoadTbl(0, "rel.dat", "x"));
    Table b(TCSLoadTbl(0, "./rel", "x"));
    LPTCS* map = TCSKeyLoad("rel.dat", "x");
    char buf[64];
    int names = TCSSectionNames("rel.dat", buf, sizeof buf);
    // The old directory is restored before the expectations, so a failed check cannot leave later
    // tests in the wrong directory.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(a.in()[65], EMCPTOTCS[65]);
    EXPECT_EQ(b.in()[65], EMCPTOTCS[65]);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(names, -1);
}

TEST_F(TcsFileTest, DirectoryAsFileIsMissing)
{
    std::string d = dir.path() + "/dir.dat";
    // openData accepts only regular files, so a directory named like the data file reads as a
    // missing file, including when it is reached through the added ".dat".
    ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    std::string noext = dir.path() + "/dir";
    Table a(TCSLoadTbl(0, d.c_str(), "x"));
    Table b(TCSLoadTbl(1, noext.c_str(), "x"));
    EXPECT_EQ(std::memcmp(a.ptr, EMCPTOTCS, sizeof EMCPTOTCS), 0);
    EXPECT_EQ(std::memcmp(b.ptr, EMTCSTOCP, sizeof EMTCSTOCP), 0);
    EXPECT_EQ(TCSKeyLoad(d.c_str(), "x"), nullptr);
    char names[64];
    EXPECT_EQ(TCSSectionNames(d.c_str(), names, sizeof names), -1);
}

// Each fixture is one section "t.cpi" (kind 0) with faults around good
// entries; `want` lists byte -> TCS for the bytes checked.
struct FaultCase {
    const char* name;
    std::string body;
    std::vector<std::pair<int, unsigned short>> want;
};

// Each case is one kind 0 section "t.cpi" with faults around good entries; `want` lists byte to
// TCS for the bytes checked.
std::vector<FaultCase> faultCases()
{
    // The tails start right after the 255 characters that are kept.
    std::string longComment = "; " + std::string(253, 'x') + "68=602\n";
    // "67=" plus 252 spaces fills the 255 kept characters, so the trimmed value is empty and fails
    // parseNumber, and the dropped tail "69=603" never becomes an entry.
    std::string longValue = "67=" + std::string(252, ' ') + "69=603\n";
    // Cut at 255 characters, the header loses its ']', so headerName returns null. The line still
    // ends the section.
    std::string longHeader = "[" + std::string(300, 'h') + "]\n";
    return {
        {"overlong comment tail is not an entry", "[t.cpi]\n" + longComment + "65=600\n",
         {{65, 600}, {68, kCleared}}},
        {"overlong value is cut, not spilled", "[t.cpi]\n" + longValue + "65=600\n",
         {{65, 600}, {67, kCleared}, {69, kCleared}}},
        {"overlong header ends the section", "[t.cpi]\n65=600\n" + longHeader + "66=601\n",
         {{65, 600}, {66, kCleared}}},
        {"header without ] ends the section", "[t.cpi]\n65=600\n[broken\n66=601\n",
         {{65, 600}, {66, kCleared}}},
        {"last line without newline", "[t.cpi]\n65=600\n66=601", {{65, 600}, {66, 601}}},
        {"CR LF lines", "[t.cpi]\r\n65=600\r\n66 = 0x259 \r\n\r\n", {{65, 600}, {66, 601}}},
        {"NUL byte drops its line", std::string("[t.cpi]\n65=6") + '\0' + "00\n66=601\n",
         {{65, kCleared}, {66, 601}}},
        {"value out of 16 bits", "[t.cpi]\n65=99999\n66=0x10000\n67=65534\n",
         {{65, kCleared}, {66, kCleared}, {67, 65534}}},
        {"negative and garbage values", "[t.cpi]\n65=-5\n66=6o1\n67=\n68=0x\n69=601\n",
         {{65, kCleared}, {66, kCleared}, {67, kCleared}, {68, kCleared}, {69, 601}}},
        {"keys out of range", "[t.cpi]\n256=600\n0x100=600\n99999999999999999999=600\n-1=600\n70=602\n",
         {{0, kCleared}, {255, kCleared}, {70, 602}}},
        {"hex letter first reads as 0", "[t.cpi]\nab=600\ng1=601\n", {{0, 600}}},
        {"blank and comment lines", "[t.cpi]\n\n  ; 65=1\n\t65 =\t600\t\n", {{65, 600}}},
        {"first of two sections wins", "[t.cpi]\n65=600\n[T.CPI]\n65=601\n66=602\n",
         {{65, 600}, {66, kCleared}}},
        {"name compared without case", "[ T.Cpi ]\n65=600\n", {{65, 600}}},
        {"section ends at next header", "[t.cpi]\n65=600\n[u.cpi]\n66=601\n",
         {{65, 600}, {66, kCleared}}},
    };
}

TEST_F(TcsFileTest, MalformedLinesAreSkippedNotSpilled)
{
    for (const FaultCase& c : faultCases()) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same cp.dat, so each read depends on the section index
        // noticing the new contents.
        std::string f = file(c.body);
        TCS table[256];
        // Each case keeps at least one good entry, so cpload reports success even with the faulty
        // lines.
        ASSERT_EQ(cpload(0, f.c_str(), "t.cpi", table), 0);
        for (auto [byte, code] : c.want)
            EXPECT_EQ(u16(table[byte]), code) << byte;
    }
}

TEST_F(TcsFileTest, KindOneAndEightRanges)
{
    // Kind 1 keys run from TCS 512 to 1119 (0x45F), with values up to 255. Kind 8 is decimal only,
    // with keys 0 to 65535 and values up to 0xFFFF.
    std::string f = file(
        "[r.cpo]\n511=1\n512=2\n0x45F=3\n1120=4\n600=256\n601=255\n"
        "[r.uni]\n65=600\n0x42=601\n65535=65535\n65536=1\n66=65536\n67=-1\n");
    unsigned char out[TCS_CHAR_COUNT];
    ASSERT_EQ(cpload(1, f.c_str(), "r.cpo", out), 0);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1119 - 512], 3);
    // A value of 256 is refused, so index 88 keeps the 255 fill; an explicit 255 at 601 reads the
    // same.
    EXPECT_EQ(out[600 - 512], 255);  // 256 does not fit a byte
    EXPECT_EQ(out[601 - 512], 255);
    // Preset to 0xEEEE so that the zeros show clearTable ran before the entries.
    std::vector<unsigned short> uni(TCS_UNICODE_SIZE, 0xEEEE);
    ASSERT_EQ(cpload(8, f.c_str(), "r.uni", uni.data()), 0);
    EXPECT_EQ(uni[65], 600);
    // "0x42" is not a decimal number, so that entry is refused rather than read as 0.
    EXPECT_EQ(uni[0x42], 0);    // decimal only
    EXPECT_EQ(uni[0], 0);
    EXPECT_EQ(uni[65535], 65535);
    EXPECT_EQ(uni[66], 0);
    EXPECT_EQ(uni[67], 0);
}

TEST_F(TcsFileTest, OversizedSectionIsCutAtTheBuffer)
{
    std::string body = "[big.uni]\n";
    // Each line is the key, then "=00007"; leading zeros still parse as decimal 7.
    for (int k = 0; k < TCS_UNICODE_SIZE; ++k)
        body += std::to_string(k) + "=00007\n";
    // Guarantees the section exceeds TCS_SECTION_MAX, so the cut in scanSection is actually
    // reached.
    ASSERT_GT(body.size(), static_cast<size_t>(TCS_SECTION_MAX));
    std::string f = file(body);
    Table t(TCSLoadTbl(8, f.c_str(), "big"));
    EXPECT_EQ(t.uni()[0], 7);
    EXPECT_EQ(t.uni()[40000], 7);  // about 44800 entries fit
    EXPECT_EQ(t.uni()[50000], 0);
    EXPECT_EQ(t.uni()[65535], 0);
}

TEST_F(TcsFileTest, ReadSectionIsBoundedByItsBuffer)
{
    std::string f = file("[s]\naaaa\nbbbb\ncccc\n");
    char buf[12];
    std::memset(buf, 'Z', sizeof buf);
    // A budget of 11 bytes: "aaaa" uses 5 and "bbbb" brings it to 10. "cccc" would need 10 + 4 + 2
    // = 16, so reading stops, buf[10] gets the final NUL, and buf[11] is untouched.
    long n = TCSReadSection(f.c_str(), "s", buf, 11);
    EXPECT_EQ(n, 10);
    EXPECT_STREQ(buf, "aaaa");
    EXPECT_STREQ(buf + 5, "bbbb");
    EXPECT_EQ(buf[10], '\0');
    EXPECT_EQ(buf[11], 'Z');
    std::memset(buf, 'Z', sizeof buf);
    // With a budget of 10, "bbbb" needs 5 + 4 + 2 = 11, so only 5 bytes are used.
    EXPECT_EQ(TCSReadSection(f.c_str(), "s", buf, 10), 5);  // "bbbb" would leave no final NUL
    EXPECT_STREQ(buf, "aaaa");
    EXPECT_EQ(buf[5], '\0');
    EXPECT_EQ(buf[6], 'Z');
    // A buffer below 2 bytes cannot hold an entry and the final NUL, so the call is refused.
    EXPECT_EQ(TCSReadSection(f.c_str(), "s", buf, 1), -1);
}

// Reads go straight to where the file's sections start; a file rewritten
// under the same name, even one whose size and time stay the same, is
// read as it is now.
TEST_F(TcsFileTest, RereadFileIsReadAsItIsNow)
{
    std::string f = file("[a]\nx1\n[b]\ny2\n[a]\nz3\n");
    char buf[32];
    ASSERT_EQ(TCSReadSection(f.c_str(), "b", buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "y2");
    // Names compare without case, and the first [a] wins over the later one.
    ASSERT_EQ(TCSReadSection(f.c_str(), "A", buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "x1");  // the first section of a name
    struct stat before;
    ASSERT_EQ(stat(f.c_str(), &before), 0);
    // Same size, sections moved; the time of change put back.
    file("[b]\ny7\n[a]\nx6\n[c]\nz3\n");
    // Putting the old access and change times back leaves sameFile no timestamp difference to
    // notice.
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    ASSERT_EQ(TCSReadSection(f.c_str(), "a", buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "x6");
    ASSERT_EQ(TCSReadSection(f.c_str(), "b", buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "y7");
    ASSERT_EQ(TCSReadSection(f.c_str(), "c", buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "z3");
    // A longer file with the section gone.
    file("[b]\ny7\n[c]\nz3\n; longer now\n");
    // The size differs, so the index is rebuilt; it has no [a], and the read gives 0 bytes.
    EXPECT_EQ(TCSReadSection(f.c_str(), "a", buf, sizeof buf), 0);
}

TEST_F(TcsFileTest, SectionNamesInFileOrderOnce)
{
    // "[broken" has no ']', "[]" is empty, "[a.CPO]" repeats "A.cpo" without regard to case, and
    // "[ c ]" is trimmed to "c", so three names remain.
    std::string f = file("; head\n[b.cpi]\n1=2\n[A.cpo]\n[broken\n[]\n[a.CPO]\n[ c ]\n");
    char buf[64];
    ASSERT_EQ(TCSSectionNames(f.c_str(), buf, sizeof buf), 3);
    std::vector<std::string> names;
    for (const char* p = buf; *p; p += std::strlen(p) + 1)
        names.push_back(p);
    EXPECT_EQ(names, (std::vector<std::string>{"b.cpi", "A.cpo", "c"}));
    // "b.cpi" needs 0 + 5 + 2 = 7 bytes. "A.cpo" then needs 6 + 5 + 2 = 13, which is more than 10,
    // so listing stops with small[6] as the list's final NUL.
    char small[10];  // "b.cpi\0" fits, "A.cpo\0" does not
    EXPECT_EQ(TCSSectionNames(f.c_str(), small, sizeof small), 1);
    EXPECT_STREQ(small, "b.cpi");
    EXPECT_EQ(small[6], '\0');
    std::string missing = dir.path() + "/none";
    EXPECT_EQ(TCSSectionNames(missing.c_str(), buf, sizeof buf), -1);
}

// ---------------------------------------------------------------------------
// The shipped data file

class TcsDataFile : public ::testing::Test {
protected:
    // Skips rather than fails when there is no source tree or the data file is absent.
    void SetUp() override
    {
        std::string root = kestrel_dev_root();
        if (root.empty())
            GTEST_SKIP() << "no source tree: RDROOT unset and not run from a build tree";
        path = root + "/src/lib/tcs/codepage.dat";
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            GTEST_SKIP() << path << " not present";
    }
    std::string path;
};

TEST_F(TcsDataFile, EverySectionTheProgramUsesLoads)
{
    struct Row {
        int kind;
        const char* section;
    };
    const Row rows[] = {
        {0, "STD 437 MS-DOS Latin US.cpi"},
        {1, "STD 437 MS-DOS Latin US.cpo"},
        {0, "VT200 Special Graphics Mapping.cpi"},
        {0, "VT200 Multinational Mapping.cpi"},
        {0, "VT100 Special Graphics Mapping.cpi"},
        {1, "STD TERM TCS1.cpo"},
        {1, "STD TERM TCS2.cpo"},
        {1, "STD TERM TCS3.cpo"},
        {1, "Unicode Font.cpo"},
        {0, "1250.cpi"},
        {1, "1250.cpo"},
        {0, "1251.cpi"},
        {1, "1251.cpo"},
        {8, "Unicode2TCS.uni"},
        {8, "Unicode To GB2312.uni"},
        {8, "GB2312 To Unicode.uni"},
        {8, "Unicode To Big5.uni"},
        {8, "Big5 To Unicode.uni"},
        {8, "Unicode to SJIS.uni"},
        {8, "SJIS To Unicode.uni"},
    };
    // Sized for the largest kind, 65536 unsigned shorts, so one buffer serves every row.
    std::vector<unsigned short> table(TCS_UNICODE_SIZE);
    for (const Row& r : rows)
        EXPECT_EQ(cpload(r.kind, path.c_str(), r.section, table.data()), 0) << r.section;
}

TEST_F(TcsDataFile, UnicodeInverseCoversEveryCharacterOnce)
{
    Table u2t(TCSLoadTbl(8, path.c_str(), "Unicode2TCS"));
    unsigned short inv[TCS_UNICODE_INVERSE_SIZE];
    // uni() views the table as unsigned short, while the inverse builder takes TCS.
    TCSBuildUnicodeInverse(reinterpret_cast<const TCS*>(u2t.uni()), inv);
    std::set<int> seen;
    // For every TCS from 512 to 1119: a nonzero Unicode value below 0x4000, used by no other code,
    // that maps back to the same code.
    for (int t = 0; t < TCS_CHAR_COUNT; ++t) {
        SCOPED_TRACE(t + 512);
        EXPECT_NE(inv[t], 0);
        EXPECT_LT(inv[t], 0x4000);
        EXPECT_TRUE(seen.insert(inv[t]).second) << "U+" << std::hex << inv[t];
        EXPECT_EQ(u2t.uni()[inv[t]], t + 512);
    }
    // The shipped file must reproduce the built-in inverse byte for byte.
    EXPECT_EQ(std::memcmp(inv, TCSBuiltinUnicode, sizeof TCSBuiltinUnicode), 0);
}

TEST_F(TcsDataFile, StdCodePagesRoundTripPrintableBytes)
{
    std::vector<char> names(65536);
    ASSERT_GT(TCSSectionNames(path.c_str(), names.data(), static_cast<long>(names.size())), 0);
    int pages = 0;
    for (const char* p = names.data(); *p; p += std::strlen(p) + 1) {
        std::string name = p;
        // Picks only "STD ... .cpi" sections; the matching ".cpo" is named from the same scheme.
        if (name.rfind("STD ", 0) != 0 || name.size() < 5 || name.substr(name.size() - 4) != ".cpi")
            continue;
        std::string scheme = name.substr(0, name.size() - 4);
        SCOPED_TRACE(scheme);
        ++pages;
        TCS in[256];
        unsigned char out[TCS_CHAR_COUNT];
        ASSERT_EQ(cpload(0, path.c_str(), name.c_str(), in), 0);
        ASSERT_EQ(cpload(1, path.c_str(), (scheme + ".cpo").c_str(), out), 0);
        // Byte 127 is skipped. Bytes below 127 must map into TCS. A byte that reads as
        // TCS_QUESTION is skipped unless it is '?' itself, since the out table holds one byte per
        // code.
        for (int b = 32; b < 256; ++b) {
            if (b == 127)
                continue;
            if (b < 127) {
                ASSERT_TRUE(isTCS(in[b])) << b;
            }
            // Bytes the code page leaves undefined read as "?".
            if (isTCS(in[b]) && (in[b] != TCS_QUESTION || b == '?')) {
                EXPECT_EQ(out[in[b] - 512], b) << "byte " << b << " TCS " << in[b];
            }
        }
    }
    // At least two pages must be checked, so an empty name list cannot pass.
    EXPECT_GE(pages, 2);
}

TEST_F(TcsDataFile, TerminalFontTablesMatchTheFile)
{
    struct Row {
        const char* section;
        const unsigned char* builtin;
    };
    const Row rows[] = {
        {"STD TERM TCS1.cpo", TCStoTERMTCS1},
        {"STD TERM TCS2.cpo", TCStoTERMTCS2},
        {"STD TERM TCS3.cpo", TCStoTERMTCS3},
    };
    for (const Row& r : rows) {
        unsigned char file[TCS_CHAR_COUNT];
        ASSERT_EQ(cpload(1, path.c_str(), r.section, file), 0) << r.section;
        int given = 0;
        for (int i = 0; i < TCS_CHAR_COUNT; ++i) {
            // 255 is the fill for codes the section does not give, so only given codes are
            // compared.
            if (file[i] == 255)
                continue;
            ++given;
            EXPECT_EQ(r.builtin[i], file[i]) << r.section << " TCS " << i + 512;
        }
        // More than 100 given codes show the section really loaded.
        EXPECT_GT(given, 100) << r.section;
    }
}

}  // namespace
