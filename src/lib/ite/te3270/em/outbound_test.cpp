// The presentation space and the outbound data stream: addresses, the
// display code, field search, commands, orders and structured fields.
#include <gtest/gtest.h>

#include "cp3270.h"
#include "te3270_testutil.h"

// ---- Addresses -------------------------------------------------------------------

TEST(Address, Codec)
{
    // Each case pairs two address bytes with the position they decode to. With bit 0x40 set, the
    // low six bits of each byte combine as first * 64 + second, so 0xC1,0x40 gives 1 * 64 + 0 = 64
    // and 0x5D,0x7F gives 29 * 64 + 63 = 1919. With that bit clear, the pair is read whole:
    // 0x0D,0xEB gives 0x0DEB = 3563.
    struct Case {
        unsigned char b1, b2;
        int address;
    };
    const Case cases[] = {
        {0x40, 0x40, 0},     {0x40, 0xC1, 1},   {0xC1, 0x40, 64},   {0x5D, 0x7F, 1919},
        {0x7F, 0x7F, 4095},  {0x00, 0x50, 80},  {0x0D, 0xEB, 3563}, {0x3F, 0xFF, 16383},
        {0x40, 0x4A, 10},    {0xC1, 0xD5, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(DecodeBA(c.b1, c.b2), c.address);
        if (c.b1 & 0x40) {  // 12-bit addresses come back in the same form
            unsigned char out[2];
            EncodeBA(c.address, out);
            EXPECT_EQ(out[0], c.b1);
            EXPECT_EQ(out[1], c.b2);
        }
    }
    // Encoding then decoding must return each of the 4096 positions, so every 12-bit address
    // survives the pair of calls. ASSERT stops at the first position that does not.
    for (int a = 0; a < 4096; ++a) {
        unsigned char out[2];
        EncodeBA(a, out);
        ASSERT_EQ(DecodeBA(out[0], out[1]), a);
    }
}

// ---- Display code ------------------------------------------------------------------

TEST(DisplayCode, FixedPointsAndEveryGraphicRoundTrips)
{
    // These fixed points come before the sweep. Digits and letters each land on a consecutive run
    // of display codes, e.g. 0xF0 to 0x20 and 0xF9 to 0x29.
    EXPECT_EQ(EbcdicToDisplay(0x40), DC_SPACE);
    EXPECT_EQ(EbcdicToDisplay(0xF0), 0x20);
    EXPECT_EQ(EbcdicToDisplay(0xF9), 0x29);
    EXPECT_EQ(EbcdicToDisplay(0x81), 0x80);  // a
    EXPECT_EQ(EbcdicToDisplay(0xA9), 0x99);  // z
    EXPECT_EQ(EbcdicToDisplay(0xC1), 0xA0);  // A
    EXPECT_EQ(EbcdicToDisplay(0xE9), 0xB9);  // Z
    EXPECT_EQ(EbcdicToDisplay(0x1C), DC_DUP);
    EXPECT_EQ(EbcdicToDisplay(0x1E), DC_FM);
    // Control values below 0x40 other than DUP and FM have no display form, and neither does 0xFF.
    for (unsigned e : {0x00u, 0x05u, 0x3Fu, 0xFFu})
        EXPECT_EQ(EbcdicToDisplay(e), DC_NULL) << e;
    // used[] catches two EBCDIC values landing on one display code. Together with the reverse
    // lookup, this makes the map one-to-one over 0x40..0xFE.
    bool used[256] = {};
    for (unsigned e = 0x40; e <= 0xFE; ++e) {
        unsigned char d = EbcdicToDisplay(e);
        EXPECT_NE(d, DC_NULL) << e;
        EXPECT_LT(d, 0xC0) << e;  // never mistaken for an attribute
        EXPECT_FALSE(used[d]) << "display code shared: " << e;
        used[d] = true;
        EXPECT_EQ(DisplayToEbcdic(d), e);
    }
    // Bit 0x08 of the type is set for null and space and clear for a letter.
    EXPECT_EQ(DC_Type(DC_NULL) & 0x08, 0x08);
    EXPECT_EQ(DC_Type(DC_SPACE) & 0x08, 0x08);
    EXPECT_EQ(DC_Type(EbcdicToDisplay(0xC1)) & 0x08, 0);
}

TEST(DisplayCode, ScreenShowsTheHostCodePage)
{
    // Each case switches the code page, writes one EBCDIC byte at position 0 and reads back the
    // Unicode value the cell shows. The same byte 0x4A therefore gives different values under
    // "037" and "273".
    struct Case {
        const char* page;
        unsigned char ebcdic;
        uint32_t shown;
    };
    const Case cases[] = {
        {"037", 0x4A, 0xA2}, {"037", 0x5B, '$'},   {"037", 0xCA, 0xAD}, {"037", 0x7C, '@'},
        {"1140", 0x9F, 0x20AC}, {"273", 0x4A, 0xC4}, {"285", 0x5B, 0xA3}, {"1047", 0xAD, '['},
        {"037", 0x41, ' '},  // no-break space shows blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.ebcdic));
        Term tm;
        TE3270SetCodePage(tm.t, Cp3270Find(c.page));
        tm.host(Rec({{0xF5, 0xC3}, {c.ebcdic}}));
        EXPECT_EQ(TE3270CellChar(tm.t, 0), c.shown);
    }
}

// ---- Field search ---------------------------------------------------------------------

TEST(FieldSearch, FormattedUnformattedAndSingleField)
{
    // A fresh screen holds no attributes, so every search answers 0.
    Term tm;
    EXPECT_FALSE(Formatted(tm.t));
    EXPECT_EQ(FieldInc(tm.t, 5), 0);
    EXPECT_EQ(FieldDec(tm.t, 5), 0);
    EXPECT_EQ(FieldAttributes(tm.t, 5), 0);

    // SF(0x20) at 100 is stored with 0xC0 added, which is why FieldAttributes returns 0xE0.
    tm.host(Rec({{0xF5, 0xC3}, SBA(100), SF(0x20)}));
    EXPECT_TRUE(Formatted(tm.t));
    EXPECT_EQ(FieldInc(tm.t, 100), 0);  // the only attribute is the one given
    EXPECT_EQ(FieldDec(tm.t, 100), 0);
    EXPECT_EQ(FieldInc(tm.t, 5), 100);
    EXPECT_EQ(FieldDec(tm.t, 5), 100);    // wraps backward
    EXPECT_EQ(FieldAttributes(tm.t, 5), 0xE0);

    // A Write (0xF1) keeps the attribute at 100 and adds ones at 0 and 1900, giving three in all:
    // 0, 100 and 1900.
    tm.host(Rec({{0xF1, 0xC3}, SBA(0), SF(0x00), SBA(1900), SF(0x20)}));
    EXPECT_EQ(FieldInc(tm.t, 0), 100);
    EXPECT_EQ(FieldInc(tm.t, 1900), 0);   // wraps to the attribute at 0
    EXPECT_EQ(FieldDec(tm.t, 100), 0);
    EXPECT_EQ(FieldDec(tm.t, 0), 1900);
    // FieldStart finds the attribute governing a position by looking backward: 50 falls in the
    // field at 0, and 1910 in the one at 1900.
    EXPECT_EQ(FieldStart(tm.t, 50), 0);
    EXPECT_EQ(FieldStart(tm.t, 1910), 1900);
}

TEST(FieldSearch, DupIsACharacterNotAnAttribute)
{
    // 0x1C and 0x1E in the data become the DUP and FM display codes. They are ordinary characters,
    // so the screen stays unformatted and the row shows them as '*' and ';' at columns 10 and 11.
    Term tm;
    tm.host(Rec({{0xF5, 0xC3}, SBA(10), {0x1C, 0x1E}}));
    EXPECT_EQ(tm.t->Host[10], DC_DUP);
    EXPECT_FALSE(IsFA(tm.t, 10));
    EXPECT_FALSE(Formatted(tm.t));
    EXPECT_EQ(tm.row(0), "          *;");
}

// ---- Commands ---------------------------------------------------------------------------

TEST(Commands, EraseWriteSizesAndClears)
{
    Term tm(4);  // model 5: 27 x 132
    // Command 0x7E sizes the screen to the alternate 27 x 132, so 3563, the last of 27 * 132 =
    // 3564 positions, is a valid address.
    tm.host(Rec({{0x7E, 0xC3}, SBA(3563), Ebc("Z")}));
    EXPECT_EQ(tm.t->NumberLines, 27);
    EXPECT_EQ(tm.t->NumberColumns, 132);
    EXPECT_EQ(tm.t->Host[3563], EbcdicToDisplay(0xE9));
    // Command 0xF5 returns to the default 24 x 80 and clears the buffer, so position 3563 reads 0
    // afterwards.
    tm.host(Rec({{0xF5, 0xC3}, Ebc("A")}));
    EXPECT_EQ(tm.t->NumberLines, 24);
    EXPECT_EQ(tm.t->NumberColumns, 80);
    EXPECT_EQ(tm.row(0), "A");
    EXPECT_EQ(tm.t->Host[3563], 0);
    // Both codes of each command work.
    tm.host(Rec({{0x0D, 0xC3}, Ebc("B")}));
    // 0x0D acts like 0x7E (3564 positions) and 0x05 like 0xF5 (1920 positions).
    EXPECT_EQ(tm.t->ScreenSize, 3564);
    tm.host(Rec({{0x05, 0xC3}, Ebc("C")}));
    EXPECT_EQ(tm.t->ScreenSize, 1920);
    EXPECT_EQ(tm.row(0), "C");
}

TEST(Commands, WriteStartsAtTheCursorWithNoCharacterAttribute)
{
    Term tm;
    // The first record leaves the cursor at 160 through IC and sets a foreground colour with SA.
    // The second Write has no SBA, so it starts at the cursor on row 2 (160 / 80), and the SA
    // setting does not carry into the new record.
    tm.host(Rec({{0xF5, 0xC3}, SBA(160), {ORDER_IC}, {ORDER_SA, XA_FOREGROUND, 0xF2}, Ebc("ONE")}));
    tm.host(Rec({{0xF1, 0xC3}, Ebc("TWO")}));
    EXPECT_EQ(tm.row(2), "TWO");
    EXPECT_EQ(tm.t->HostAttrs[160], 0u);
}

TEST(Commands, UnknownCommandDropsTheRecord)
{
    Term tm;
    tm.host(Rec({{0xF5, 0xC3}, Ebc("KEEP")}));
    // 0x42 is not a command, so nothing in its record is applied.
    tm.host(Rec({{0x42, 0xC3}, Ebc("LOST")}));
    EXPECT_EQ(tm.row(0), "KEEP");
    tm.host(Rec({{0xF1, 0xC3}, SBA(80), Ebc("NEXT")}));  // the stream goes on
    EXPECT_EQ(tm.row(1), "NEXT");
}

TEST(Commands, EraseAllUnprotected)
{
    Term tm;
    // Attributes sit at 0, 5, 10 and 13. The 0x20 fields are protected while 0x01 and 0x00 are
    // not, so DATA (6..9) and MORE (14..17) are the only unprotected text.
    tm.host(Rec({{0xF5, 0xC3}, SF(0x20), Ebc("PROT"), SF(0x01), Ebc("DATA"), SF(0x20), Ebc("P2"), SF(0x00),
                 Ebc("MORE")}));
    // A record made of 0x6F alone nulls the unprotected text. It moves the cursor to 6, the first
    // character of the first unprotected field, and clears the MDT bit that SF(0x01) set at 5.
    tm.host(Rec({{0x6F}}));
    EXPECT_EQ(tm.row(0), " PROT      P2");
    EXPECT_EQ(tm.cursor(), 6);
    EXPECT_EQ(tm.t->Host[5] & FA_MDT, 0);
}

TEST(Commands, WccResetMdtRestoreAndAlarm)
{
    Term tm;
    // SF(0x01) sets FA_MDT in the stored attribute. A WCC of 0x01 clears it, and a WCC of 0x04
    // rings the bell once.
    tm.host(Rec({{0xF5, 0xC3}, SF(0x01), Ebc("X")}));
    EXPECT_EQ(tm.t->Host[0] & FA_MDT, FA_MDT);
    tm.host(Rec({{0xF1, 0x01}}));
    EXPECT_EQ(tm.t->Host[0] & FA_MDT, 0);
    EXPECT_EQ(tm.bells, 0);
    tm.host(Rec({{0xF1, 0x04}}));
    EXPECT_EQ(tm.bells, 1);
    // A write without restore leaves the keyboard locked after an attention.
    tm.key(TK_PA1);
    EXPECT_TRUE(KeyboardLocked(tm.t));
    // WCC 0x40 leaves the keyboard locked while 0x42 unlocks it, so the restore comes from the
    // 0x02 bit.
    tm.host(Rec({{0xF1, 0x40}}));
    EXPECT_TRUE(KeyboardLocked(tm.t));
    tm.host(Rec({{0xF1, 0x42}}));
    EXPECT_FALSE(KeyboardLocked(tm.t));
}

TEST(Commands, RecordCutShortEndsQuietly)
{
    // Each record stops inside a command or an order, before its operand bytes are complete. A
    // full 0xF5 record sent afterwards must still show OK, so nothing left over from the cut
    // record may affect the next one.
    const Bytes cuts[] = {
        {0xF5}, {0xF5, 0xC3, ORDER_SBA}, {0xF5, 0xC3, ORDER_SBA, 0x40}, {0xF5, 0xC3, ORDER_SF},
        {0xF5, 0xC3, ORDER_SFE, 0x02, 0xC0}, {0xF5, 0xC3, ORDER_RA, 0x40, 0x50}, {0xF5, 0xC3, ORDER_SA, 0x42},
        {0xF5, 0xC3, ORDER_MF, 0x01}, {0xF5, 0xC3, ORDER_GE}, {0xF5, 0xC3, ORDER_EUA, 0x40},
        {0xF5, 0xC3, ORDER_RA, 0x40, 0x50, ORDER_GE},
    };
    for (const Bytes& b : cuts) {
        SCOPED_TRACE(Hex(b));
        Term tm;
        tm.host(b);
        tm.host(Rec({{0xF5, 0xC3}, Ebc("OK")}));
        EXPECT_EQ(tm.row(0), "OK");
    }
}

TEST(Commands, AddressBeyondTheScreenEndsTheWrite)
{
    // The pair 0x07,0xD0 has bit 0x40 clear, so it is read as 14 bits, 0x07D0 = 2000. That is past
    // the 1920 positions, so the write stops and B is never placed.
    Term tm;
    // 14-bit address 2000 on a 1920-position screen.
    tm.host(Rec({{0xF5, 0xC3}, Ebc("A"), {ORDER_SBA, 0x07, 0xD0}, Ebc("B")}));
    EXPECT_EQ(tm.row(0), "A");
    // For RA and EUA the stop address 0x7F,0x7F decodes to 4095, also off the screen, so the write
    // ends before D or any erase.
    tm.host(Rec({{0xF5, 0xC3}, Ebc("C"), {ORDER_RA, 0x7F, 0x7F}, Ebc("D")}));
    EXPECT_EQ(tm.row(0), "C");
    tm.host(Rec({{0xF5, 0xC3}, Ebc("E"), {ORDER_EUA, 0x7F, 0x7F}}));
    EXPECT_EQ(tm.row(0), "E");
}

// ---- Orders -------------------------------------------------------------------------------

TEST(Orders, StartFieldAndCharacters)
{
    Term tm;
    // An SFE with a foreground pair goes at 80, then SBA returns to 80 and a plain SF follows. The
    // SF replaces the attribute byte with 0x28 | 0xC0 = 0xE8 and drops the extended attributes,
    // and row 1 shows the attribute as a blank before TXT.
    tm.host(Rec({{0xF5, 0xC3}, SBA(80), {ORDER_SFE, 0x01, XA_FOREGROUND, 0xF2}, SBA(80), SF(0x28), Ebc("TXT")}));
    EXPECT_TRUE(IsFA(tm.t, 80));
    EXPECT_EQ(tm.t->Host[80], 0xE8);
    EXPECT_EQ(tm.t->HostAttrs[80], 0u) << "a plain Start Field has no extended attributes";
    EXPECT_EQ(tm.row(1), " TXT");
    // A character written over an attribute removes it.
    tm.host(Rec({{0xF1, 0xC3}, SBA(80), Ebc("X")}));
    EXPECT_FALSE(IsFA(tm.t, 80));
    EXPECT_EQ(tm.row(1), "XTXT");
}

TEST(Orders, StartFieldExtendedAndModifyField)
{
    Term tm;
    // The SFE at 0 has a pair count of 0. At 10, three pairs set the 3270 byte 0x20 (stored as
    // 0xE0), the highlight and the foreground. The attribute word packs highlight from bit 12 and
    // foreground from bit 8, with background in the low byte, which stays CC_DEFAULT.
    tm.host(Rec({{0xF5, 0xC3}, {ORDER_SFE, 0x00}, SBA(10),
                 {ORDER_SFE, 0x03, XA_3270, 0x20, XA_HIGHLIGHT, 0xF2, XA_FOREGROUND, 0xF6}}));
    EXPECT_EQ(tm.t->Host[0], 0xC0) << "SFE without a 0xC0 pair: unprotected, normal";
    EXPECT_EQ(tm.t->HostAttrs[0], HA_SFE_BASE);
    EXPECT_EQ(tm.t->Host[10], 0xE0);
    EXPECT_EQ(tm.t->HostAttrs[10], (uint32_t)((HL_REVERSE << 12) | (CC_YELLOW << 8) | CC_DEFAULT));
    // SFE leaves the address one past the attribute it wrote, at 11.
    EXPECT_EQ(tm.t->BufferAddress, 11);
    // MF applies all its pairs and steps past the attribute.
    tm.host(Rec({{0xF1, 0xC3}, SBA(10), {ORDER_MF, 0x02, XA_3270, 0x2C, XA_FOREGROUND, 0xF1}, Ebc("Z")}));
    // MF at 10 replaces the attribute with 0x2C | 0xC0 = 0xEC and the foreground with CC_BLUE,
    // then Z lands at 11.
    EXPECT_EQ(tm.t->Host[10], 0xEC);
    EXPECT_EQ((tm.t->HostAttrs[10] & HA_FG_MASK) >> HA_FG_SHIFT, (uint32_t)CC_BLUE);
    EXPECT_EQ(tm.t->Host[11], EbcdicToDisplay(0xE9));
    // MF where there is no attribute changes nothing, and the address stays.
    tm.host(Rec({{0xF1, 0xC3}, SBA(20), {ORDER_MF, 0x01, XA_3270, 0x20}, Ebc("Q")}));
    EXPECT_FALSE(IsFA(tm.t, 20));
    // Q is written at 20 itself, which shows the address did not advance at a position holding no
    // attribute.
    EXPECT_EQ(tm.t->Host[20], EbcdicToDisplay(0xD8));
}

TEST(Orders, SetAttributeColoursFollowingCharacters)
{
    struct Case {
        unsigned char type, value;
        uint32_t word;
    };
    // Each case sets one attribute with SA, then writes two characters. Both get the same word, so
    // the setting lasts until changed. XA_ALL with 0 resets the word to 0, and the unknown type
    // 0x99 leaves it at 0.
    const Case cases[] = {
        {XA_FOREGROUND, 0xF1, CC_BLUE << 8},    {XA_FOREGROUND, 0xF7, CC_WHITE << 8},
        {XA_FOREGROUND, 0xF8, CC_BLACK << 8},   {XA_FOREGROUND, 0x00, CC_DEFAULT << 8},
        {XA_BACKGROUND, 0xF4, CC_GREEN},        {XA_HIGHLIGHT, 0xF1, HL_BLINK << 12},
        {XA_HIGHLIGHT, 0xF4, HL_UNDERSCORE << 12}, {XA_HIGHLIGHT, 0x00, HL_DEFAULT << 12},
        {XA_ALL, 0x00, 0},                      {0x99, 0x12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex({c.type, c.value}));
        Term tm;
        tm.host(Rec({{0xF5, 0xC3}, {ORDER_SA, c.type, c.value}, Ebc("AB")}));
        EXPECT_EQ(tm.t->HostAttrs[0], c.word);
        EXPECT_EQ(tm.t->HostAttrs[1], c.word);
    }
}

TEST(Orders, RepeatToAddress)
{
    Term tm;
    // RA from 2 to 6 fills 2..5 with '*'. It stops before the stop address and leaves the buffer
    // address at 6.
    tm.host(Rec({{0xF5, 0xC3}, SBA(2), {ORDER_RA}, BA(6), Ebc("*")}));
    EXPECT_EQ(tm.row(0), "  ****");
    EXPECT_EQ(tm.t->BufferAddress, 6);
    // Stop address equal to the current address: the whole buffer.
    tm.host(Rec({{0xF5, 0xC3}, SBA(5), {ORDER_RA}, BA(5), Ebc("=")}));
    for (int p = 0; p < 1920; ++p)
        ASSERT_EQ(tm.t->Host[p], EbcdicToDisplay(0x7E)) << p;
    // Wrapping from the end to an earlier address; GE character.
    tm.host(Rec({{0xF5, 0xC3}, SBA(1918), {ORDER_RA}, BA(2), {ORDER_GE, 0xC5}}));
    // From 1918 to 2 the fill wraps through 1918, 1919, 0 and 1, repeating the GE character in
    // each. Position 2 keeps the erased value 0.
    EXPECT_EQ(TE3270CellChar(tm.t, 1919), 0x250Cu);
    EXPECT_EQ(TE3270CellChar(tm.t, 1), 0x250Cu);
    EXPECT_EQ(tm.t->Host[2], 0);
}

TEST(Orders, EraseUnprotectedToAddress)
{
    Term tm;
    // Attributes sit at 0, 5 and 10, with 5 protected. aaaa occupies 1..4, pppp 6..9 and bbbb
    // 11..14.
    tm.host(Rec({{0xF5, 0xC3}, SF(0x00), Ebc("aaaa"), SF(0x20), Ebc("pppp"), SF(0x00), Ebc("bbbb")}));
    // EUA from 2 to 13 nulls 2..4 and 11..12 but skips the protected pppp. Z then lands at 13,
    // where EUA left the address.
    tm.host(Rec({{0xF1, 0xC3}, SBA(2), {ORDER_EUA}, BA(13), Ebc("Z")}));
    EXPECT_EQ(tm.row(0), " a    pppp   Zb");
}

TEST(Orders, ProgramTab)
{
    Term tm;
    // After SBA (an order): nothing is nulled.
    tm.host(Rec({{0xF5, 0xC3}, SF(0x00), Ebc("xxxxxx"), SF(0x20), Ebc("p"), SF(0x00), Ebc("yy")}));
    // Attributes sit at 0, 7 (protected) and 9. PT from 2 moves to 10, the first character after
    // the next unprotected attribute, skipping the protected field at 7.
    tm.host(Rec({{0xF1, 0xC3}, SBA(2), {ORDER_PT}, Ebc("Q")}));
    EXPECT_EQ(tm.row(0), " xxxxxx p Qy");
    // After a character: the rest of that field is nulled.
    tm.host(Rec({{0xF1, 0xC3}, SBA(2), Ebc("A"), {ORDER_PT}, Ebc("R")}));
    // Here PT follows the character A at 2, so 3..6 are nulled before it moves to 10.
    EXPECT_EQ(tm.row(0), " xA     p Ry");
    // No unprotected field after the address: the address wraps to 0.
    tm.host(Rec({{0xF5, 0xC3}, SF(0x20), SBA(5), {ORDER_PT}, Ebc("S")}));
    // The only attribute, at 0, is protected, so PT from 5 wraps to 0 and S overwrites the
    // attribute there.
    EXPECT_EQ(tm.t->Host[0], EbcdicToDisplay(0xE2));
}

TEST(Orders, GraphicEscapeAppliesToOneCharacter)
{
    Term tm;
    // GE takes the single byte 0xA2 from the alternate set. FA[0] marks that cell with FA_IS_GE,
    // and the A that follows at 1 is ordinary.
    tm.host(Rec({{0xF5, 0xC3}, {ORDER_GE, 0xA2}, Ebc("AB")}));
    EXPECT_EQ(TE3270CellChar(tm.t, 0), 0x2500u);
    EXPECT_EQ(tm.t->FA[0], FA_IS_GE);
    EXPECT_EQ(tm.row(0), "\u2500AB");
    EXPECT_EQ(tm.t->FA[1], 0);
}

TEST(Orders, OptionOrder)
{
    Term tm;
    // Tab settings: home row 3, margin 5, tabs at 10 and 20.
    tm.host(Rec({{0xF5, 0xC3}, {ORDER_YALE, 0x5B, 0xE3, 0x43, 0x45, 0x4A, 0x54, 0x00}, Ebc("A")}));
    EXPECT_EQ(tm.t->OptHome, 3);
    EXPECT_EQ(tm.t->OptLeftMargin, 5);
    EXPECT_EQ(tm.t->OptColTabs[10], 1);
    EXPECT_EQ(tm.t->OptColTabs[20], 1);
    EXPECT_EQ(tm.t->OptColTabs[8], 0);
    // Not an option order: the bytes after 0x2B are data.
    tm.host(Rec({{0xF5, 0xC3}, {ORDER_YALE}, Ebc("HI")}));
    EXPECT_EQ(tm.row(0), "HI");
}

// ---- Structured fields -------------------------------------------------------------------

namespace {

// Each reply begins with its own two-byte length, e.g. 0x0011 = 17 bytes for kImplicit and 0x0016
// = 22 for kColor. Next come 0x81 and the code a query list selects it by, such as 0x86 for
// kColor.
const Bytes kImplicit = {0x00, 0x11, 0x81, 0xA6, 0x00, 0x00, 0x0B, 0x01, 0x00,
                         0x00, 0x50, 0x00, 0x18, 0x00, 0x50, 0x00, 0x18};
const Bytes kColor = {0x00, 0x16, 0x81, 0x86, 0x00, 0x08, 0x00, 0xF4, 0xF1, 0xF1, 0xF2, 0xF2,
                      0xF3, 0xF3, 0xF4, 0xF4, 0xF5, 0xF5, 0xF6, 0xF6, 0xF7, 0xF7};
const Bytes kHighlight = {0x00, 0x0D, 0x81, 0x87, 0x04, 0x00, 0xF0, 0xF1, 0xF1, 0xF2, 0xF2, 0xF4, 0xF4};
const Bytes kReplyModes = {0x00, 0x07, 0x81, 0x88, 0x00, 0x01, 0x02};
const Bytes kCharSets = {0x00, 0x1B, 0x81, 0x85, 0x82, 0x00, 0x09, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00,
                         0x10, 0x00, 0x02, 0xB9, 0x00, 0x25, 0x01, 0x10, 0xF1, 0x03, 0xC3, 0x01, 0x36};
const Bytes kSummary = {0x00, 0x0B, 0x81, 0x80, 0xA6, 0x86, 0x87, 0x88, 0x81, 0x85, 0x80};

// Width and height go in as big-endian 16-bit values, and their product goes in the last two
// bytes, so 80 x 24 ends in 1920 = 0x0780. The length 0x17 = 23 is 6 + 4 + 11 + 2.
Bytes UsableArea(int w, int h)
{
    return Rec({{0x00, 0x17, 0x81, 0x81, 0x03, 0x00},
                {static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w),
                 static_cast<unsigned char>(h >> 8), static_cast<unsigned char>(h)},
                {0x00, 0x00, 0x01, 0x00, 0x60, 0x00, 0x01, 0x00, 0x60, 0x08, 0x10},
                {static_cast<unsigned char>((w * h) >> 8), static_cast<unsigned char>(w * h)}});
}

} // namespace

