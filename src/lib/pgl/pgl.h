// Portable graphics layer: the small Windows-like window, device-context,
// caret, drawing and font interface the terminal engines were written
// against, drawn into one off-screen raster surface per window.
//
// Three groups live here:
//   PGL_*   the device-context API of the engines (handles, objects, text,
//           lines, fills, caret, invalidation, and calls that only return a
//           fixed value so the engines' code needs no changes);
//   win*    drawing, fonts and the window context (`pgl_s`) below that API;
//   font_*  finding font files through fonts.dir/fonts.alias and creating
//           fonts at an exact pixel size.
// Nothing here knows a window system: a host (the Qt host of the
// application, or the headless host of pglheadless.h) fills a table of
// hooks for repaint requests, blits, surface changes, the title and the
// frame position.
//
// Everything runs on the GUI thread; the focus window, the caret window and
// the current context are process-wide, as the engines expect.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster.h"

struct app_s;  // the application session that owns a window
struct te;     // the terminal record (only passed through by the stubs)

typedef uint32_t COLORVAL;

// ---------------------------------------------------------------------------
// Handles and records

struct pgl_s;
typedef struct pgl_s pgl_t;

struct pgltagHGDIOBJECT;
typedef struct pgltagHGDIOBJECT* PGL_HGDIOBJ;
typedef PGL_HGDIOBJ PGL_HFONT;
typedef PGL_HGDIOBJ PGL_HBRUSH;
typedef PGL_HGDIOBJ PGL_HPEN;

// Handles the layer never creates: regions and bitmaps exist only as the
// null results of their stubs.
typedef struct pgltagHRGN* PGL_HRGN;
typedef struct pgltagHBITMAP* PGL_HBITMAP;

enum GDITYPE : int32_t {
    GDIFONT = 1,
    GDIBRUSH = 2,
    GDIPEN = 3,
};

struct pgltagPEN {
    COLORREF _pencolor;  // with 0xFF in the top byte
    void* pencolor;      // always null
    int32_t nWidth;      // half the requested width; lines are one pixel wide anyway
    int32_t nPenStyle;
    int32_t bpath;       // always 0
};

struct pgltagHGDIOBJECT {
    GDITYPE type;
    COLORREF _color;  // brush colour, 0xFF top byte
    void* object;     // font: the RasterFont; pen: a pgltagPEN; brush: null
    int32_t x, y;
    float fx, fy;
    int32_t width;     // font: the requested lfWidth (cell width)
    int32_t height;    // font: the requested lfHeight (cell height)
    int32_t baseline;  // font: baseline offset from the cell top
    int32_t misc;      // font: the requested weight
    void* view;
};

struct pgltagHDC {
    PGL_HFONT font;
    PGL_HBRUSH brush;
    PGL_HPEN pen;
    COLORREF _textcolor;  // 0xFF top byte
    void* textcolor;      // never set
    COLORREF _bkcolor;    // 0xFF top byte
    int32_t x, y;         // pen position
    void* bkcolor;        // never set
    pgl_t* pgl;
};
typedef struct pgltagHDC* PGL_HDC;

// The device context comes first, so a window handle and its device
// context are the same address.
struct pgltagHWND {
    struct pgltagHDC hdc;
    PGL_HBRUSH classbrush;
    pgl_t* pgl;
};
typedef struct pgltagHWND* PGL_HWND;

// Note the field order: top, left, bottom, right. Bottom and right are
// exclusive.
struct pgltagRECT {
    int32_t top, left, bottom, right;
};
typedef struct pgltagRECT PGL_RECT;

struct PGL_POINT {
    int32_t x, y;
};
struct PGL_SIZE {
    int32_t cx, cy;
};
struct PGL_ABC {
    int32_t abcA;
    uint32_t abcB;
    int32_t abcC;
};
struct PGL_PAINTSTRUCT {
    PGL_HDC hdc;
    int32_t fErase;
    PGL_RECT rcPaint;
    int32_t fRestore;
    int32_t fIncUpdate;
    uint8_t rgbReserved[32];
};

