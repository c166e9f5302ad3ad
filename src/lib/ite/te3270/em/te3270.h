// The 3270 terminal of one session: the presentation space with its fields
// and attributes, the outbound data stream interpreter, the inbound side
// (attention keys, read commands, keyboard functions), the 3270 keyboard
// with its type-ahead queue, and the record layer between the Telnet
// connection and the data stream.
//
// Headless: the record talks to its surroundings only through the hooks of
// `te3270host` (send bytes, send end of record, bell, repaint), so the same
// terminal runs in a window, in tests, under the fuzzer and in
// kestrel-replay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tn3270ds.h"

struct Cp3270;
struct te3270state;

// Largest model: 27 x 132.
constexpr int TN_MAX_POSITIONS = 3564;
constexpr int TN_MAX_LINES = 43;
constexpr int TN_MAX_COLUMNS = 132;
// A host record is collected up to this size; a bigger one is dropped.
constexpr int TN_IBUF_SIZE = 916384;
// One inbound record, built whole before it is handed to the network: a
// Read Buffer of the largest model with a field attribute in every position
// (SF and its code) plus AID, cursor address and a TN3270E header fits.
constexpr int TN_INBUF_SIZE = 8192;
// What the network layer takes at once.
constexpr int TN_NETBUF_SIZE = 2048;
// Type-ahead: entries queued while the keyboard is locked.
constexpr int TN_TYPEAHEAD = 95;

// Field and colour classes: index of fgcolor/bgcolor.
enum TNFIELD {
    TNF_PROTHIGH = 0,
    TNF_PROTUNHIGH,
    TNF_UNPROTHIGH,
    TNF_UNPROTUNHIGH,
    TNF_DEFAULT,
    TNF_BLUE,
    TNF_RED,
    TNF_PINK,
    TNF_GREEN,
    TNF_TURQUOISE,
    TNF_YELLOW,
    TNF_BLACK,
    TNF_WHITE,
    TNF_EXTENDED,
    TNF_INVALID,
};
constexpr int TN_COLORS = 13;

// HostAttrs word: background bits 0-3, foreground 8-11, highlight 12-15.
enum : uint32_t {
    HA_BG_MASK = 0x000F,
    HA_FG_MASK = 0x0F00,
    HA_FG_SHIFT = 8,
    HA_HL_MASK = 0xF000,
    HA_HL_SHIFT = 12,
};
// Highlight codes.
enum : int {
    HL_NONE = 0,
    HL_DEFAULT = 1,
    HL_GE = 2,
    HL_REVERSE = 4,
    HL_UNDERSCORE = 8,
    HL_BLINK = 12,
};
// Colour codes.
enum : int {
    CC_NONE = 0,
    CC_BLUE = 2,
    CC_RED,
    CC_PINK,
    CC_GREEN,
    CC_TURQUOISE,
    CC_YELLOW,
    CC_BLACK,
    CC_WHITE,
    CC_DEFAULT = 11,
};
// The word a Start Field Extended starts from: highlight 1, both colours 11.
constexpr uint32_t HA_SFE_BASE = (HL_DEFAULT << HA_HL_SHIFT) | (CC_DEFAULT << HA_FG_SHIFT) | CC_DEFAULT;

// FA flags.
enum : unsigned char {
    FA_IS_ATTRIBUTE = 0x01,
    FA_IS_GE = 0x02,
};

// Display code fixed points.
enum : unsigned char {
    DC_NULL = 0x00,
    DC_SPACE = 0x10,
    DC_ZERO = 0x20,
    DC_DUP = 0xC0,
    DC_FM = 0xC1,
};

