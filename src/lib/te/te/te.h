// The terminal record of the character-cell engine and its cell and
// attribute types.
//
// One record (`te`) holds the whole state of one emulated terminal: the
// screen block and its line table, the pages, the scrollback ring, modes,
// attributes and colour tables, character-set tables, the display state of
// the video layer, keyboard, printer and capture state, and configuration
// copied in from the session settings. Every engine and emulation function
// takes the record first. The record is a plain structure, zero-filled when
// created; everything it allocates is reached from it and released by
// EmClose / TEDestroy.
//
// Block ownership (the one rule every resize and close follows): each page
// owns its cell block, allocated with EmAlloc, except that page 0's cells
// may live inside the scrollback ring's allocation (`_sb.sbbegscr`) once a
// resize has joined them; EmBlockInRing tells which. A block inside the
// ring's allocation is freed only by sbrelease, never on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pgl.h"
#include "tcs.h"

// ---------------------------------------------------------------------------
// Limits of the screen

inline constexpr int TE_MAXLINES = 250;   // lines of the line table (vlines + vstatus <= 250)
inline constexpr int TE_MAXCOLS = 132;    // columns of a line
inline constexpr int TE_MAXPAGES = 7;     // page records
inline constexpr int TE_MINBLOCK = 26400; // bytes: a screen block holds at least 50 x 132 cells
inline constexpr int TE_PRINTERS = 6;
inline constexpr int TE_PRGKEYS = 48;
inline constexpr int TE_FONTSLOTS = 21;
inline constexpr int TE_FALLBACKFONT = 20;
inline constexpr int TE_LINEDRAWFONT = 100;
inline constexpr int TE_TTBUFSIZE = 1024;
inline constexpr int TE_VTBUFSIZE = 80;
inline constexpr int TE_KEYQSIZE = 4096;
inline constexpr int TE_STARTSCROLLBACK = 10000;

// ---------------------------------------------------------------------------
// Cells and attributes

// One screen cell: character in bits 0-12, attribute flags in 16-23,
// foreground colour in 24-27, background colour in 28-31. An attribute word
// alone (character bits 0) is OR-ed with a character to make a cell.
typedef uint32_t CHATTR;
typedef CHATTR* LPCHATTR;

inline constexpr uint32_t CA_CHAR = 0x00001FFFu;
inline constexpr uint32_t CA_TCS = 0x00001000u;       // the rest of the character field is a TCS code
inline constexpr uint32_t CA_INVISIBLE = 0x00010000u;
inline constexpr uint32_t CA_SELPROT = 0x00020000u;   // left alone by selective erase
inline constexpr uint32_t CA_EMBEDDED = 0x00040000u;  // an embedded field attribute, shown blank
inline constexpr uint32_t CA_PROTECT = 0x00080000u;
inline constexpr uint32_t CA_BOLD = 0x00100000u;      // logical attribute 1
inline constexpr uint32_t CA_UNDERLINE = 0x00200000u; // logical attribute 2
inline constexpr uint32_t CA_BLINK = 0x00400000u;     // logical attribute 3
inline constexpr uint32_t CA_REVERSE = 0x00800000u;   // logical attribute 4
inline constexpr uint32_t CA_LOGICAL = 0x00F00000u;   // the four logical attributes: CAT index
inline constexpr uint32_t CA_FG = 0x0F000000u;
inline constexpr uint32_t CA_BG = 0xF0000000u;
inline constexpr uint32_t CA_COLOR = 0xFF000000u;
inline constexpr uint32_t CA_NOCOLOR = 0xFF000000u;   // colour from the colour attribute table
inline constexpr uint32_t CA_ATTRMASK = 0xFFFFE000u;

// Index of a cell's logical attributes in a CATMAP (0-15).
inline int CA_CATINDEX(CHATTR a) { return static_cast<int>((a >> 20) & 0xF); }

// What the video layer draws. Bits 24-31 are a colour byte as in CHATTR.
typedef uint32_t PHATTR;