struct pgltagTEXTMETRIC {
    int32_t tmHeight;
    int32_t tmAscent;
    int32_t tmDescent;
    int32_t tmInternalLeading;
    int32_t tmExternalLeading;
    int32_t tmAveCharWidth;
    int32_t tmMaxCharWidth;
    int32_t tmWeight;
    int32_t tmOverhang;
    int32_t tmDigitizedAspectX;
    int32_t tmDigitizedAspectY;
    uint8_t tmFirstChar;
    uint8_t tmLastChar;
    uint8_t tmDefaultChar;
    uint8_t tmBreakChar;
    uint8_t tmItalic;
    uint8_t tmUnderlined;
    uint8_t tmStruckOut;
    uint8_t tmPitchAndFamily;
    uint8_t tmCharSet;
};
typedef struct pgltagTEXTMETRIC PGL_TEXTMETRIC;

enum : int { PGL_LF_FACESIZE = 1025 };
struct pgltagLOGFONT {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[PGL_LF_FACESIZE];
};
typedef struct pgltagLOGFONT PGL_LOGFONT;

// The per-window graphics context. The raster surface carries its own
// colours, clip rectangle and update region, so the state the context swap
// once saved and restored lives in `psd`.
struct pgl_s {
    struct app_s* app;
    COLORVAL fgcolor;    // last winsetfgcolor
    COLORVAL bgcolor;    // last winsetbgcolor
    COLORVAL curcolor;   // caret colour, 0x00BBGGRR
    int32_t caret_h, caret_w;
    int32_t caret_x, caret_y;
    int32_t caret_count;  // visible while 1
    int32_t caret_time;   // blink time in ms; 0xFFFF = steady
    int32_t caret_drawn;  // paint the caret at the next paint
    int32_t mapped;       // the frame has been sized and shown once
    RasterSurface* psd;   // the off-screen surface (null only if it could not be opened)
    RasterFont* font;     // font selected for text drawing
    PGL_HWND hwnd;
    void* frame;   // host: the main window (parent of dialogs, gives the position)
    void* qapp;    // host: the application object
    void* qimage;  // host: the image over the surface pixels
    void* widget;  // host: the widget showing the surface; null until a host attached one
};

enum : int {
    PGL_CARET_STEADY = 0xFFFF,
};

// Trace masks of the layer.
enum : unsigned {
    PGL_TRACE_CSD = 0x40,       // csdprintf
    PGL_TRACE_FONT = 0x80,      // font loading and measuring
    PGL_TRACE_TEXT = 0x20000,   // every text run drawn
};

// ---------------------------------------------------------------------------
// Host hooks and application callbacks

// Filled by the host that shows the windows. Every hook may be null; the
// layer calls them only for a window whose `widget` is set.
struct PglHost {
    // Schedule a repaint of `rect` (null: the whole window); the rectangle is
    // already in the update region.
    void (*repaint)(pgl_t* pgl, const PGL_RECT* rect);
    // Show the part (srcx, srcy, w, h) of the surface at (dstx, dsty).
    void (*blit)(pgl_t* pgl, int dstx, int dsty, const RasterSurface* surface, int srcx, int srcy, int w, int h);
    // `pgl->psd` was replaced (or set to null before the window is freed):
    // an image wrapping the old pixels must be dropped.
    void (*surfacechanged)(pgl_t* pgl);
    void (*settitle)(pgl_t* pgl, const char* title);
    // The frame's position on the screen.
    void (*framepos)(pgl_t* pgl, int* x, int* y);