// Keyboard functions (values as the key table gives them).
enum ctlrfcn {
    FCN_NULL = 0,
    FCN_RESET = 2,
    FCN_MAKE_SHIFT = 5,
    FCN_BREAK_SHIFT,
    FCN_MAKE_ALT,
    FCN_BREAK_ALT,
    FCN_MAKE_CTRL,
    FCN_CAPS_LOCK,
    FCN_MONOCASE,
    FCN_DVCNL,
    FCN_CHARACTER = 13,
    FCN_SPACE = 16,
    FCN_DP,
    FCN_FM,
    FCN_AID,
    FCN_ATTN,
    FCN_EINP = 23,
    FCN_EEOF,
    FCN_DELETE,
    FCN_INSRT,
    FCN_TAB,
    FCN_BTAB,
    FCN_NL,
    FCN_HOME,
    FCN_UP,
    FCN_DOWN,
    FCN_RIGHT,
    FCN_LEFT,
    FCN_LEFT2,
    FCN_RIGHT2,
    FCN_TEST = 22,
    FCN_ERASE = 46,
};

// What the terminal needs from its surroundings. Every hook may be null.
struct te3270host {
    void* ctx = nullptr;
    // Data bytes of an inbound record as the data stream has them; the
    // connection doubles 0xFF on the wire. Returns the bytes taken.
    int (*send)(void* ctx, const unsigned char* bytes, int count) = nullptr;
    // IAC EOR after the last part of a record.
    void (*sendEOR)(void* ctx) = nullptr;
    bool (*connected)(void* ctx) = nullptr;
    void (*bell)(void* ctx) = nullptr;
    // The partition changed size (Erase/Write, Erase/Write Alternate).
    void (*resized)(void* ctx, int lines, int columns) = nullptr;
};

// Status (operator information) of one session.
struct te3270oia {
    unsigned char ownership = 0;  // 0x04 3270 mode, 0x10 host wrote, 0x80 insert
    bool sysLocked = false;       // X SYSTEM: an attention waits for the host
    bool termWait = false;        // between an attention and the host's next write
};

struct te3270 {
    // Surroundings.
    te3270host host;
    void* m_pThis = nullptr;

    // Geometry.
    int NumberLines = 24, NumberColumns = 80, ScreenSize = 1920;
    int MaxNumberLines = 24, MaxNumberColumns = 80;
    int emode = 1;
    int extattr = 0;
    int current_emulation = 0;
    // Display metrics for the Usable Area query reply (the window sets its
    // own); 0 when unknown, and the reply is then left out.
    int dpiX = 96, dpiY = 96, cellWidth = 8, cellHeight = 16;

    // Presentation space.
    unsigned char Host[TN_MAX_POSITIONS];
    unsigned char FA[TN_MAX_POSITIONS];
    uint32_t HostAttrs[TN_MAX_POSITIONS];
    int CursorAddress = 0;
    int BufferAddress = 0;
    int Lowest = TN_MAX_POSITIONS, Highest = -1;
    unsigned char linemark[TN_MAX_LINES];
    uint32_t gCurrentSA = 0;
    uint32_t fgcolor[TN_COLORS], bgcolor[TN_COLORS];

    // Character sets: the host code page (what EBCDIC means on screen and
    // which EBCDIC a typed character becomes).
    const Cp3270* codepage = nullptr;

    // Inbound.
    int AidByte = 0;
    int HadAid = 0;
    int InsertMode = 0;
    unsigned char InBuffer[TN_INBUF_SIZE];
    int InHead = 0;   // next free byte
    int InTail = 0;   // first byte not yet handed to the network
    bool inboundOverflow = false;

    // Outbound.
    int LastWasTerminated = 1;
    bool bCommandLast = false;
    bool needGE = false;
    int OutputClock = 1;
    // Set Reply Mode: how reads report attributes; in character mode the
    // attribute types (0x41, 0x42, 0x45) that come back as SA orders.
    int replyMode = SRM_FIELD;
    unsigned char replyAttrs[8] = {};
    int replyAttrCount = 0;
    int OptHome = 0, OptLeftMargin = 0, OptAPLmode = 0, OptNullProcessing = 0, OptZonesMode = 0,
        OptEnterNL = 0, OptColFieldTab = 0, OptPacing = 0, OptAlphaInNumeric = 0, OptWordWrap = 0;
    unsigned char OptColTabs[TN_MAX_COLUMNS];

