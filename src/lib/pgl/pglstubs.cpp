// Calls the engines make that have nothing to do here: no clip regions,
// scroll bars, message queue, clipboard handles, printer spooler or
// background bitmaps behind this interface. Each returns the fixed value
// the engines' code was written to expect.
#include "pgl.h"

// ---- Result 0 -------------------------------------------------------------------

int PGL_SetBkMode(PGL_HDC, int) { return 0; }
// Each of these ignores its arguments; the ones that take an output pointer, such as a rectangle,
// point, buffer or written count, leave it as the caller passed it.
COLORREF PGL_GetSysColor(int) { return 0; }
int PGL_SelectClipRgn(PGL_HDC, PGL_HRGN) { return 0; }
int PGL_IntersectClipRect(PGL_HDC, int, int, int, int) { return 0; }
int PGL_GetObject(PGL_HGDIOBJ, int, void*) { return 0; }
int PGL_GetTextFace(PGL_HDC, int, char*) { return 0; }
long PGL_GetWindowLong(PGL_HWND, int) { return 0; }
long PGL_SetWindowLong(PGL_HWND, int, long) { return 0; }
int PGL_ShowScrollBar(PGL_HWND, int, int) { return 0; }
int PGL_ScrollWindow(PGL_HWND, int, int, const PGL_RECT*, const PGL_RECT*) { return 0; }
int PGL_MoveWindow(PGL_HWND, int, int, int, int, int) { return 0; }
int PGL_ScreenToClient(PGL_HWND, PGL_POINT*) { return 0; }
int PGL_IsZoomed(PGL_HWND) { return 0; }
int PGL_BitBlt(PGL_HDC, int, int, int, int, PGL_HDC, int, int, unsigned) { return 0; }
int PGL_SetTextCharacterExtra(PGL_HDC, int) { return 0; }
COLORREF PGL_GetNearestColor(PGL_HDC, COLORREF) { return 0; }
int PGL_MessageBox(PGL_HWND, const char*, const char*, unsigned) { return 0; }
int PGL_InvertRect(PGL_HDC, const PGL_RECT*) { return 0; }
// Reports an empty result without writing the destination rectangle; PGL_SubtractRect does the
// same.
int PGL_IntersectRect(PGL_RECT*, const PGL_RECT*, const PGL_RECT*) { return 0; }
int PGL_SubtractRect(PGL_RECT*, const PGL_RECT*, const PGL_RECT*) { return 0; }
intptr_t PGL_SendMessage(PGL_HWND, unsigned, uintptr_t, intptr_t) { return 0; }
int PGL_PostMessage(PGL_HWND, unsigned, uintptr_t, intptr_t) { return 0; }
int PGL_SetWindowPos(PGL_HWND, PGL_HWND, int, int, int, int, unsigned) { return 0; }
int PGL_SetScrollRange(PGL_HWND, int, int, int, int) { return 0; }
int PGL_SetScrollPos(PGL_HWND, int, int, int) { return 0; }
int PGL_ValidateRect(PGL_HWND, const PGL_RECT*) { return 0; }
// The point is not written, so the caller's values stay as they were.
int PGL_GetCursorPos(PGL_POINT*) { return 0; }
int PGL_IsIconic(PGL_HWND) { return 0; }
int PGL_GetScrollPos(PGL_HWND, int) { return 0; }
int PGL_CombineRgn(PGL_HRGN, PGL_HRGN, PGL_HRGN, int) { return 0; }
int PGL_InvalidateRgn(PGL_HWND, PGL_HRGN, int) { return 0; }
int PGL_SetMapMode(PGL_HDC, int) { return 0; }
int PGL_DestroyCaret() { return 0; }
int PGL_FillRgn(PGL_HDC, PGL_HRGN, PGL_HBRUSH) { return 0; }
int PGL_SetViewportOrgEx(PGL_HDC, int, int, PGL_POINT*) { return 0; }
int PGL_GetDeviceCaps(PGL_HDC, int) { return 0; }
int PGL_SetClipboardData(unsigned, void*) { return 0; }
int PGL_IsClipboardFormatAvailable(unsigned) { return 0; }
// The written count is not filled in.
int PGL_WritePrinter(void*, const void*, unsigned, unsigned*) { return 0; }

// ---- Result 1 -------------------------------------------------------------------

int PGL_ReleaseCapture() { return 1; }
// The clipboard calls report success even though nothing is opened or held.
int PGL_OpenClipboard(PGL_HWND) { return 1; }
int PGL_CloseClipboard() { return 1; }
int PGL_EmptyClipboard() { return 1; }
// The variadic print and capture calls accept any arguments and report success.
int EPrint(struct te*, ...) { return 1; }
int ECapture(struct te*, int, int) { return 1; }
int EPrintStop(struct te*, ...) { return 1; }
int PGL_EndPagePrinter(void*) { return 1; }
int PGL_EndPage(PGL_HDC) { return 1; }
int PGL_ClosePrinter(void*) { return 1; }
int PGL_EndDocPrinter(void*) { return 1; }
// Every character is reported as present in every font.
int IsInFont(PGL_HDC, int) { return 1; }

// ---- Null ---------------------------------------------------------------------------

PGL_HWND PGL_GetParent(PGL_HWND) { return nullptr; }
// Object and region constructors give null, so no stock objects, regions, bitmaps or memory
// contexts exist here.
PGL_HGDIOBJ PGL_GetStockObject(int) { return nullptr; }
PGL_HRGN PGL_CreateRectRgn(int, int, int, int) { return nullptr; }
PGL_HBRUSH PGL_CreateHatchBrush(int, COLORREF) { return nullptr; }
// Nothing can be read from the clipboard; the result is always null.
void* PGL_GetClipboardData(unsigned) { return nullptr; }
PGL_HBITMAP PGL_CreateBitmapFromFile(const char*) { return nullptr; }
PGL_HBITMAP PGL_CreateCompatibleBitmap(PGL_HDC, int, int) { return nullptr; }
PGL_HDC PGL_CreateCompatibleDC(PGL_HDC) { return nullptr; }

// ---- The argument, or nothing -----------------------------------------------------

PGL_HWND PGL_SetCapture(PGL_HWND hwnd) { return hwnd; }

// These drawing and timer calls do nothing.
void PGL_SetClassBrush(PGL_HWND, PGL_HBRUSH) {}
void PGL_DrawBitmapTile(PGL_HDC, PGL_HBITMAP, int, int, int, int) {}
void PGL_DrawBackgroundBitmap(PGL_HDC, PGL_HBITMAP, int, int, int, int) {}
void WinStartTimedCallbackProc(...) {}
void WinStopTimedCallbackProc(...) {}

// Delegates to PGL_CreateCompatibleDC, so the result is always null here.
PGL_HDC PGL_CreateCopyDC(PGL_HDC hdc, int, int) { return PGL_CreateCompatibleDC(hdc); }
PGL_HBITMAP PGL_CreateBackgroundBitmap(PGL_HDC, const char* path, int, int)
{
    // Delegates to PGL_CreateBitmapFromFile, which returns null, so no background bitmap is ever
    // made.
    return PGL_CreateBitmapFromFile(path);
}
// With no copy device contexts to hand out, there is nothing to delete.
void PGL_DeleteCopyDC(PGL_HDC) {}