    // Modal dialogs and the clipboard. Unlike the hooks above these are
    // called with or without a widget; a null hook gives the default of the
    // matching win* function below.
    void (*showfatalerror)(pgl_t* pgl, int fatal, const char* message);
    int (*showyesno)(pgl_t* pgl, const char* title, const char* message);
    // A malloc-ed UTF-8 copy of the entered text, null when cancelled.
    char* (*getentry)(pgl_t* pgl, const char* title, int password, const char* message);
    // `which` is PGL_CLIPBOARD or PGL_PRIMARY; text is UTF-8.
    void (*copytext)(pgl_t* pgl, int which, const char* text);
    char* (*getcopytext)(pgl_t* pgl, int which);  // malloc-ed UTF-8, null when empty
    // Whether the window is on the screen; null: always. A window not shown
    // yet is not painted (a new window is resized several times before it
    // shows); its first paint event paints it.
    int (*shown)(pgl_t* pgl);
};
void pgl_sethost(const PglHost* host);  // null: no host
const PglHost* pgl_gethost();

// The application registers these; the layer cannot link the application.
typedef void (*PglOnResize)(struct app_s* app, int width, int height, int force);
typedef void (*PglOnTimer)(struct app_s* app);
void pgl_setappcallbacks(PglOnResize onresize, PglOnTimer ontimer);
// app_onresize(app, w, h, force) of the window's application, when registered.
void pgl_apponresize(pgl_t* pgl, int width, int height, int force);

// ---------------------------------------------------------------------------
// Window context (the parts of the host that need no window system)

// A new zero-filled context for a window of `app` (not yet with a surface).
pgl_t* wininit(struct app_s* app);
// The window handle record of the context, created zero-filled with both
// context links set (once; later calls return the same record).
PGL_HWND pgl_createhwnd(pgl_t* pgl);
// Releases the surface, the window handle (forgetting it as focus or caret
// window) and the context.
void winfreepgl(pgl_t* pgl);

// The context swap: make `pgl` the current context. The surface holds the
// drawing state, so nothing needs saving.
void pgl_contextswap(pgl_t* pgl);
void pgl_contextsetpgl(pgl_t* pgl);
void pgl_contextfree();
pgl_t* pgl_currentcontext();

// Recreates the surface at w x h (each clamped to 1..RASTER_MAX_DIMENSION);
// nothing when the size is unchanged. The context's colours carry over.
void winsetsize(pgl_t* pgl, int width, int height);
// Adds (x, y, w, h) to the update region; w 0 = full width, h 0 = full height.
void winsetupdate(pgl_t* pgl, int x, int y, int w, int h);
// Adds the rectangle (null: everything) to the update region and asks the
// host to repaint it. Nothing before the host attached a widget.
void winsetrepaint(pgl_t* pgl, const PGL_RECT* rect);
// Shows the bounding box of the update region (everything with forceall)
// through the host's blit, then empties the region.
void winpaint(pgl_t* pgl, int forceall);
// Whether the window is on the screen (the host's `shown`; 1 without one).
int winisshown(pgl_t* pgl);
void winblit(pgl_t* pgl, int dstx, int dsty, const RasterSurface* surface, int srcx, int srcy, int w, int h);
void wingetclientrect(pgl_t* pgl, int* x, int* y, int* w, int* h);
void winsettitle(pgl_t* pgl, const char* text);
COLORVAL winsetcurcolor(pgl_t* pgl, COLORVAL colour);  // returns the old colour
COLORVAL wingetcurcolor(pgl_t* pgl);
int wincaretdrawn(pgl_t* pgl);
void wincaretinfo(pgl_t* pgl, int* x, int* y, int* w, int* h);
void winontimer(pgl_t* pgl);
uint64_t wingettickcount();
void winwarn(const char* message);
[[noreturn]] void winerror(const char* message);
void wincursor();
void windocopy();
int wingetkeystate();
int winopenpty();