inline constexpr uint32_t PA_BOLD = 0x00010000u;
inline constexpr uint32_t PA_DOUBLESTRIKE = 0x00020000u;
inline constexpr uint32_t PA_UNDERLINE = 0x00040000u;
inline constexpr uint32_t PA_BLINK = 0x00080000u;
inline constexpr uint32_t PA_STRIKEOUT = 0x00100000u;
inline constexpr uint32_t PA_REVERSE = 0x00200000u;
inline constexpr uint32_t PA_BRIGHT = 0x00400000u;
inline constexpr uint32_t PA_DIM = 0x00800000u;

// Line attributes (`vlattr`). Values 1-63 are double-width for column
// limits; 0 and 64 or more are normal width.
inline constexpr unsigned char LA_NORMAL = 0;
inline constexpr unsigned char LA_DOUBLEWIDE = 1;
inline constexpr unsigned char LA_DOUBLETOP = 2;
inline constexpr unsigned char LA_DOUBLEBOTTOM = 3;
inline constexpr unsigned char LA_WRAPPED = 0x40;  // the text continues on the next line (re-wrap on resize)

inline bool LA_ISDOUBLE(unsigned char la) { return la >= 1 && la <= 63; }

// `teflags` bits of the terminal type.
inline constexpr int32_t TF_LINES = 0x003;       // 1 = 25 lines, 2 = 24 lines, 0 = keep
inline constexpr int32_t TF_DEFERWRAP = 0x010;
inline constexpr int32_t TF_VT200CSET = 0x020;
inline constexpr int32_t TF_ALTLINES = 0x300;    // 0x100 = 42 lines, 0x200 = 43 lines
inline constexpr int32_t TF_COLOR = 0x400;       // cells carry their own colour byte

// One entry of a colour attribute table: drawing effects and colour byte.
typedef struct tagCAT {
    PHATTR pattr;  // physical attribute bits; bits 0-12 always 0
    PHATTR color;  // colour byte in bits 24-31; 0xFF000000 = not set
} CAT;

// Colour attribute table, indexed by the logical attributes of a cell.
typedef CAT CATMAP[16];

extern const CATMAP gstartupCAT;

// The 16-colour palette in PC text-mode order (COLORREF with 0xFF in the
// top byte). Process-wide and writable, as the host's palette changes
// apply to every terminal (PhysMapColor).
extern COLORREF RGBMap[16];
extern const COLORREF gstartupRGBMap[16];

// Code page byte tables.
typedef unsigned char CP;
typedef CP* LPCP;

// ---------------------------------------------------------------------------
// Shared records

struct te;
typedef struct te TE;
typedef TE* LPTE;

// Saved page-dependent part of the record, one per page when vpages > 1.
typedef struct tagALTSCREEN {
    LPCHATTR a_vscreen[TE_MAXLINES];
    LPCHATTR a_vbegscr;
    LPCHATTR a_vendscr;
    unsigned char a_vlattr[TE_MAXLINES];
    int32_t a_vcolmax;
    uint32_t a_vscrsize;
    int32_t a_vdestline;
    int32_t a_vdestcol;
    CHATTR a_vcurattr;
    int32_t a_vbegcol;
    int32_t a_vendcol;
} ALTSCREEN;

// The scrollback ring (`_sb`). The k-th newest line is in slot
// sbfirstline - (k - 1), wrapping by adding sblinemax.
typedef struct tagSCROLLBACK {
    int32_t sbcurline;    // lines the view is scrolled back (0 = live)
    int32_t sbfirstline;  // slot of the newest line, -1 when empty
    int32_t sblastline;   // lines stored (at most sblinemax)
    int32_t sblinemax;    // capacity in lines (0 = no scrollback)
    int32_t sbsavx;
    int32_t sbsavy;
    int32_t sblastdisp;
    int32_t sbcols;       // columns copied from the screen into a stored line
    int32_t sbcolmax;     // cells per stored line
    LPCHATTR* sbscreen;   // sblinemax slot pointers
    unsigned char* sbvlattr;
    LPCHATTR sbbegscr;    // start of the ring's allocation
    LPCHATTR sbsavescreen[TE_MAXLINES];
    unsigned char sbsavevlattr[TE_MAXLINES];
    CHATTR sbsavattr;
} scrollback;

typedef int32_t GSET;
typedef int32_t CSET;

// G0-G3 state of the ISO 2022 / DEC character-set machinery.
typedef struct tagVTCHARSET {
    GSET SShift;      // single shift pending: 0 none, else G-set number + 1
    GSET GL;
    GSET GR;
    CSET CharSet[4];  // set designated into G0-G3 (bits 8-11 of a cell)
    GSET SaveSet;     // saved with the cursor
    GSET SaveShift;
} VTCHARSET;