TEST(StructuredFields, QueryAnswersEveryReplyWithCorrectLengths)
{
    Term tm;
    // One 0xF3 record holding a single 5-byte field produces exactly one inbound record: AID_SF,
    // then all seven replies in a fixed order.
    tm.host({0xF3, 0x00, 0x05, 0x01, 0xFF, 0x02});
    ASSERT_EQ(tm.records.size(), 1u);
    Bytes want = Rec({{AID_SF}, kImplicit, kColor, kHighlight, kReplyModes, UsableArea(80, 24), kCharSets, kSummary});
    EXPECT_EQ(Hex(tm.lastRecord()), Hex(want));
    // Every reply's length field counts its own bytes.
    const Bytes& r = tm.lastRecord();
    // i starts at 1 to skip the AID byte. Stepping by each reply's length must land exactly on the
    // end, and the check for at least 4 stops a zero length from looping forever.
    size_t i = 1;
    while (i + 2 <= r.size()) {
        size_t len = (r[i] << 8) | r[i + 1];
        ASSERT_GE(len, 4u);
        i += len;
    }
    EXPECT_EQ(i, r.size());
}

TEST(StructuredFields, ImplicitPartitionGivesDefaultAndAlternateSize)
{
    Term tm(4);
    // Two fields, of lengths 6 and 7, share one record and each gets its own reply. The second
    // lists 0xA6 and is answered with kImplicit's layout, but with the alternate size 0x84 x 0x1B
    // = 132 x 27 in place of the second 80 x 24.
    tm.host({0x11, 0x00, 0x06, 0x01, 0xFF, 0x03, 0x00, 0x00, 0x07, 0x01, 0xFF, 0x03, 0x00, 0xA6});
    ASSERT_EQ(tm.records.size(), 2u) << "two fields, two replies";
    EXPECT_EQ(Hex(tm.records[1]), Hex(Rec({{AID_SF}, {0x00, 0x11, 0x81, 0xA6, 0x00, 0x00, 0x0B, 0x01, 0x00, 0x00, 0x50,
                                                       0x00, 0x18, 0x00, 0x84, 0x00, 0x1B}})));
}