// Modal questions to the user, through the host. Without a host hook a
// fatal-error box goes to standard error, a yes/no question is answered No
// and a text entry is cancelled, so nothing headless ever waits for a person.
void winshowfatalerror(pgl_t* pgl, int fatal, const char* message);
int winshowyesno(pgl_t* pgl, const char* title, const char* message);  // 1 for Yes
// A malloc-ed copy of the entered text in UTF-8 (the caller frees it), null
// when the user cancelled. `password` hides what is typed.
char* wingetentry(pgl_t* pgl, const char* title, int password, const char* message);
// The clipboard, and the primary selection of X (what was last selected,
// pasted with the middle button; nothing where the desktop has none). Text
// goes in and comes out as UTF-8; wingetcopytext returns a malloc-ed copy
// (the caller frees it), null when there is no text.
enum { PGL_CLIPBOARD = 0, PGL_PRIMARY = 1 };
void wincopytext(pgl_t* pgl, const char* text);
char* wingetcopytext(pgl_t* pgl);
void wincopytextto(pgl_t* pgl, int which, const char* text);
char* wingetcopytextfrom(pgl_t* pgl, int which);
// PGL_HideCaret / PGL_ShowCaret of the context's window.
void winhidecaret(pgl_t* pgl);
void winshowcaret(pgl_t* pgl);

// ---------------------------------------------------------------------------
// Drawing and fonts over the raster engine

// Sets the foreground colour. Result: the old colour in the low 32 bits and
// the new one in the high 32 bits.
uint64_t winsetfgcolor(pgl_t* pgl, COLORVAL colour);
COLORVAL winsetbgcolor(pgl_t* pgl, COLORVAL colour);  // returns the old colour
void windrawline(pgl_t* pgl, int x1, int y1, int x2, int y2);
void winfillrect(pgl_t* pgl, int x, int y, int w, int h);
void winpatblt(pgl_t* pgl, int x, int y, int w, int h);
void winscroll(pgl_t* pgl, int dx, int dy, int srcx, int srcy, int srcw, int srch);
RasterFont* wincreatefont(pgl_t* pgl, const char* face, int height, int width, int flags);
void winunloadfont(pgl_t* pgl, RasterFont* font);
RasterFont* winsetfont(pgl_t* pgl, RasterFont* font);  // returns the previous font
void windrawtext(pgl_t* pgl, int x, int y, const void* text, int count, int flags);
void wingettextsize(pgl_t* pgl, const void* text, int count, int flags, int* width, int* height, int* baseline);
void wingetfontinfo(pgl_t* pgl, RasterFontInfo* info);
char** winenumfonts(pgl_t* pgl, const char* pattern, int maxnames, int* count);
void winfreefontnames(char** list);
void winbeginpaint(pgl_t* pgl);
void winendpaint(pgl_t* pgl);

// A font for `name` (face, file name, XLFD or path). A negative height asks
// for exactly that many pixels of "Alppg_" (and then the width is fitted to
// the advance of "$"). Null when no file was found or none could be opened.
RasterFont* font_createfont(pgl_t* pgl, const char* name, int height, int width, int flags);
void font_unloadfont(pgl_t* pgl, RasterFont* font);
// flags bits 0-3: 2 = 16-bit characters, otherwise 8-bit; other bits go to
// the raster engine (RASTER_TEXT_BASELINE: y is the baseline).
void font_drawtext(pgl_t* pgl, int x, int y, const void* text, int count, int flags);
void font_gettextsize(pgl_t* pgl, const void* text, int count, int flags, int* width, int* height, int* baseline);
void font_getfontinfo(pgl_t* pgl, RasterFontInfo* info);
// The file behind a name as a malloc()ed path, or null. *outheight (may be
// null) receives the pixel size of a matched XLFD (0 for scalable).
char* font_findfont(const char* name, int height, int width, int* outheight);
char* findfont_nowildcard(const char* name, int* outheight);
// Sorted (natural order) XLFD names of every fonts.dir matching `pattern`,
// at most `maxnames`; null when none. Free with font_freefontnames.
char** font_enumfonts(const char* pattern, int maxnames, int* count);
void font_freefontnames(char** list);

// XLFD wildcard match ("*", "?", "-" counted as field separators).
int match(const char* pattern, const char* string);
// Natural order: runs of digits compare by length first ("9" < "10").
int strcmpn(const char* a, const char* b);
// The pixel size of an XLFD (the digits after the seventh "-"), 0 when none.
int xlfdheight(const char* xlfd);