// A queue of 16-bit entries (the scan-code queue `keyq`).
typedef struct tagQCHAR {
    uint16_t* q_iptr;
    uint16_t* q_optr;
    int32_t q_size;  // entries
    uint16_t* q_buf;
} QUEUE;

// A font slot of the video layer.
typedef struct tagVIDFONT {
    int32_t vfType;           // 0 = follows the window size, else fixed
    int32_t vfWidth;
    int32_t vfHeight;
    char vfFaceName[32];      // empty = slot unused
    unsigned char* vfTCSMap;  // 608 bytes: TCS - 512 -> font code (0 = missing)
    PGL_LOGFONT vfLogFont;
    int32_t vfFaceType;       // 0 normal, 1 italic, 2 bold, 3 bold italic
    PGL_HFONT vfhFont[3][2];  // by line size (normal, wide, high) and boldness
    int32_t bTrueType;
    int32_t bUnicode;
    // The variants of vfhFont that could not be built: not tried again on
    // every draw, only once the slot is resized or reloaded.
    unsigned char vfFailed[3][2];
} VIDFONT;

// A printer slot.
typedef struct tagPRINTER_DATA {
    int32_t prstat;
    int32_t prmode;
    int32_t prsettype;
    int32_t prflags;
    int32_t m_bIgnorePrintStop;
    int32_t m_nPrintStopFlags;
    char* prfile;
    int32_t prpause;
    void* hPrinter;
    int32_t m_nLinesPage;
    int32_t m_nColsPage;
    void* m_pPageSetup;
} printer_data;

// The four procedures of an emulation, in table order, and an optional
// fifth that takes received bytes in bulk: it does what pfnEmOut would do
// for each byte in turn, returns how many it took (at least one), and stops
// early only when a capture starts (captured bytes go through ttyout one by
// one). Emulations without it get their bytes one at a time.
typedef struct tagTEPROC {
    void (*pfnEmOut)(LPTE lpte, int c);                 // one received byte
    const char* (*pfnEmKey)(LPTE lpte, int key);        // bytes for a key, or null
    void (*pfnEmBlk)(LPTE lpte, int c);                 // block-mode local byte
    int (*pfnEmInit)(LPTE lpte, const char* telname);   // 0, or -1 for an unknown name
    size_t (*pfnEmWrite)(LPTE lpte, const unsigned char* bytes, size_t count);
} TEPROC;

// Emulation callbacks: received byte -> byte with a character-set number in
// bits 8-11; cell character -> TCS code for display.
typedef int (*LPGETCHARSET)(LPTE lpte, int c);
typedef int (*LPGETTCSCHAR)(LPTE lpte, int c);

// ---------------------------------------------------------------------------
// The terminal record

