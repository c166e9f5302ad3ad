// 3270 data stream wire constants: commands, write control character bits,
// orders, attribute pair types, structured fields, AIDs, and the buffer
// address code. Everything here is as a 3270 puts it on the wire.
#pragma once

#include <cstdint>

// Commands (first byte of a host record); each has a CCW and an SNA code.
enum : unsigned char {
    CMD_W = 0x01, CMD_SNA_W = 0xF1,
    CMD_EW = 0x05, CMD_SNA_EW = 0xF5,
    CMD_EWA = 0x0D, CMD_SNA_EWA = 0x7E,
    CMD_EAU = 0x0F, CMD_SNA_EAU = 0x6F,
    CMD_RB = 0x02, CMD_SNA_RB = 0xF2,
    CMD_RM = 0x06, CMD_SNA_RM = 0xF6,
    CMD_SNA_RMA = 0x6E,
    CMD_WSF = 0x11, CMD_SNA_WSF = 0xF3,
};

// Write control character.
enum : unsigned char {
    WCC_RESET = 0x40,
    WCC_ALARM = 0x04,
    WCC_RESTORE = 0x02,
    WCC_RESET_MDT = 0x01,
};

// Orders.
enum : unsigned char {
    ORDER_PT = 0x05,
    ORDER_GE = 0x08,
    ORDER_SBA = 0x11,
    ORDER_EUA = 0x12,
    ORDER_IC = 0x13,
    ORDER_SF = 0x1D,
    ORDER_SA = 0x28,
    ORDER_SFE = 0x29,
    ORDER_YALE = 0x2B,
    ORDER_MF = 0x2C,
    ORDER_RA = 0x3C,
};

// Field attribute bits (low six bits as sent).
enum : unsigned char {
    FA_PROTECT = 0x20,
    FA_NUMERIC = 0x10,
    FA_DISPLAY_MASK = 0x0C,
    FA_INTENSIFIED = 0x08,
    FA_NONDISPLAY = 0x0C,
    FA_RESERVED = 0x02,
    FA_MDT = 0x01,
};

// Attribute pair types of SFE, MF and SA.
enum : unsigned char {
    XA_ALL = 0x00,
    XA_HIGHLIGHT = 0x41,
    XA_FOREGROUND = 0x42,
    XA_BACKGROUND = 0x45,
    XA_3270 = 0xC0,
    XA_OUTLINING = 0xC2,
};

// Structured fields.
enum : unsigned char {
    SF_READ_PARTITION = 0x01,
    SF_ERASE_RESET = 0x03,
    SF_SET_REPLY_MODE = 0x09,
    SF_OUTBOUND_3270DS = 0x40,
    SF_RP_QUERY = 0x02,
    SF_RP_QUERY_LIST = 0x03,
    SF_RPQ_LIST = 0x00,
    SF_RPQ_EQUIV = 0x40,
    SF_RPQ_ALL = 0x80,
};

// Reply modes of Set Reply Mode.
enum : unsigned char {
    SRM_FIELD = 0x00,
    SRM_EXTENDED_FIELD = 0x01,
    SRM_CHARACTER = 0x02,
};

// Attention identifiers.
enum : unsigned char {
    AID_NONE = 0x60,
    AID_ENTER = 0x7D,
    AID_CLEAR = 0x6D,
    AID_PA1 = 0x6C,
    AID_PA2 = 0x6E,
    AID_PA3 = 0x6B,
    AID_TREQ = 0xF0,
    AID_SF = 0x88,
};

// TN3270E header data types (RFC 2355).
enum : unsigned char {
    TN3270E_DT_3270_DATA = 0x00,
    TN3270E_DT_SCS_DATA = 0x01,
    TN3270E_DT_RESPONSE = 0x02,
    TN3270E_DT_BIND_IMAGE = 0x03,
    TN3270E_DT_UNBIND = 0x04,
    TN3270E_DT_NVT_DATA = 0x05,
    TN3270E_DT_REQUEST = 0x06,
    TN3270E_DT_SSCP_LU_DATA = 0x07,
    TN3270E_DT_PRINT_EOJ = 0x08,
};
constexpr int TN3270E_HEADER_SIZE = 5;

// The six-bit code of 12-bit buffer addresses and of field attributes sent
// back to the host.
extern const unsigned char CIABuffer[64];

// A two-byte buffer address: 12-bit when the first byte has bit 0x40 set,
// else 14-bit.
inline int DecodeBA(unsigned char b1, unsigned char b2)
{
    if (b1 & 0x40)
        return ((b1 & 0x3F) << 6) | (b2 & 0x3F);
    return ((b1 & 0x3F) << 8) | b2;
}

// 12-bit form; addresses of every model (below 4096) fit.
inline void EncodeBA(int address, unsigned char out[2])
{
    out[0] = CIABuffer[(address >> 6) & 0x3F];
    out[1] = CIABuffer[address & 0x3F];
}
