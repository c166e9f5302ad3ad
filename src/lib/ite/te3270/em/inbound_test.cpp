// The inbound side and the keyboard: attention keys and the records they
// send, read commands, keyboard functions on formatted and unformatted
// screens, the key map's sequences and the type-ahead queue.
#include <gtest/gtest.h>

#include "cp3270.h"
#include "te3270_testutil.h"

namespace {

// A login screen: protected "USER" label, an unprotected field at 6-13,
// a protected label, a non-display field at 26-33, a numeric field at
// 41-46 followed by an autoskip field, and a last unprotected field.
Bytes LoginScreen()
{
    // Attributes sit at 0, 5, 14, 25, 34, 40, 47 and 80; the last SBA and IC put the cursor at 6,
    // the first input position.
    return Rec({{0xF5, 0xC3}, SF(0x20), Ebc("USER"), SF(0x00), SBA(14), SF(0x20), Ebc("PASS"), SBA(25),
                SF(0x0C), SBA(34), SF(0x20), Ebc("NUM"), SBA(40), SF(0x10), SBA(47), SF(0x30), SBA(80),
                SF(0x00), SBA(6), {ORDER_IC}});
}

} // namespace

// ---- Attention keys ----------------------------------------------------------------------

TEST(Attention, EachAidKeySendsItsCode)
{
    struct Case {
        int key;
        unsigned char aid;
        bool shortRead;
    };
    // PF key AIDs are not contiguous: PF10 jumps to 0x7A, PF13 to 0xC1 and PF22 to 0x4A, so each
    // boundary is checked.
    const Case cases[] = {
        {TK_ENTER, 0x7D, false}, {TK_PF1, 0xF1, false},      {TK_PF1 + 8, 0xF9, false}, {TK_PF1 + 9, 0x7A, false},
        {TK_PF1 + 11, 0x7C, false}, {TK_PF1 + 12, 0xC1, false}, {TK_PF1 + 20, 0xC9, false},
        {TK_PF1 + 21, 0x4A, false}, {TK_PF1 + 23, 0x4C, false}, {TK_PA1, 0x6C, true},
        {TK_PA1 + 1, 0x6E, true},  {TK_PA1 + 2, 0x6B, true},   {TK_CLEAR, 0x6D, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Term tm;
        tm.host(LoginScreen());
        tm.type("AB");
        tm.key(c.key);
        ASSERT_EQ(tm.records.size(), 1u);
        // PA keys and Clear send only the AID. The others add the cursor address, which is 8 after
        // typing at 6 and 7, then the modified field from 6.
        if (c.shortRead)
            EXPECT_EQ(Hex(tm.lastRecord()), Hex({c.aid}));
        else
            EXPECT_EQ(Hex(tm.lastRecord()), Hex(Rec({{c.aid}, BA(8), SBA(6), Ebc("AB")})));
        EXPECT_TRUE(KeyboardLocked(tm.t));
        // The keyboard stays locked after the record, and the status line shows it.
        EXPECT_STREQ(TE3270Status(tm.t), "X SYSTEM");
    }
}

TEST(Attention, UnformattedScreenSendsItsCharacters)
{
    Term tm;
    tm.host(Rec({{0xF5, 0xC3}, Ebc("ABC"), SBA(85), {ORDER_IC}}));
    tm.key(TK_ENTER);
    // With no fields the record is the AID, the cursor address and the characters, with no SBA.
    EXPECT_EQ(Hex(tm.lastRecord()), Hex({0x7D, 0xC1, 0xD5, 0xC1, 0xC2, 0xC3}));
}

TEST(Attention, ClearErasesLocallyAndGoesBackToTheDefaultSize)
{
    Term tm(4);
    tm.host(Rec({{0x7E, 0xC3}, Ebc("WIDE")}));
    tm.key(TK_CLEAR);
    EXPECT_EQ(Hex(tm.lastRecord()), "6D");
    // Clear erases before the record is built, which brings model 4 back from its alternate size
    // to 24 by 80, 1920 positions.
    EXPECT_EQ(tm.t->ScreenSize, 1920);
    EXPECT_EQ(tm.row(0), "");
}

TEST(Attention, KeyboardLocksUntilTheHostRestoresItAndTypeAheadFollows)
{
    Term tm;
    tm.host(LoginScreen());
    tm.key(TK_ENTER);
    tm.type("XY");  // typed ahead while the host works
    EXPECT_EQ(tm.row(0), " USER          PASS                NUM");
    EXPECT_EQ(tm.records.size(), 1u);
    tm.host(Rec({{0xF1, 0x00}}));  // a write without restore
    EXPECT_TRUE(KeyboardLocked(tm.t));
    EXPECT_EQ(tm.row(0), " USER          PASS                NUM");
    // Only a write that restores the keyboard applies the queued keys, at the cursor, 6.
    tm.host(Rec({{0xF1, 0x02}}));
    EXPECT_FALSE(KeyboardLocked(tm.t));
    EXPECT_STREQ(TE3270Status(tm.t), "");
    EXPECT_EQ(tm.row(0), " USER XY       PASS                NUM");
}

TEST(Attention, ResetTakesTheKeyboardBackAndDropsTypeAhead)
{
    Term tm;
    tm.host(LoginScreen());
    tm.key(TK_ENTER);
    tm.type("XY");
    // Reset unlocks at once and discards the queued "XY", so the next character goes to 6.
    tm.key(TK_RESET);
    EXPECT_FALSE(KeyboardLocked(tm.t));
    tm.type("Q");
    EXPECT_EQ(tm.row(0), " USER Q        PASS                NUM");
}

TEST(Attention, RecordWaitsWhileTheConnectionIsDownAndKeysQueue)
{
    Term tm;
    tm.host(LoginScreen());
    tm.online = false;
    tm.type("AB");
    tm.key(TK_ENTER);
    EXPECT_TRUE(tm.records.empty());
    // The held record is 8 bytes: the AID, two address bytes, SBA with its two, and "AB".
    EXPECT_EQ(tm.t->netbufLen, 8);
    tm.online = true;
    TN3270_tx_send_attempt(tm.t);
    ASSERT_EQ(tm.records.size(), 1u);
    EXPECT_EQ(Hex(tm.lastRecord()), Hex(Rec({{0x7D}, BA(8), SBA(6), Ebc("AB")})));
    // Once the network takes the whole record, HadAid drops, so SendToIBM stops retrying it.
    EXPECT_EQ(tm.t->HadAid, 0);
    tm.key(TK_ENTER);  // locked: queued, not sent twice
    EXPECT_EQ(tm.records.size(), 1u);
}

// ---- Read commands ---------------------------------------------------------------------------

TEST(Reads, ReadModifiedSuppressesNulls)
{
    Term tm;
    tm.host(LoginScreen());
    tm.type("A");
    tm.key(TK_RIGHT);
    tm.type("B");
    tm.host({0xF6});
    // A lands at 6, the right arrow skips 7 and B lands at 8, leaving the cursor at 9. The null at
    // 7 is not sent. The AID byte is the no-attention value, since no attention key was pressed.
    EXPECT_EQ(Hex(tm.lastRecord()), Hex(Rec({{0x60}, BA(9), SBA(6), Ebc("AB")})));
}

TEST(Reads, ReadModifiedAllSendsDataAfterAShortReadKey)
{
    Term tm;
    tm.host(LoginScreen());
    tm.type("Z");
    // PA2 is a short-read key, so its record holds only 0x6E.
    tm.key(TK_PA1 + 1);
    EXPECT_EQ(Hex(tm.lastRecord()), "6E");
    tm.host({0x6E});
    // Read Modified All ignores the short read and sends the field as well, keeping the last AID.
    EXPECT_EQ(Hex(tm.lastRecord()), Hex(Rec({{0x6E}, BA(7), SBA(6), Ebc("Z")})));
    tm.host({0xF6});
    // A plain Read Modified after a PA key is short again.
    EXPECT_EQ(Hex(tm.lastRecord()), "6E");
}

TEST(Reads, ReadBuffer)
{
    Term tm;
    tm.host({0xF2});
    Bytes want = Rec({{0x60}, BA(0)});
    // An empty screen reads back as 1920 nulls after the AID and cursor address 0.
    want.resize(want.size() + 1920, 0x00);
    EXPECT_EQ(Hex(tm.lastRecord()), Hex(want));

    // Attributes as SF and their code; 0xCA and GE characters come back as sent.
    tm.host(Rec({{0xF5, 0xC3}, SF(0x2C), {0xCA, 0x4A, 0x5B}, {ORDER_GE, 0xC5}, {0x1C}}));
    tm.host({0x02});
    Bytes got = tm.lastRecord();
    // 3 header bytes and 1920 positions, plus one byte for the SF order before the attribute code
    // at 0 and one for the GE order at 4.
    ASSERT_EQ(got.size(), 3u + 1920 + 1 + 1);
    // 0x6C is the code CIABuffer holds for attribute 0x2C, and the GE order precedes 0xC5 as it
    // came.
    EXPECT_EQ(Hex(Bytes(got.begin(), got.begin() + 11)),
              Hex(Rec({{0x60}, BA(0), {0x1D, 0x6C, 0xCA, 0x4A, 0x5B, 0x08, 0xC5, 0x1C}})));
}

TEST(Reads, ReadBufferOfTheLargestModelFitsOneRecord)
{
    Term tm(4);
    Bytes w = {0x7E, 0xC3};
    for (int p = 0; p < 3564; ++p)
        w.insert(w.end(), {ORDER_SF, 0x20});
    tm.host(w);
    tm.host({0xF2});
    ASSERT_EQ(tm.records.size(), 1u);
    // Each of the 3564 positions is an attribute, read as SF plus its code, for 7131 bytes. Had
    // that not fit the inbound buffer, EndInbound would drop it and no record would come.
    EXPECT_EQ(tm.lastRecord().size(), 3u + 2 * 3564);
}

TEST(Reads, UnconsumedBytesAfterAReadAreDropped)
{
    Term tm;
    tm.host(Rec({{0xF5, 0xC3}, Ebc("A")}));
    tm.host(Rec({{0xF6}, {0xF5, 0xC3}, Ebc("NOT A RECORD")}));
    tm.host(Rec({{0xF1, 0xC3}, SBA(80), Ebc("B")}));
    // The read ends that record: the write after it is not applied, so row 0 keeps "A".
    EXPECT_EQ(tm.row(0), "A");
    EXPECT_EQ(tm.row(1), "B");
}

// ---- Keyboard functions -------------------------------------------------------------------------

TEST(Keys, TypingProtectionAndAutoskip)
{
    Term tm;
    tm.host(LoginScreen());
    tm.type("ABCDEFGH");  // fills 6-13: the cursor skips the protected label
    EXPECT_EQ(tm.row(0), " USER ABCDEFGH PASS                NUM");
    // The eighth character fills 13. 14 is a protected, non-numeric attribute, so the cursor steps
    // over it to 15, inside the label, where the next key rings.
    EXPECT_EQ(tm.cursor(), 15);
    EXPECT_EQ(tm.bells, 0);
    tm.type("X");  // protected
    EXPECT_EQ(tm.bells, 1);
    EXPECT_EQ(tm.row(0), " USER ABCDEFGH PASS                NUM");
    // The numeric field's last position is followed by an autoskip field.
    tm.t->CursorAddress = 41;
    tm.type("123456");
    // Filling 41-46 reaches 47, a protected numeric attribute, so the cursor tabs on. 80 is
    // unprotected, so it lands at 81.
    EXPECT_EQ(tm.cursor(), 81);
    EXPECT_EQ(tm.t->Host[40] & FA_MDT, FA_MDT);
}

TEST(Keys, NumericFieldsTakeDigitsAndNumberSigns)
{
    Term tm;
    tm.host(LoginScreen());
    struct Case {
        char c;
        bool taken;
    };
    const Case cases[] = {{'5', true}, {'-', true}, {'.', true}, {',', true}, {'$', true},
                          {'A', false}, {'x', false}, {'/', false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        tm.t->CursorAddress = 41;
        int bells = tm.bells;
        char s[2] = {c.c, 0};
        tm.type(s);
        EXPECT_EQ(tm.bells - bells, c.taken ? 0 : 1);
        // A refused character leaves the cursor at 41; a taken one moves it to 42.
        EXPECT_EQ(tm.cursor(), c.taken ? 42 : 41);
    }
}

TEST(Keys, NonDisplayFieldsShowBlanks)
{
    Term tm;
    tm.host(LoginScreen());
    tm.t->CursorAddress = 26;
    tm.type("secret");
    EXPECT_EQ(tm.row(0), " USER          PASS                NUM");
    // The row shows blanks, while Host holds the typed characters.
    EXPECT_EQ(tm.t->Host[26], EbcdicToDisplay(0xA2));
}

TEST(Keys, InsertModeShiftsAndRefusesAFullField)
{
    Term tm;
    tm.host(LoginScreen());
    tm.type("ACD");
    tm.t->CursorAddress = 7;
    tm.key(TK_INS);
    EXPECT_EQ(tm.t->InsertMode, 1);
    tm.type("B");
    EXPECT_EQ(tm.row(0), " USER ABCD     PASS                NUM");
    tm.type("1234");  // fills the field: CD moves to its end
    EXPECT_EQ(tm.row(0), " USER AB1234CD PASS                NUM");
    int bells = tm.bells;
    tm.t->CursorAddress = 6;
    tm.type("Z");
    // Position 13 now holds D, so the field is full, and an insert at 6 rings without changing
    // anything.
    EXPECT_EQ(tm.bells, bells + 1);
    EXPECT_EQ(tm.row(0), " USER AB1234CD PASS                NUM");
    tm.key(TK_RESET);
    EXPECT_EQ(tm.t->InsertMode, 0);
    tm.type("Z");  // overtype
    EXPECT_EQ(tm.row(0), " USER ZB1234CD PASS                NUM");
}

TEST(Keys, DeleteEraseAndEraseEndOfField)
{
    Term tm;
    tm.host(LoginScreen());
    tm.type("ABCDEF");
    tm.t->CursorAddress = 7;
    tm.key(TK_DEL);
    // Delete at 7 pulls the rest of the field, through 13, one place left and nulls its last
    // position.
    EXPECT_EQ(tm.row(0), " USER ACDEF    PASS                NUM");
    tm.t->m_bDesBS = true;
    tm.t->CursorAddress = 8;
    tm.key(TK_BS);  // erases the character left of the cursor
    EXPECT_EQ(tm.row(0), " USER ADEF     PASS                NUM");
    EXPECT_EQ(tm.cursor(), 7);
    tm.t->m_bDesBS = false;
    tm.key(TK_BS);  // only moves
    EXPECT_EQ(tm.cursor(), 6);
    EXPECT_EQ(tm.row(0), " USER ADEF     PASS                NUM");
    tm.t->CursorAddress = 8;
    tm.key(TK_EEOF);
    // EEOF at 8 nulls 8 through 13, the end of the field.
    EXPECT_EQ(tm.row(0), " USER AD       PASS                NUM");
    int bells = tm.bells;
    tm.t->CursorAddress = 2;  // protected
    tm.key(TK_EEOF);
    tm.key(TK_DEL);
    // Each of the two refused keys on the protected position rings once.
    EXPECT_EQ(tm.bells, bells + 2);
}

TEST(Keys, EraseInput)
{
    Term tm;
    tm.host(LoginScreen());
    tm.type("AB");
    tm.t->CursorAddress = 81;
    tm.type("CD");
    tm.key(TK_EINP);
    EXPECT_EQ(tm.row(0), " USER          PASS                NUM");
    EXPECT_EQ(tm.row(1), "");
    // Both input fields are cleared and their MDT bits reset; the cursor homes to 6.
    EXPECT_EQ(tm.cursor(), 6);
    EXPECT_EQ(tm.t->Host[5] & FA_MDT, 0);
    EXPECT_EQ(tm.t->Host[0], 0xE0) << "protected fields keep their text and attribute";
}

TEST(Keys, CursorMovement)
{
    Term tm;
    tm.host(LoginScreen());
    struct Step {
        int key;
        int from, to;
    };
    // Up from 5: 5 - 80 = -75, plus 1920 gives 1845. Down from 1900: 1980 mod 1920 = 60. New Line
    // from 10 lands on the attribute at 80 and moves on to 81; from 81, row 2 starts at 160,
    // inside an unprotected field.
    const Step steps[] = {
        {TK_TAB, 6, 26},        {TK_TAB, 26, 41},     {TK_TAB, 41, 81},      {TK_TAB, 81, 6},
        {TK_TAB, 10, 26},       {TK_BACKTAB, 10, 6},  {TK_BACKTAB, 6, 81},   {TK_BACKTAB, 26, 6},
        {TK_BACKTAB, 85, 81},   {TK_HOME, 500, 6},    {TK_NEWLINE, 10, 81},  {TK_NEWLINE, 81, 160},
        {TK_UP, 5, 1845},       {TK_DOWN, 1900, 60},  {TK_LEFT, 0, 1919},    {TK_RIGHT, 1919, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.key) + " from " + std::to_string(s.from));
        tm.t->CursorAddress = s.from;
        tm.key(s.key);
        EXPECT_EQ(tm.cursor(), s.to);
    }
}

TEST(Keys, UnformattedScreen)
{
    Term tm;
    tm.host(Rec({{0xF5, 0xC3}, Ebc("HELLO")}));
    tm.t->CursorAddress = 1917;
    tm.type("WXYZ");  // wraps round to the top
    EXPECT_EQ(tm.t->Host[1919], EbcdicToDisplay(0xE8));
    // W, X and Y fill 1917-1919, and Z wraps round to overwrite H at 0.
    EXPECT_EQ(tm.row(0), "ZELLO");
    tm.t->CursorAddress = 77;
    tm.key(TK_TAB);
    EXPECT_EQ(tm.cursor(), 0);
    tm.t->CursorAddress = 1;
    tm.key(TK_EEOF);
    // Without fields the field end is 1919, so EEOF at 1 clears the rest of the screen.
    EXPECT_EQ(tm.row(0), "Z");
    EXPECT_EQ(tm.row(23), "");
}

TEST(Keys, DupAndFieldMark)
{
    Term tm;
    tm.host(LoginScreen());
    tm.key(TK_DUP);
    EXPECT_EQ(tm.t->Host[6], DC_DUP);
    // Dup fills 6 and then tabs to 26, the next input field.
    EXPECT_EQ(tm.cursor(), 26);
    tm.key(TK_FLDMARK);
    EXPECT_EQ(tm.t->Host[26], DC_FM);
    tm.key(TK_ENTER);
    // The field mark leaves the cursor at 27. Each modified field is sent after its own SBA,
    // carrying the dup and field mark codes.
    EXPECT_EQ(Hex(tm.lastRecord()), Hex(Rec({{0x7D}, BA(27), SBA(6), {0x1C}, SBA(26), {0x1E}})));
}

TEST(Keys, CharactersOutsideTheCodePageRingTheBell)
{
    Term tm;
    tm.host(LoginScreen());
    for (uint32_t u : {0x80u, 0x9Fu, 0x20ACu, 0x4E00u}) {
        int bells = tm.bells;
        tn3270_type_char(tm.t, u);
        EXPECT_EQ(tm.bells, bells + 1) << u;
        // Each refused code point leaves the cursor at 6.
        EXPECT_EQ(tm.cursor(), 6);
    }
    TE3270SetCodePage(tm.t, Cp3270Find("1140"));
    tn3270_type_char(tm.t, 0x20AC);
    tm.key(TK_ENTER);
    // Under code page 1140 the euro sign is accepted and sent as one byte.
    EXPECT_EQ(Hex(tm.lastRecord()), Hex(Rec({{0x7D}, BA(7), SBA(6), {0x9F}})));
}

TEST(Keys, TypedDollarAndHostDollarAgree)
{
    Term tm;
    tm.host(Rec({{0xF5, 0xC3}, SF(0x00), {0x5B}, SBA(5)}));
    tm.t->CursorAddress = 2;
    tm.type("$");
    // The host's dollar sign and a typed one map to the same display code.
    EXPECT_EQ(tm.t->Host[1], tm.t->Host[2]);
    EXPECT_EQ(tm.row(0), " $$");
}

// ---- Key map sequences and the type-ahead queue ----------------------------------------------

TEST(KeyMap, SequencesReachTheirFunctions)
{
    struct Case {
        Bytes bytes;
        Bytes reply;  // of the attention, or empty
    };
    const Case cases[] = {
        {{0x1B, '='}, {0x7C}}, {{0x1B, '1'}, {0xF1}}, {{0x1B, '+'}, {0x4C}}, {{0x1B, '^'}, {0xC6}},
        {{0x10, '2'}, {0x6E}}, {{0x0D}, {0x7D}},      {{0x1A}, {0x6D}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.bytes));
        Term tm;
        tm.host(Rec({{0xF5, 0xC3}, SF(0x20)}));
        DataFromTerminal(tm.t, c.bytes.data(), static_cast<int>(c.bytes.size()));
        TN3270_tx_send_attempt(tm.t);
        ASSERT_FALSE(tm.records.empty());
        // Only the first byte, the AID, is compared, after the bytes go in through
        // DataFromTerminal and the send is attempted.
        EXPECT_EQ(tm.lastRecord()[0], c.reply[0]);
    }
}