struct te {
    PGL_HWND hwnd;
    TEPROC* pfnEmProcs;
    int32_t teloaded;
    int32_t tereload;
    unsigned char** pdisptab;
    int32_t erasemode;
    printer_data pr_data[TE_PRINTERS];
    int32_t current_printer;
    char* _telname;
    int32_t _vemode;
    int32_t _emstate;
    int32_t _ostate;
    int32_t _vtcmd;
    char _vtbuf[TE_VTBUFSIZE];
    char* _vtptr;                 // always within _vtbuf
    unsigned char _tabs[TE_MAXCOLS];
    int32_t _AMon;
    int32_t _vnoscroll;
    int32_t _appkey;
    int32_t _bracketpaste;        // pasted text goes out between CSI 200 ~ and CSI 201 ~
    int32_t _appcur;
    int32_t _vscregion;
    int32_t _vscregtop;
    int32_t _vscregbot;
    int32_t _vorigin;
    int32_t _savvorigin;          // origin saved with the cursor (DECSC)
    int32_t _vt200mode;
    int32_t _vtc18out;
    int32_t _vtfkeyl;
    int32_t _vtdcson;
    int32_t _nrcsmode;
    int32_t _curtabstate;
    char _pstate;
    char _statusline;
    char _conformlev[6];
    int32_t _modeset;
    int32_t _cursmode;
    int32_t _vdcstate;
    int32_t _vtsavx;
    int32_t _vtsavy;
    CHATTR _vcurattr;
    CHATTR _vtsavattr;
    CHATTR _dimattr;
    CHATTR _protrev;
    CHATTR _clearto;
    int32_t _protect;
    int32_t _vinsmode;
    int32_t _termtmps[8];
    int32_t _vtmpint;
    int32_t _vtmpkey;
    CHATTR _vtmpattr;
    CHATTR _vflgattr;
    LPCHATTR _vscreen[TE_MAXLINES];  // line table: each line _vcolmax cells
    LPCHATTR _vbegscr;
    LPCHATTR _vendscr;
    ALTSCREEN* _pages[TE_MAXPAGES];
    char* _prgkeys[TE_PRGKEYS];
    int32_t _vcolmax;
    uint32_t _vscrsize;              // bytes of the current block (>= Lines x _vcolmax cells)
    int32_t _vmaskpar;
    int32_t _prauto;
    int32_t _prextent;
    int32_t _prformfd;
    int32_t _blokmode;
    int32_t _ptype;
    int32_t _prtchar;
    int32_t _vbufline;
    int32_t _vnlmode;
    int32_t _vkbmode;
    int32_t _blmode;
    int32_t _ibmode;
    int32_t _marky;
    int32_t _markx;
    int32_t _vbufcol;
    int32_t _kdisable;
    int32_t _vmonitor;
    int32_t _venhanced;
    int32_t _vcurpage;
    int32_t _vcapslock;
    int32_t _nostatus;
    int32_t _vcharset;
    int32_t _vbanks[4];
    int32_t _vpribank;
    int32_t _vsecbank;
    VTCHARSET vt;
    LPGETCHARSET GetCharSet;
    LPGETTCSCHAR GetTCSChar;
    CATMAP inuseCAT;
    CATMAP userCAT;
    CATMAP savestatusCAT;
    scrollback _sb;
    unsigned char XS;
    unsigned char XN;
    unsigned char XNwrap;
    unsigned char AM;
    unsigned char PT;
    unsigned char SG;
    int32_t vlines;
    int32_t vcols;
    int32_t vdestline;
    int32_t vdestcol;
    int32_t vstatus;
    int32_t slines;
    int32_t scols;
    int32_t vScrollPos;
    int32_t teflags;
    int32_t vbegcol;
    int32_t vendcol;
    int32_t col132;
    int32_t mode132;
    unsigned char vlattr[TE_MAXLINES];
    int32_t Cols;
    int32_t Lines;
    int32_t kbstate;
    int32_t kbtype;
    int32_t kbnumlock;
    int32_t kbnumlockign;
    int32_t outflag;
    unsigned char mousedn;
    PGL_HDC hDC;
    PGL_HBRUSH hbr;
    PGL_HPEN hpen;
    uint32_t fColor;
    uint32_t bColor;
    int32_t xOFF;
    int32_t yOFF;
    PGL_RECT offset;
    PGL_RECT WndRect;
    PGL_RECT vdrect;
    int32_t xPOS;
    int32_t yPOS;
    unsigned char cursoron;
    unsigned char xnwrap;
    unsigned char recalc;
    unsigned char jumpsawcr;
    int32_t jumpscroll;
    int32_t _sys_jumpscroll;         // jump-scroll limit chosen at construction
    int32_t jumplines;
    unsigned char ttbuf[TE_TTBUFSIZE];
    unsigned char* ttptr;            // always within ttbuf
    void* hInstance;
    PGL_RECT curloc;
    PGL_RECT cursor;
    uint16_t xCaret;
    uint16_t yCaret;
    uint16_t bCaret;
    uint16_t tCaret;
    uint16_t vCaret;
    int32_t xChar;
    int32_t yChar;
    int32_t xCharOrg;
    int32_t nFonts;
    VIDFONT vidFonts[TE_FONTSLOTS];
    PGL_HFONT hCurFont;
    int32_t nCurFont;
    int32_t nCurType;
    int32_t nCurLineAttr;
    int32_t nCurBold;
    int32_t nSpacing[TE_MAXCOLS];
    int32_t nLastLineAttr;
    int32_t nFixedFontSize;
    unsigned char clipshown;
    unsigned char inpaint;
    PGL_RECT cliprect;
    int32_t selrow, selcol;       // the cell where the selection's drag started
    unsigned char sawdown;
    QUEUE keyq;
    unsigned char nowmsize;
    PHATTR lastattr;
    PHATTR physcolor;
    PHATTR physattr;
    PGL_HBITMAP hbmp;
    PGL_HBITMAP hbmpClientBkgnd;
    PGL_HDC hCopyDC;
    int32_t bmpmethod;
    int32_t fWinLookFeel;
    int32_t bLineDraw;
    int32_t bChiseled;
    int32_t bChiseledSelection;
    char* port;
    char* node;
    uint32_t baud;
    int32_t parity;
    int32_t wdlen;
    int32_t stopbits;
    int32_t aux_port;
    uint32_t aux_baud;
    int32_t aux_parity;
    int32_t aux_wdlen;
    int32_t aux_stopbits;
    int32_t aux_dtr;
    int32_t aux_rts;
    int32_t auxmode;
    int32_t emode;
    int32_t dupmode;
    int32_t defcset;
    int32_t wrap;
    int32_t _conf_col132;
    int32_t bsdel;
    int32_t _conf_cursor;
    int32_t _idMsgTxt;
    char* wrustr;
    char* user;
    char* curtrans;
    char* name;
    int32_t cdelay;
    int32_t wruchar;
    int32_t vpages;
    int32_t vscrollback;
    int32_t addcr;
    int32_t addlf;
    int32_t CopyAddCR;
    int32_t maskpar;
    int32_t revdim;
    int32_t vdestbs;
    int32_t vtabex;
    int32_t noscroll;
    int32_t turnchar;
    int32_t sblockmode;
    int32_t vextend;
    int32_t vscaling;
    char* cafile;
    char* rcafile;
    int32_t camode;
    int32_t caflags;
    int32_t prpausestart;
    char* spooler;
    int32_t castat;
    int32_t quiet;
    int32_t prot;
    int32_t netport;
    int32_t netstime;
    int32_t hiwait;
    int32_t ddtr;
    int32_t dtr;
    int32_t rts;
    int32_t vkbtype;
    int32_t xonchar;
    int32_t xoffchar;
    int32_t fgcolor[17];
    int32_t bgcolor[17];
    int32_t canabort;
    int32_t canerror;
    LPTCS EmCPtoTCS;                 // 256 entries
    LPCP VidTCStoCP;                 // 608 entries
    LPTCS KbdCPtoTCS;                // 256 entries
    LPCP EmTCStoCP;                  // 608 entries
    LPTCS Alt1CPtoTCS;
    LPTCS Alt2CPtoTCS;
    LPTCS pVT200DSG;
    LPTCS pVT200DMN;
    LPTCS pVT100SG;
    char* font;
    int32_t color[34];
    char* exename;
    char* capture;
    int32_t captmethod;
    char* printer;
    int32_t printmethod;
    LPTCS* m_pKeyMap;
    int32_t _lastsize;               // client width in the low 16 bits, height in the high 16
    void* m_pThis;
    int32_t m_bIgnoreHostColor;
    void* m_pPrintJob;
    int32_t m_bWaitIO;
    int32_t cycle;
    int32_t blinking;
    CHATTR BlinkAttr;
    int32_t savx;
    int32_t savy;
    int32_t curstat;
    uint16_t lCaret;
    char ansik_buf[6];
    char vtk_buf[6];
    char wy_buf[3];
    char wy60_buf[3];
    char wychar_buf[2];
    int32_t wyinsert;
    void* lpccb;
    void* lppcb;
    FILE* cfp;
    FILE* pfp;
    unsigned char prisdev;
    unsigned char prdoflush;
    int32_t prbufsiz;
    int32_t nextno;
    int32_t vlinesold;
    char fkeybuf[6];
    char wyfnkey[5];
    char curskey[6];
    char emansi_buffer[20];
    char keystr[3];
    char defkey_buf[2];
    COLORREF nLastClearColor;
    int32_t MBMode;
    LPTCS Unicode2TCS;               // 65536 entries
    uint16_t* TCS2Unicode;           // 768 entries: TCS 512..1279 -> Unicode (0 = none)
    uint16_t* Unicode2GB2312;
    uint16_t* GB23122Unicode;
    uint16_t* Unicode2Big5;
    uint16_t* Big52Unicode;
    uint16_t* Unicode2SJIS;
    uint16_t* SJIS2Unicode;
    unsigned char DBCSBuffer[2];
    int32_t DBCSFlag[8];
    int32_t _revvideo;
    struct pgl_s* pgl;
    struct app_s* app;
    int32_t debug;
    // Damage: what the display still owes the screen buffer. Output only
    // records it; the end of a batch paints it from the cells (vidRealise).
    // A pending scroll of lines vpendtop..vpendbot by vpendscroll lines (up
    // when positive, down when negative) whose pixels have not moved yet;
    // the lines whose pixels are stale (one byte per line of the line
    // table, `vanydirty` when any is); the margins around the text, and the
    // colour they were last painted in.
    int32_t vpendscroll;
    int32_t vpendtop;
    int32_t vpendbot;
    unsigned char vdirty[TE_MAXLINES];
    unsigned char vanydirty;
    unsigned char vmargins;
    COLORREF vmargincolour;
    // What the pixels of each line show: the cells as last painted there
    // (as shown, blink applied; TE_MAXCOLS a line, allocated by the first
    // paint), the line's attribute and whether the record holds. It is good
    // only for the geometry and tables whose fingerprint `vshadowkey` is;
    // a cell that is still what was painted is not painted again.
    CHATTR* vshadow;
    unsigned char vshadowok[TE_MAXLINES];
    unsigned char vshadowlattr[TE_MAXLINES];
    uint64_t vshadowkey;
    // Whether the host may read the screen back (the SCO request that sends
    // the screen's text to the host): off unless the user's settings allow
    // it, since whatever the host reads back arrives as typed input.
    int32_t m_bAllowScreenRead;
    // Whether keys the host programs (the Wyse and TeleVideo key-programming
    // sequences) are refused: the sequence is read and dropped, and the keys
    // keep sending their own strings. Off unless the user's settings say so.
    int32_t m_bRefuseHostKeys;
    // Directory in which relative print and capture file names are created
    // (the embedder's choice, normally the user's configuration directory);
    // null: relative names are refused rather than written wherever the
    // process happens to run.
    char* prdir;
};