// The font directories searched, in order (relative names are ignored).
// Null restores the built-in list, whose relative entries are resolved
// against the resource and executable directories, never the working
// directory.
void font_setdirectories(const char* const* dirs, int count);
int font_getdirectories(const char*** dirs);  // the list in use; its length

// Whether `name` resolves through the font directories to a font file that
// is there (for an encoding file: one that parses and names a font file
// that is there). Nothing is opened as a font.
bool font_available(const char* name);

// Test hook: replaces raster_font_create (null restores it).
typedef RasterFont* (*PglFontCreateHook)(const char* path, int height, int width);
void font_setcreatehook(PglFontCreateHook hook);

// ---------------------------------------------------------------------------
// Device contexts and objects

PGL_HDC PGL_GetDC(PGL_HWND hwnd);
int PGL_ReleaseDC(PGL_HWND hwnd, PGL_HDC hdc);
int PGL_DeleteDC(PGL_HDC hdc);
PGL_HBRUSH PGL_CreateSolidBrush(COLORREF colour);
PGL_HPEN PGL_CreatePen(int style, int width, COLORREF colour);
PGL_HFONT PGL_CreateFontIndirect(const PGL_LOGFONT* logfont);
PGL_HGDIOBJ PGL_SelectObject(PGL_HDC hdc, PGL_HGDIOBJ object);
int PGL_DeleteObject(PGL_HGDIOBJ object);
COLORREF PGL_SetTextColor(PGL_HDC hdc, COLORREF colour);
COLORREF PGL_SetBkColor(PGL_HDC hdc, COLORREF colour);
COLORREF PGL_GetTextColor(PGL_HDC hdc);
int PGL_MoveToEx(PGL_HDC hdc, int x, int y, PGL_POINT* old);
int PGL_LineTo(PGL_HDC hdc, int x, int y);
int PGL_FillRect(PGL_HDC hdc, const PGL_RECT* rect, PGL_HBRUSH brush);
int PGL_FastFillRect(PGL_HDC hdc, const PGL_RECT* rect, COLORREF colour);
int PGL_FastFill(PGL_HDC hdc, int x, int y, int w, int h, COLORREF colour);
int PGL_DrawRect(PGL_HDC hdc, int x, int y, int w, int h);
int PGL_Draw3dBox(PGL_HDC hdc, int x, int y, int w, int h, COLORREF top, COLORREF bottom);
int PGL_PatBlt(PGL_HDC hdc, int x, int y, int w, int h, unsigned rop);
int PGL_ScrollDC(PGL_HDC hdc, int dx, int dy, const PGL_RECT* rect, const PGL_RECT* clip = nullptr,
                 PGL_HRGN update = nullptr, PGL_RECT* updaterect = nullptr);

// ---------------------------------------------------------------------------
// Text

int PGL_ExtTextOutA(PGL_HDC hdc, int x, int y, unsigned options, const PGL_RECT* rect, const char* text, int count,
                    const int* dx);
int PGL_ExtTextOutW(PGL_HDC hdc, int x, int y, unsigned options, const PGL_RECT* rect, const uint16_t* text,
                    int count, const int* dx);
int PGL_TextOut(PGL_HDC hdc, int x, int y, const char* text, int count);
int PGL_GetTextExtentPoint32(PGL_HDC hdc, const char* text, int count, PGL_SIZE* size);
int PGL_GetTextMetrics(PGL_HDC hdc, PGL_TEXTMETRIC* metrics);
int PGL_GetCharABCWidths(PGL_HDC hdc, unsigned first, unsigned last, PGL_ABC* abc);

// ---------------------------------------------------------------------------
// Windows, invalidation and painting