TEST(KeyMap, UnknownSequenceRingsAndDropsTheRest)
{
    Term tm;
    tm.host(LoginScreen());
    const unsigned char bytes[] = {0x1B, 'x', 'A', 'B'};
    DataFromTerminal(tm.t, bytes, 4);
    // ESC x is no known sequence: it rings once, and the A and B after it in the same call are
    // dropped.
    EXPECT_EQ(tm.bells, 1);
    EXPECT_EQ(tm.row(0), " USER          PASS                NUM");
    tm.type("C");  // the keyboard goes on
    EXPECT_EQ(tm.row(0), " USER C        PASS                NUM");
    // Recognised sequences bound to nothing do nothing.
    const unsigned char xoff[] = {0x13};
    DataFromTerminal(tm.t, xoff, 1);
    // 0x13 is recognised but bound to nothing, so there is no further bell.
    EXPECT_EQ(tm.bells, 1);
}

TEST(KeyMap, SequenceSplitAcrossCalls)
{
    Term tm;
    tm.host(LoginScreen());
    const unsigned char esc = 0x1B, three = '3';
    DataFromTerminal(tm.t, &esc, 1);
    EXPECT_TRUE(tm.records.empty());
    DataFromTerminal(tm.t, &three, 1);
    TN3270_tx_send_attempt(tm.t);
    ASSERT_EQ(tm.records.size(), 1u);
    // The escape held from the first call joins the 3 from the second, giving PF3.
    EXPECT_EQ(tm.lastRecord()[0], 0xF3);
    // Escape pressed, then "=" typed as a key of its own.
    tm.host(Rec({{0xF1, 0x02}}));
    tm.key(0x1B);
    tm.type("=");
    ASSERT_EQ(tm.records.size(), 2u);
    // ESC and "=" arriving as separate keys still combine, giving the PF12 AID.
    EXPECT_EQ(tm.lastRecord()[0], 0x7C);
}