// ---------------------------------------------------------------------------
// Engine memory

// Plain heap memory for engine structures; null on failure. EmFree takes
// null. Every block the record owns comes from here, so the record's memory
// can be counted and allocation failures can be simulated.
void* EmAlloc(size_t bytes);
void EmFree(void* p);
// Bytes requested by a live EmAlloc block (0 for null).
size_t EmAllocSize(const void* p);
// Bytes currently held through EmAlloc, process-wide.
size_t EmAllocLiveBytes();
// Test hook: the n-th EmAlloc from now on fails (n >= 1); 0 turns it off.
void EmAllocFailAt(long n);
// Test hook: every EmAlloc from the n-th on fails (n >= 1); 0 turns it off.
void EmAllocFailFrom(long n);

// ---------------------------------------------------------------------------
// Record operations

// Builds the screen for the installed emulator: sizes, colour tables, block,
// pages, reset, scrollback, colours. 0, or the error number (200 screen
// block) when the record was left without a screen (`_vbegscr` null): such a
// record must not be fed.
int EmNew(LPTE lpte, int emode);
// (Re)builds the line table of the current page over its block, blanks the
// page and puts the cursor on the last line. 0, or 200 when a larger block
// could not be allocated: `_vemode` = 0, and the screen is built over the
// old block with Lines/Cols cut down to what it holds (with no old block
// nothing changes).
int eminit(LPTE lpte);
// Creates the page records and a block for each page: 1, or 0 when memory
// ran out (pages that could not be built have no record).
int crpages(LPTE lpte, int n);
// Releases everything the record owns except the strings of the
// configuration and the record itself (see TEDestroy).
void EmClose(LPTE lpte);
// Shows page n (0-6): the page now shown, or 0 when the page has no record.
int selpage(LPTE lpte, int n, int refresh);
// Copy the page-dependent fields of the record into a page record and back.
void EmSavePage(LPTE lpte, ALTSCREEN* page);
void EmLoadPage(LPTE lpte, const ALTSCREEN* page);
int selnext(LPTE lpte);
int selprev(LPTE lpte);
// Creates the scrollback ring; nothing when one exists or maxlines <= 0.
// 0, or 204 when memory ran out (no ring).
int sbinit(LPTE lpte, int maxlines);
void sbrelease(LPTE lpte);
void sbreset(LPTE lpte);
// Applies the configured fgcolor/bgcolor pairs to the colour tables.
void initcolors(LPTE lpte);
// Feeds each byte of text through ttyout, as if received from the host.
void banner(LPTE lpte, const char* text);
// True when `block` lies inside the scrollback ring's allocation (page 0's
// cells after a resize joined them with the ring).
bool EmBlockInRing(LPTE lpte, const CHATTR* block);

