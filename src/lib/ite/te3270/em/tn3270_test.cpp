// The record layer: records collected up to their end, TN3270E headers,
// inbound records split over the network buffer, the terminal type, the
// screen hash, the application's own text, a new connection.
#include <gtest/gtest.h>

#include "te3270_testutil.h"

// The two command bytes and 14 text bytes arrive as pieces of 4, 5 and 7 bytes, and the screen
// stays blank until the last piece comes with rxEOR set.
TEST(Records, InterpretedOnlyAtTheEndOfRecord)
{
    Term tm;
    Bytes r = Rec({{0xF5, 0xC3}, Ebc("SPLIT IN THREE")});
    tn3270_output(tm.t, r.data(), 4);
    tn3270_output(tm.t, r.data() + 4, 5);
    EXPECT_EQ(tm.row(0), "");
    tm.t->rxEOR = 1;
    tn3270_output(tm.t, r.data() + 9, static_cast<int>(r.size()) - 9);
    EXPECT_EQ(tm.row(0), "SPLIT IN THREE");
}

TEST(Records, OutsideThreeTwoSeventyModeHostBytesAreDropped)
{
    Term tm;
    // While out of 3270 mode host bytes are discarded, and SetIn3270(1, 1) must report 1 before
    // the second write shows.
    SetIn3270(tm.t, 0, 0);
    tm.host(Rec({{0xF5, 0xC3}, Ebc("NO")}));
    EXPECT_EQ(tm.row(0), "");
    EXPECT_EQ(SetIn3270(tm.t, 1, 1), 1);
    tm.host(Rec({{0xF5, 0xC3}, Ebc("YES")}));
    EXPECT_EQ(tm.row(0), "YES");
}

TEST(Records, AHostThatNeverEndsARecordCannotGrowTheBuffer)
{
    Term tm;
    // Twenty chunks of 64 KiB with no end of record must leave Ibuf within TN_IBUF_SIZE.
    Bytes chunk(65536, 0x40);
    for (int i = 0; i < 20; ++i)
        tn3270_output(tm.t, chunk.data(), static_cast<int>(chunk.size()));
    EXPECT_LE(tm.t->Ibuf.size(), static_cast<size_t>(TN_IBUF_SIZE));
    tm.t->rxEOR = 1;
    tn3270_output(tm.t, nullptr, 0);  // the oversized record is dropped
    EXPECT_EQ(tm.row(0), "");
    // The overflow is forgotten after its end of record, so the next record is shown normally.
    tm.host(Rec({{0xF5, 0xC3}, Ebc("AFTER")}));
    EXPECT_EQ(tm.row(0), "AFTER");
}

TEST(TN3270E, HeaderDecidesAndRepliesCarryOne)
{
    Term tm;
    // A leading 0x00 switches TN3270E on even though the connection was opened without it.
    tm.host(Rec({{0x00, 0x00, 0x00, 0x00, 0x01}, {0xF5, 0xC3}, Ebc("E MODE"), SF(0x00)}));
    EXPECT_TRUE(tm.t->bTN3270E);
    EXPECT_EQ(tm.row(0), "E MODE");
    // Other data types never reach the screen.
    for (unsigned char type : {TN3270E_DT_SCS_DATA, TN3270E_DT_RESPONSE, TN3270E_DT_BIND_IMAGE,
                               TN3270E_DT_NVT_DATA, TN3270E_DT_SSCP_LU_DATA}) {
        tm.host(Rec({{type, 0x00, 0x00, 0x00, 0x02}, {0xF5, 0xC3}, Ebc("WRONG")}));
        EXPECT_EQ(tm.row(0), "E MODE") << int(type);
    }
    tm.host({0x00, 0x00});  // too short to hold a header
    EXPECT_EQ(tm.row(0), "E MODE");
    tm.type("X");  // at 0: the only field wraps round from 7 to 5
    tm.key(TK_ENTER);
    ASSERT_EQ(tm.records.size(), 1u);
    // The reply is a five-byte 3270-data header, then the AID, the cursor address and the modified
    // field from 7.
    EXPECT_EQ(Hex(tm.lastRecord()), Hex(Rec({{0x00, 0x00, 0x00, 0x00, 0x00, 0x7D}, BA(1), SBA(7), Ebc("X MODE")})));
}