    // Network.
    std::vector<unsigned char> Ibuf;  // host bytes of the record being collected
    bool ibufOverflow = false;        // the record outgrew Ibuf: dropped at its end
    int In3270 = 0;
    int Sent3270TerminalType = 0;
    int rxEOR = 0;
    unsigned char netbuf[TN_NETBUF_SIZE];
    int netbufLen = 0;
    int nettxflag = 0;
    bool bTN3270E = false;
    bool bSendHeader = true;
    char tn3270term[128] = {};

    // Status.
    te3270oia oia;
    char status_msg[100] = {};

    // Keyboard.
    te3270state* headOfControl = nullptr;
    const te3270state* controlPointer = nullptr;
    bool InControl = false;
    uint16_t typeahead[TN_TYPEAHEAD];
    int taHead = 0, taCount = 0;
    bool m_bDesBS = false;

    // Last screen hash (ScreenHash returns a pointer into it).
    char hash[33] = {};
};
using TN32 = te3270;
using LPTN32 = te3270*;

// ---- Record (te3270.cpp) ----------------------------------------------------
te3270* TE3270Init(te3270* record);
void TE3270Destroy(te3270* record);
// Chooses the model (1-4, anything else is model 2) and makes its alternate
// size current.
void set_emulation_screen_sizes(te3270* t);
// Another model: the screen goes back to the default 24 x 80, cleared, as
// a terminal just switched on.
void TE3270SetModel(te3270* t, int emode);
// Host code page; null gives 037.
void TE3270SetCodePage(te3270* t, const Cp3270* cp);

// ---- Presentation space -------------------------------------------------------
inline bool IsFA(const te3270* t, int p) { return t->Host[p] >= 0xC0 && (t->FA[p] & FA_IS_ATTRIBUTE); }
int FieldInc(const te3270* t, int p);
int FieldDec(const te3270* t, int p);
int FieldAttributes(const te3270* t, int p);
bool Formatted(const te3270* t);
// The field attribute after the one at fa, wrapping; fa itself when it is
// the only one.
int NextField(const te3270* t, int fa);
// Field attribute position of the field holding p, or -1 on an unformatted
// screen.
int FieldStart(const te3270* t, int p);
void ModifyMdt(te3270* t, int p, int on);
void AddHost(te3270* t, int p, unsigned char c);
void MarkChanged(te3270* t, int p);
void MarkAllChanged(te3270* t);
void Clear3270(te3270* t);
void init_system(te3270* t);
void loadDefaultColors(te3270* t);
TNFIELD GetAttributeColor(int code);
// Colours of a TNFIELD class; an index outside the table gives 0 (get) or
// changes nothing and returns 0 (set).
uint32_t GetFGColor(const te3270* t, int field);
uint32_t GetBGColor(const te3270* t, int field);
int SetFGColor(te3270* t, int field, uint32_t colour);
int SetBGColor(te3270* t, int field, uint32_t colour);
TNFIELD FieldClass(int attribute);

// ---- Translations -------------------------------------------------------------
unsigned char EbcdicToDisplay(unsigned c);
unsigned char DisplayToEbcdic(unsigned c);
unsigned char DC_Type(unsigned c);
// The character a position shows, as Unicode: blanks for nulls, field
// attributes and non-display fields.
uint32_t TE3270CellChar(const te3270* t, int p);
// What a character stored after a Graphic Escape shows; a blank for codes
// the set does not have.
uint32_t GraphicEscapeChar(unsigned char c);
// The rows of the partition as UTF-8 text, trailing blanks trimmed.
std::string TE3270RowText(const te3270* t, int row);
// Display code of a Unicode character in the host code page, or -1.
int UnicodeToDisplay(const te3270* t, uint32_t u);

// ---- Outbound data stream (outbound.cpp) -----------------------------------------
int DataFromNetwork(te3270* t, const unsigned char* buffer, int count, int control);
void Init3270(te3270* t);
void Stop3270(te3270* t);
// Query replies; flags 0x01 Implicit Partition, 0x02 Color, 0x04
// Highlighting, 0x08 Reply Modes, 0x10 Usable Area and Character Sets,
// 0x20 Summary.
void DoWSFQueryList(te3270* t, int flags);