// Queue of 16-bit entries (`keyq`).
int qinit(QUEUE* q, int entries);  // 0, or -1 when memory ran out
void qfree(QUEUE* q);
int qput(QUEUE* q, int value);     // 0, or -1 when full
int qget(QUEUE* q);                // the oldest entry, or -1 when empty
int qempty(const QUEUE* q);

// ---------------------------------------------------------------------------
// Construction (teinit.cpp)

// Fills a record with the construction defaults (allocates a zeroed one
// when lpte is null). Code pages start from the built-in "1250" and DEC
// tables. Null when memory ran out.
TE* TEInit(TE* lpte, void* view);
// TEInit (when lpte is null) plus video, emulation, fonts and caret.
// `cpfile` is the code page data file (absolute path) the three terminal
// fonts take their code pages from; null or "" uses the built-in tables.
// The engine never looks the file up itself. Null when the engine cannot
// be started (a record passed in is then left for TEDestroy).
TE* TESimpleInit(TE* lpte, void* view, const char* cpfile);
// The second half of TESimpleInit for a record TEInit made: display,
// emulation `emode` with its screen, the three terminal fonts. Null when the
// emulation or its screen could not be built (the record is left to the caller).
TE* TEStartEmulation(TE* lpte, int emode, const char* cpfile);
// Closes the emulation, frees the key queue, the tables, the strings, the
// user key map (`m_pKeyMap`, held by the record) and the record, which must
// come from TEInit(null, ...).
void TEDestroy(TE* lpte);