TEST(StructuredFields, QueryListSelectsReplies)
{
    struct Case {
        Bytes list;
        Bytes reply;
    };
    // The field length is 5 plus the list size. Replies come back in the fixed order, not the
    // list's order; the unknown code 0x99 is ignored, and 0x80 alone returns the full set.
    const Case cases[] = {
        {{0x00, 0x86, 0x87}, Rec({{AID_SF}, kColor, kHighlight})},
        {{0x00, 0x80}, Rec({{AID_SF}, kSummary})},
        {{0x00, 0x85}, {AID_SF}},
        {{0x00, 0x99, 0x88}, Rec({{AID_SF}, kReplyModes})},
        {{0x80}, Rec({{AID_SF}, kImplicit, kColor, kHighlight, kReplyModes, UsableArea(80, 24), kCharSets, kSummary})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.list));
        Term tm;
        int len = 5 + static_cast<int>(c.list.size());
        tm.host(Rec({{0xF3, 0x00, static_cast<unsigned char>(len), 0x01, 0xFF, 0x03}, c.list}));
        ASSERT_EQ(tm.records.size(), 1u);
        EXPECT_EQ(Hex(tm.lastRecord()), Hex(c.reply));
    }
}

TEST(StructuredFields, Outbound3270DSAndBadLengths)
{
    Term tm;
    // The field header is four bytes, the length 4 + w.size() followed by 0x40 and 0x00, and the
    // write command starts right after it.
    Bytes w = Rec({{0xF5, 0xC3}, Ebc("VIA WSF")});
    tm.host(Rec({{0xF3, 0x00, static_cast<unsigned char>(4 + w.size()), 0x40, 0x00}, w}));
    EXPECT_EQ(tm.row(0), "VIA WSF");
    // Erase/Reset is accepted and does nothing; the next field still runs.
    tm.host(Rec({{0xF3, 0x00, 0x04, 0x03, 0x00, 0x00, 0x06, 0x40, 0x00, 0xF1, 0xC2}}));
    EXPECT_EQ(tm.row(0), "VIA WSF");
    // These records have lengths too short for their header or longer than the record, are cut
    // off, or carry content that must be ignored. None may reply or change the screen.
    const Bytes bad[] = {
        {0xF3, 0x00, 0x02, 0x01}, {0xF3, 0x00, 0x40, 0x01, 0xFF, 0x02}, {0xF3, 0x00}, {0xF3, 0x00, 0x04, 0x01, 0xFF},
        {0xF3, 0x00, 0x05, 0x40, 0x01, 0xF5}, {0xF3, 0x00, 0x05, 0x40, 0x00, 0x6F},
    };
    for (const Bytes& b : bad) {
        SCOPED_TRACE(Hex(b));
        tm.host(b);
        EXPECT_TRUE(tm.records.empty());
        EXPECT_EQ(tm.row(0), "VIA WSF");
    }
    // A length of 0 is the rest of the record.
    tm.host({0xF3, 0x00, 0x00, 0x01, 0xFF, 0x02});
    EXPECT_EQ(tm.records.size(), 1u);
}