int PGL_InvalidateRect(PGL_HWND hwnd, const PGL_RECT* rect, int erase = 0);
int PGL_UpdateWindow(PGL_HWND hwnd);
int PGL_GetUpdateRect(PGL_HWND hwnd, PGL_RECT* rect, int erase = 0);
PGL_HDC PGL_BeginPaint(PGL_HWND hwnd, PGL_PAINTSTRUCT* paint);
int PGL_EndPaint(PGL_HWND hwnd, const PGL_PAINTSTRUCT* paint);
int PGL_GetClipBox(PGL_HDC hdc, PGL_RECT* rect);
int PGL_GetClientRect(PGL_HWND hwnd, PGL_RECT* rect);
int PGL_GetWindowRect(PGL_HWND hwnd, PGL_RECT* rect);
PGL_HWND PGL_GetFocus();
void winsetfocushwnd(pgl_t* pgl, PGL_HWND hwnd);
PGL_HWND wingethwnd(pgl_t* pgl);
int PGL_GetSystemMetrics(int index);
int PGL_GetKeyState(int key);
uint32_t PGL_GetTickCount();
int PGL_MessageBeep(unsigned type);

// ---------------------------------------------------------------------------
// Caret

int PGL_CreateCaret(PGL_HWND hwnd, PGL_HBITMAP bitmap, int w, int h);
int PGL_SetCaretPos(int x, int y);
int PGL_SetCaretPosEx(PGL_HWND hwnd, int x, int y);
int PGL_ShowCaret(PGL_HWND hwnd);
int PGL_HideCaret(PGL_HWND hwnd);
int PGL_SetCaretBlinkTime(unsigned ms);
unsigned PGL_GetCaretBlinkTime();
void handle_blink(pgl_t* pgl);
void handle_caret(pgl_t* pgl);

// ---------------------------------------------------------------------------
// Memory

void* PGL_LocalAlloc(unsigned flags, size_t n);
void* PGL_LocalLock(void* handle);
int PGL_LocalUnlock(void* handle);
void* PGL_LocalFree(void* handle);
void* PGL_GlobalAlloc(unsigned flags, size_t n);
void* PGL_GlobalLock(void* handle);
int PGL_GlobalUnlock(void* handle);
void* PGL_GlobalFree(void* handle);
size_t PGL_GlobalSize(void* handle);

// Formats into a bounded buffer and writes it to the trace (PGL_TRACE_CSD).
int csdprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------
// Calls that do nothing and return a fixed value (see pglstubs.cpp)