TEST(KeyMap, TypeAheadIsBounded)
{
    Term tm;
    tm.host(Rec({{0xF5, 0xC3}}));
    tm.key(TK_PA1);
    for (int i = 0; i < 120; ++i)
        tm.type("A");
    EXPECT_EQ(tm.t->taCount, TN_TYPEAHEAD);
    // PA1 locks the keyboard; each character beyond TN_TYPEAHEAD rings and is dropped.
    EXPECT_EQ(tm.bells, 120 - TN_TYPEAHEAD);
    tm.host(Rec({{0xF1, 0x02}}));
    EXPECT_EQ(tm.t->taCount, 0);
    EXPECT_EQ(tm.row(0).size(), static_cast<size_t>(80));
    // On restore the queue empties onto the unformatted screen: 80 characters on row 0, the rest
    // on row 1.
    EXPECT_EQ(tm.row(1).size(), static_cast<size_t>(TN_TYPEAHEAD - 80));
}

TEST(KeyMap, AUsersMapReplacesTheBuiltInOneOnlyWhenWhole)
{
    Term tm;
    tm.host(LoginScreen());
    std::string error;
    // Ctrl+A is PF1 and Ctrl+G Enter in this map; ESC 1 is nothing now.
    EXPECT_TRUE(TE3270LoadKeyMap(tm.t, "mine { pfk1 = '^a'; enter = '^g'; }", "mine", &error)) << error;
    const unsigned char esc1[] = {0x1B, '1'}, ctrlA = 0x01;
    int bells = tm.bells;
    DataFromTerminal(tm.t, esc1, 2);
    // The loaded map drops the built-in sequences, so ESC 1 rings.
    EXPECT_EQ(tm.bells, bells + 1);
    DataFromTerminal(tm.t, &ctrlA, 1);
    TN3270_tx_send_attempt(tm.t);
    ASSERT_EQ(tm.records.size(), 1u);
    EXPECT_EQ(tm.lastRecord()[0], 0xF1);
    // Broken maps leave the map in use as it is.
    for (const char* bad : {"mine { pfk1 = '^a' }", "other { enter = '^m'; }", "", "mine { }"}) {
        // A missing semicolon, a map of another name, empty text and an empty map each fail with a
        // message.
        EXPECT_FALSE(TE3270LoadKeyMap(tm.t, bad, "mine", &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_FALSE(TE3270LoadKeyMap(tm.t, nullptr, nullptr, &error));
    tm.host(Rec({{0xF1, 0x02}}));
    const unsigned char ctrlG = 0x07;
    DataFromTerminal(tm.t, &ctrlG, 1);
    TN3270_tx_send_attempt(tm.t);
    ASSERT_EQ(tm.records.size(), 2u);
    // After the failed loads Ctrl+G still sends Enter, so the earlier map stayed in use.
    EXPECT_EQ(tm.lastRecord()[0], 0x7D);
}