TEST(TN3270E, LargeRecordLeavesInPartsWithOneHeader)
{
    Term tm;
    tm.host({0x00, 0x00, 0x00, 0x00, 0x00, 0xF5, 0xC3});
    tm.host({0x00, 0x00, 0x00, 0x00, 0x00, 0xF2});  // Read Buffer: 1923 bytes
    tm.host({0x00, 0x00, 0x00, 0x00, 0x00, 0xF2});
    ASSERT_EQ(tm.records.size(), 2u);
    for (const Bytes& r : tm.records) {
        // 1923 is the AID, two cursor address bytes and the 1920 positions of 24 x 80; each reply
        // is its own record with one header.
        EXPECT_EQ(r.size(), 5u + 1923);
        EXPECT_EQ(Hex(Bytes(r.begin(), r.begin() + 6)), "00 00 00 00 00 60");
    }
    // 27 x 132: more than the network buffer; the parts carry one header.
    Term big(4);
    big.host({0x00, 0x00, 0x00, 0x00, 0x00, 0x7E, 0xC3});
    big.host({0x00, 0x00, 0x00, 0x00, 0x00, 0xF2});
    ASSERT_EQ(big.records.size(), 1u);
    // 5 header bytes, 3 for AID and cursor, and 3564 positions (27 x 132) form one record even
    // though netbuf sent them in parts.
    EXPECT_EQ(big.lastRecord().size(), 5u + 3 + 3564);
}

TEST(TN3270E, NewConnectionStartsAfresh)
{
    // An unsent reply (offline) and a partial host record are both pending when the connection is
    // renewed without TN3270E.
    Term tm;
    tm.host(Rec({{0x00, 0x00, 0x00, 0x00, 0x00}, {0xF5, 0xC3}, SF(0x00)}));
    tm.online = false;
    tm.type("A");
    tm.key(TK_ENTER);
    Bytes partial = {0xF5};
    tn3270_output(tm.t, partial.data(), 1);
    TE3270Connected(tm.t, false);
    tm.online = true;
    EXPECT_FALSE(tm.t->bTN3270E);
    EXPECT_FALSE(KeyboardLocked(tm.t));
    EXPECT_TRUE(tm.t->Ibuf.empty());
    EXPECT_EQ(tm.t->netbufLen, 0);
    tm.host(Rec({{0xF1, 0xC3}, SBA(80), Ebc("PLAIN")}));
    EXPECT_EQ(tm.row(1), "PLAIN");
    tm.key(TK_PA1);
    // With the header flag reset, PA1 goes out as the bare AID 6C.
    EXPECT_EQ(Hex(tm.lastRecord()), "6C");
}

TEST(TerminalType, FromTheAlternateSize)
{
    struct Case {
        int model, extended;
        const char* type;
    };
    const Case cases[] = {
        {1, 0, "IBM-3278-2"}, {2, 0, "IBM-3278-3"}, {3, 1, "IBM-3278-4-E"}, {4, 1, "IBM-3278-5-E"},
        {9, 0, "IBM-3278-2"},
    };
    for (const Case& c : cases) {
        Term tm(c.model);
        EXPECT_STREQ(tn3270_ttype(tm.t, c.extended), c.type);
    }
}

TEST(ScreenHash, FieldLayoutOnly)
{
    Term tm;
    // An empty screen adds nothing, so the result is the MD5 of empty input.
    EXPECT_STREQ(ScreenHash(tm.t), "d41d8cd98f00b204e9800998ecf8427e");
    tm.host(Rec({{0xF5, 0xC3}, SF(0x20)}));
    EXPECT_STREQ(ScreenHash(tm.t), "c686fcb6378af86c90d67e929da5c081");  // MD5("0 0")
    tm.host(Rec({{0xF5, 0xC3}, SF(0x20), Ebc("TEXT"), SBA(100), SF(0x00)}));
    std::string a = ScreenHash(tm.t);
    tm.host(Rec({{0xF5, 0xC3}, SF(0x28), Ebc("OTHER"), SBA(100), SF(0x01)}));
    // Attributes and text changed while the fields stay at 0 and 100 leave the hash unchanged;
    // moving the second field to 101 changes it.
    EXPECT_EQ(a, ScreenHash(tm.t));
    tm.host(Rec({{0xF5, 0xC3}, SF(0x20), SBA(101), SF(0x00)}));
    EXPECT_NE(a, ScreenHash(tm.t));
}

TEST(ApplicationText, WrittenAsAFieldAtRowAndColumn)
{
    Term tm;
    TN3270_WriteToEmulator(tm.t, TNF_PROTHIGH, 23, 1, "Kestrel $ 1");
    EXPECT_EQ(tm.row(22), " Kestrel $ 1");
    // Row 23 column 1 puts the attribute at 22 x 80 = 1760, which row text shows as the leading
    // space.
    EXPECT_EQ(tm.t->Host[22 * 80], 0xE8);
    TN3270_WriteToEmulator(tm.t, TNF_RED, 2, 5, "red");
    EXPECT_EQ(tm.row(1), "     red");
    // Row 2 column 5 puts the red field's attribute at 84, and its colour is taken from there.
    EXPECT_EQ((tm.t->HostAttrs[84] & HA_FG_MASK) >> HA_FG_SHIFT, (uint32_t)CC_RED);
    TN3270_WriteToEmulator(tm.t, 0, 99, 1, "off the screen");
    TN3270_WriteToEmulator(tm.t, 0, 1, 0, "off the screen");
    EXPECT_EQ(tm.row(0), "");
}