int PGL_SetBkMode(PGL_HDC hdc, int mode);
COLORREF PGL_GetSysColor(int index);
int PGL_SelectClipRgn(PGL_HDC hdc, PGL_HRGN rgn);
int PGL_IntersectClipRect(PGL_HDC hdc, int left, int top, int right, int bottom);
int PGL_GetObject(PGL_HGDIOBJ object, int size, void* out);
int PGL_GetTextFace(PGL_HDC hdc, int size, char* out);
long PGL_GetWindowLong(PGL_HWND hwnd, int index);
long PGL_SetWindowLong(PGL_HWND hwnd, int index, long value);
int PGL_ShowScrollBar(PGL_HWND hwnd, int bar, int show);
int PGL_ScrollWindow(PGL_HWND hwnd, int dx, int dy, const PGL_RECT* rect, const PGL_RECT* clip);
int PGL_MoveWindow(PGL_HWND hwnd, int x, int y, int w, int h, int repaint);
int PGL_ScreenToClient(PGL_HWND hwnd, PGL_POINT* point);
int PGL_IsZoomed(PGL_HWND hwnd);
int PGL_BitBlt(PGL_HDC dst, int x, int y, int w, int h, PGL_HDC src, int sx, int sy, unsigned rop);
int PGL_SetTextCharacterExtra(PGL_HDC hdc, int extra);
COLORREF PGL_GetNearestColor(PGL_HDC hdc, COLORREF colour);
int PGL_MessageBox(PGL_HWND hwnd, const char* text, const char* caption, unsigned type);
int PGL_InvertRect(PGL_HDC hdc, const PGL_RECT* rect);
int PGL_IntersectRect(PGL_RECT* out, const PGL_RECT* a, const PGL_RECT* b);
int PGL_SubtractRect(PGL_RECT* out, const PGL_RECT* a, const PGL_RECT* b);
intptr_t PGL_SendMessage(PGL_HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam);
int PGL_PostMessage(PGL_HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam);
int PGL_SetWindowPos(PGL_HWND hwnd, PGL_HWND after, int x, int y, int cx, int cy, unsigned flags);
int PGL_SetScrollRange(PGL_HWND hwnd, int bar, int min, int max, int redraw);
int PGL_SetScrollPos(PGL_HWND hwnd, int bar, int pos, int redraw);
int PGL_ValidateRect(PGL_HWND hwnd, const PGL_RECT* rect);
int PGL_GetCursorPos(PGL_POINT* point);
int PGL_IsIconic(PGL_HWND hwnd);
int PGL_GetScrollPos(PGL_HWND hwnd, int bar);
int PGL_CombineRgn(PGL_HRGN dst, PGL_HRGN a, PGL_HRGN b, int mode);
int PGL_InvalidateRgn(PGL_HWND hwnd, PGL_HRGN rgn, int erase);
int PGL_SetMapMode(PGL_HDC hdc, int mode);
int PGL_DestroyCaret();
int PGL_FillRgn(PGL_HDC hdc, PGL_HRGN rgn, PGL_HBRUSH brush);
int PGL_SetViewportOrgEx(PGL_HDC hdc, int x, int y, PGL_POINT* old);
int PGL_GetDeviceCaps(PGL_HDC hdc, int index);
int PGL_SetClipboardData(unsigned format, void* data);
int PGL_IsClipboardFormatAvailable(unsigned format);
int PGL_WritePrinter(void* printer, const void* data, unsigned count, unsigned* written);

int PGL_ReleaseCapture();
int PGL_OpenClipboard(PGL_HWND hwnd);
int PGL_CloseClipboard();
int PGL_EmptyClipboard();
// Host print and capture notifications of the engine: nothing to do here.
int EPrint(struct te* te, ...);
int ECapture(struct te* te, int on, int code);
int EPrintStop(struct te* te, ...);
int PGL_EndPagePrinter(void* printer);
int PGL_EndPage(PGL_HDC hdc);
int PGL_ClosePrinter(void* printer);
int PGL_EndDocPrinter(void* printer);
int IsInFont(PGL_HDC hdc, int character);

PGL_HWND PGL_GetParent(PGL_HWND hwnd);
PGL_HGDIOBJ PGL_GetStockObject(int index);
PGL_HRGN PGL_CreateRectRgn(int left, int top, int right, int bottom);
PGL_HBRUSH PGL_CreateHatchBrush(int style, COLORREF colour);
void* PGL_GetClipboardData(unsigned format);
PGL_HBITMAP PGL_CreateBitmapFromFile(const char* path);
PGL_HBITMAP PGL_CreateCompatibleBitmap(PGL_HDC hdc, int w, int h);
PGL_HDC PGL_CreateCompatibleDC(PGL_HDC hdc);

PGL_HWND PGL_SetCapture(PGL_HWND hwnd);

void PGL_SetClassBrush(PGL_HWND hwnd, PGL_HBRUSH brush);
void PGL_DrawBitmapTile(PGL_HDC hdc, PGL_HBITMAP bitmap, int x, int y, int w, int h);
void PGL_DrawBackgroundBitmap(PGL_HDC hdc, PGL_HBITMAP bitmap, int x, int y, int w, int h);
void WinStartTimedCallbackProc(...);
void WinStopTimedCallbackProc(...);

// Background images never load, so the copy-DC helpers only pass nulls along.
PGL_HDC PGL_CreateCopyDC(PGL_HDC hdc, int w, int h);
PGL_HBITMAP PGL_CreateBackgroundBitmap(PGL_HDC hdc, const char* path, int w, int h);
void PGL_DeleteCopyDC(PGL_HDC copy);