TEST(Colours, ClassesAndRangeChecks)
{
    Term tm;
    EXPECT_EQ(GetFGColor(tm.t, TNF_RED), 0xFF0000FFu);
    EXPECT_EQ(GetFGColor(tm.t, TNF_BLACK), 0xFF808080u);
    EXPECT_EQ(GetBGColor(tm.t, TNF_PROTHIGH), 0xFF000000u);
    // Class indices below 0 or at or beyond TNF_EXTENDED make the getter return 0 and the setters
    // report 0. A valid set returns 1 and reads back unchanged.
    for (int bad : {-1, int(TNF_EXTENDED), int(TNF_INVALID), 1000}) {
        EXPECT_EQ(GetFGColor(tm.t, bad), 0u);
        EXPECT_EQ(SetFGColor(tm.t, bad, 1), 0);
        EXPECT_EQ(SetBGColor(tm.t, bad, 1), 0);
    }
    EXPECT_EQ(SetBGColor(tm.t, TNF_DEFAULT, 0xFF112233u), 1);
    EXPECT_EQ(GetBGColor(tm.t, TNF_DEFAULT), 0xFF112233u);
    // Code 0 maps to the default and 1 to black, and codes outside the named range, like 15 and
    // -3, fall back to TNF_DEFAULT.
    const int codes[][2] = {{0, TNF_DEFAULT}, {1, TNF_BLACK},  {CC_BLUE, TNF_BLUE}, {CC_YELLOW, TNF_YELLOW},
                            {CC_BLACK, TNF_BLACK}, {CC_WHITE, TNF_WHITE}, {CC_DEFAULT, TNF_DEFAULT}, {15, TNF_DEFAULT},
                            {-3, TNF_DEFAULT}};
    for (const auto& c : codes)
        EXPECT_EQ(GetAttributeColor(c[0]), c[1]) << c[0];
    // Bit 0x20 separates protected from unprotected fields, and 0x28 and 0x08 count as highlighted
    // while 0x2C and 0x01 do not.
    EXPECT_EQ(FieldClass(0x28), TNF_PROTHIGH);
    EXPECT_EQ(FieldClass(0x2C), TNF_PROTUNHIGH);
    EXPECT_EQ(FieldClass(0x08), TNF_UNPROTHIGH);
    EXPECT_EQ(FieldClass(0x01), TNF_UNPROTUNHIGH);
}