// ---- Inbound data stream (inbound.cpp) -------------------------------------------
// Clears the partition and gives it the default (24 x 80) or the alternate
// size (Erase/Write, Erase/Write Alternate, the Clear key).
void ErasePartition(te3270* t, bool alternate);
// One inbound record is built whole, then handed to the network layer.
void BeginInbound(te3270* t);
void AddChar(te3270* t, unsigned char c);
void EndInbound(te3270* t);
bool FlushInbound(te3270* t);
int AcceptFunction(te3270* t, ctlrfcn fcn, int code);
void SendToIBM(te3270* t);
void DoReadModified(te3270* t, int command);
void DoReadBuffer(te3270* t);
void init_inbound(te3270* t);
void init_ctlr(te3270* t);
void KeyboardRestore(te3270* t);
bool KeyboardLocked(const te3270* t);

// ---- Keyboard (keyboard.cpp) -----------------------------------------------------
// Key identifiers of the application that the 3270 keyboard knows.
enum : int {
    TK_UP = 276, TK_DOWN = 277, TK_RIGHT = 278, TK_LEFT = 279, TK_HOME = 280,
    TK_INS = 300, TK_DEL = 301, TK_BS = 319,
    TK_PF1 = 1120,  // to TK_PF1 + 23
    TK_PA1 = 1144,  // to TK_PA1 + 2
    TK_BACKTAB = 1147, TK_CLEAR = 1148, TK_EINP = 1149, TK_EEOF = 1150, TK_ATTN = 1151,
    TK_REDISPLAY = 1152, TK_NEWLINE = 1153, TK_FLDMARK = 1162, TK_DUP = 1163,
    TK_MASTERRESET = 1164, TK_ERASE = 1166, TK_ERASEFIELD = 1167, TK_RESET = 1174,
    // Enter and Tab arrive as the characters CR and HT.
    TK_ENTER = 13, TK_TAB = 9,
};
int tn3270_input(te3270* t, int key);
int DataFromTerminal(te3270* t, const unsigned char* bytes, int count);
// Types a Unicode character (as a key of the host code page).
int tn3270_type_char(te3270* t, uint32_t u);
bool TerminalIn(te3270* t);
void InitMapping(te3270* t);
// Replaces the key map by the entry `entry` ("generic" when null) of a map
// in the key map language. A map with an error anywhere changes nothing
// and gives false with the reason.
bool TE3270LoadKeyMap(te3270* t, const char* text, const char* entry, std::string* error);
void init_keyboard(te3270* t);
int ascii_to_index(const char* name);

// ---- Record layer (tn3270.cpp) ---------------------------------------------------
// Host bytes of a record; with rxEOR set by the caller the record is
// complete and is interpreted.
void tn3270_output(te3270* t, const unsigned char* bytes, int count);
// Host bytes as recordings hold them (data with 0xFF doubled, IAC EOR after
// each record; other Telnet commands skipped), fed as the data pump does:
// each record end reported, what the terminal answers sent. `iac` carries
// an IAC split between two calls.
void TE3270FeedWire(te3270* t, const unsigned char* bytes, size_t count, bool* iac);
int DataToNetwork(te3270* t, const unsigned char* bytes, int count, bool done);
int TN3270_tx_send_attempt(te3270* t);
const char* tn3270_ttype(te3270* t, int extended);
int SetIn3270(te3270* t, int hisBinary, int myBinary);
void init_3270(te3270* t);
// A new connection: TN3270E, record, inbound and keyboard state start
// afresh (the screen stays until the host writes).
void TE3270Connected(te3270* t, bool tn3270e);
const char* ScreenHash(te3270* t);
void TN3270_WriteToEmulator(te3270* t, int type, int row, int column, const char* text);
// Status text of the operator information line.
const char* TE3270Status(const te3270* t);
void RingBell(te3270* t);
void StatusChanged(te3270* t);