// Code-page setters: each loads table `name` of data file `path` (empty
// path: the built-in table) and frees the table it replaces. 0, or -1 when
// memory ran out (the old table is kept).
int SetEmInCP(LPTE lpte, const char* path, const char* name);
int SetKbdCP(LPTE lpte, const char* path, const char* name);
int SetVidCP(LPTE lpte, const char* path, const char* name);
// The DEC tables load only when both the path and the name are given.
int SetDECSGCP(LPTE lpte, const char* path, const char* name);
int SetDECMNCP(LPTE lpte, const char* path, const char* name);
int SetVT100SGCP(LPTE lpte, const char* path, const char* name);
// n = 1 or 2: the alternate set tables; loads only with a path and a name.
int SetAltCP(LPTE lpte, const char* path, const char* name, int n);
// `EmTCStoCP`; with a path also the Unicode tables not yet loaded, and
// TCS2Unicode, the inverse of Unicode2TCS (built-in Unicode of each TCS
// character while no Unicode2TCS is loaded).
int SetEmOutCP(LPTE lpte, const char* path, const char* name);

// Unicode of a displayable TCS code (512-1279) through TCS2Unicode, or 0.
unsigned TCSToUnicode(LPTE lpte, int tcs);

// ---------------------------------------------------------------------------
// What a session applies to its record (the application and the headless
// session both do it this way)

// The host code page `name` of data file `path`: received and sent bytes,
// the display, both alternate sets, and the DEC sets beside them. Nothing
// for an empty name.
void TESetHostCodePage(LPTE lpte, const char* path, const char* name);
// Text colours: palette entries 1-16 for text and background (0 = leave the
// emulation's own), and the colour of bold text (0 = none). Every attribute
// class takes them; pages already made take the new current attribute.
void TESetSessionColors(LPTE lpte, int fg, int bg, int boldfg);
// The window's client area is now w x h pixels: clear it to the background,
// fit the fonts (extend mode: the fixed font size) or the screen to it and
// repaint. The surface must already have that size.
void TEWindowResized(LPTE lpte, int w, int h);