TEST(StructuredFields, SetReplyModeShapesReads)
{
    Term tm;
    // head(n) keeps only the first n bytes of the last inbound record, so only the leading orders
    // are compared.
    auto head = [&](size_t n) {
        Bytes r = tm.lastRecord();
        r.resize(std::min(n, r.size()));
        return Hex(r);
    };
    // The screen holds a field at 0 with a 3270 byte and a foreground pair. A follows, then B
    // highlighted by SA, then C after an SA reset, then a plain field at 3.
    tm.host(Rec({{0xF5, 0xC3}, {ORDER_SFE, 0x02, XA_3270, 0x20, XA_FOREGROUND, 0xF2}, Ebc("A"),
                 {ORDER_SA, XA_HIGHLIGHT, 0xF2}, Ebc("B"), {ORDER_SA, XA_ALL, 0x00}, Ebc("C"), SF(0x00)}));
    // Extended field mode: attributes as SFE with their non-default pairs.
    tm.host({0xF3, 0x00, 0x05, 0x09, 0x00, 0x01});
    tm.host({0xF2});
    EXPECT_EQ(head(16),
              Hex(Rec({{0x60}, BA(0), {ORDER_SFE, 0x02, XA_3270, 0x60, XA_FOREGROUND, 0xF2}, {0xC1, 0xC2, 0xC3},
                       {ORDER_SFE, 0x01, XA_3270, 0x40}})));
    // Character mode for highlighting: SA where it changes, and back.
    tm.host({0xF3, 0x00, 0x06, 0x09, 0x00, 0x02, 0x41});
    tm.host({0xF2});
    EXPECT_EQ(head(18),
              Hex(Rec({{0x60}, BA(0), {ORDER_SFE, 0x02, XA_3270, 0x60, XA_FOREGROUND, 0xF2}, {0xC1},
                       {ORDER_SA, XA_HIGHLIGHT, 0xF2, 0xC2, ORDER_SA, XA_HIGHLIGHT, 0x00, 0xC3}})));
    // Erase/Reset goes back to field mode.
    tm.host({0xF3, 0x00, 0x04, 0x03, 0x00});
    // After 0x03 the read uses a plain SF carrying only the attribute byte: 6 = 1 + 2 + 3 bytes.
    tm.host({0xF2});
    EXPECT_EQ(head(6),
              Hex(Rec({{0x60}, BA(0), {ORDER_SF, 0x60, 0xC1}})));
}

TEST(Orders, GraphicEscapeSet)
{
    // Each pair maps a GE byte to the Unicode value shown. 0x00 and 0xFF have no graphic and show
    // a space.
    const std::pair<unsigned char, uint32_t> cases[] = {
        {0xC5, 0x250C}, {0xA2, 0x2500}, {0x85, 0x2502}, {0x8A, 0x2191}, {0x9F, 0x2190}, {0xBA, 0x2207},
        {0xAD, '['},    {0xE7, 0x20AC}, {0x41, 'A'},    {0x00, ' '},    {0xFF, ' '},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphicEscapeChar(c.first), c.second) << int(c.first);
}
