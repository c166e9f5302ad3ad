// The device-context API: handles and objects, colours, caret counting and
// blinking, invalidation, the window context and the fixed stubs.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pgl_testutil.h"

namespace {

// The window handle doubles as its device context. PGL_GetDC returns the same pointer, and both
// the handle and its embedded hdc point back at the same pgl_t, which wingethwnd maps back to the
// handle.
TEST(PglDc, GetDcIsTheWindowItself)
{
    Window w;
    ASSERT_NE(w.pgl, nullptr);
    EXPECT_EQ(static_cast<void*>(PGL_GetDC(w.hwnd)), static_cast<void*>(w.hwnd));
    EXPECT_EQ(w.hwnd->pgl, w.pgl);
    EXPECT_EQ(w.hwnd->hdc.pgl, w.pgl);
    EXPECT_EQ(wingethwnd(w.pgl), w.hwnd);
    // Releasing or deleting the window's DC reports 1 for a real DC and 0 for null. The Window
    // destructor still closes the window afterwards.
    EXPECT_EQ(PGL_ReleaseDC(w.hwnd, w.hdc), 1);
    EXPECT_EQ(PGL_DeleteDC(w.hdc), 1);
    EXPECT_EQ(PGL_DeleteDC(nullptr), 0);
}

TEST(PglDc, SelectingABrushKeepsTheFont)
{
    Window w;
    PGL_HFONT font = makefont(kDejaVuMono, 16, 8);
    ASSERT_NE(font, nullptr);
    PGL_HBRUSH brush = PGL_CreateSolidBrush(0x123456);
    PGL_HBRUSH brush2 = PGL_CreateSolidBrush(0x654321);
    // Selecting into an empty slot returns null. Each object kind has its own slot, so selecting a
    // brush neither replaces the font nor returns it.
    EXPECT_EQ(PGL_SelectObject(w.hdc, font), nullptr);
    EXPECT_EQ(PGL_SelectObject(w.hdc, brush), nullptr);
    EXPECT_EQ(w.hdc->font, font);
    // The font selection also reaches the pgl_t, which holds the font's inner object rather than
    // the handle.
    EXPECT_EQ(w.pgl->font, font->object);
    // Reselecting a brush hands back the previously selected brush.
    EXPECT_EQ(PGL_SelectObject(w.hdc, brush2), brush);
    EXPECT_EQ(w.hdc->brush, brush2);
    // The stored colour gets 0xFF in its top byte: 0x123456 becomes 0xFF123456.
    EXPECT_EQ(brush->_color, 0xFF123456u);
    // The first brush is put back before brush2 is deleted, so the DC never keeps a deleted brush
    // selected.
    PGL_SelectObject(w.hdc, brush);
    PGL_DeleteObject(brush2);
    PGL_DeleteObject(brush);
    // Deleting the selected font clears both the DC's font and the pgl_t's font.
    EXPECT_EQ(PGL_DeleteObject(font), 0);
    EXPECT_EQ(w.hdc->font, nullptr);  // a deleted font is never drawn with
    EXPECT_EQ(w.pgl->font, nullptr);
}

TEST(PglDc, SelectNullChangesNothing)
{
    Window w;
    PGL_HPEN pen = PGL_CreatePen(0, 5, 0x0000FF);
    PGL_HBRUSH brush = PGL_CreateSolidBrush(0);
    PGL_SelectObject(w.hdc, pen);
    PGL_SelectObject(w.hdc, brush);
    // A null object, a null DC and an unknown type all return null and leave the DC's pen and
    // brush as they were.
    EXPECT_EQ(PGL_SelectObject(w.hdc, nullptr), nullptr);
    EXPECT_EQ(w.hdc->pen, pen);
    EXPECT_EQ(w.hdc->brush, brush);
    EXPECT_EQ(PGL_SelectObject(nullptr, pen), nullptr);
    // This is a zero-initialised object with a type value the test treats as unknown; select and
    // delete both reject it.
    pgltagHGDIOBJECT odd{};
    odd.type = static_cast<GDITYPE>(7);
    EXPECT_EQ(PGL_SelectObject(w.hdc, &odd), nullptr);
    EXPECT_EQ(PGL_DeleteObject(&odd), 0);
    EXPECT_EQ(PGL_DeleteObject(nullptr), 0);
    EXPECT_EQ(PGL_DeleteObject(pen), 0);
    EXPECT_EQ(PGL_DeleteObject(brush), 0);
}

TEST(PglDc, PenRecord)
{
    PGL_HPEN pen = PGL_CreatePen(2, 5, 0x00AB12);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->type, GDIPEN);
    // The handle's object field points at the pen record, which keeps the colour with its top byte
    // set to 0xFF, no colour object yet and 0 in bpath.
    auto* rec = static_cast<pgltagPEN*>(pen->object);
    EXPECT_EQ(rec->_pencolor, 0xFF00AB12u);
    EXPECT_EQ(rec->nWidth, 2);
    EXPECT_EQ(rec->nPenStyle, 2);
    EXPECT_EQ(rec->pencolor, nullptr);
    EXPECT_EQ(rec->bpath, 0);
    PGL_DeleteObject(pen);
}

TEST(PglDc, ColoursKeepTheOpaqueTopByte)
{
    Window w;
    struct {
        COLORREF set, stored;
    } cases[] = {{0x000000, 0xFF000000}, {0x123456, 0xFF123456}, {0x12345678, 0xFF345678}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        // The first call sets the colour, so the second call's return value, the previous colour,
        // shows the stored form. 0x12345678 comes back as 0xFF345678 because the top byte is
        // replaced by 0xFF, while 0xFFFFFFFF is unchanged.
        PGL_SetTextColor(w.hdc, c.set);
        EXPECT_EQ(PGL_SetTextColor(w.hdc, c.set), c.stored) << std::hex << c.set;
        EXPECT_EQ(PGL_GetTextColor(w.hdc), c.stored);
        PGL_SetBkColor(w.hdc, c.set);
        EXPECT_EQ(PGL_SetBkColor(w.hdc, c.set), c.stored);
    }
    // With no DC, both setters return 0.
    EXPECT_EQ(PGL_SetTextColor(nullptr, 1), 0u);
    EXPECT_EQ(PGL_SetBkColor(nullptr, 1), 0u);
}

TEST(PglDc, MoveToReportsThePreviousPosition)
{
    Window w;
    PGL_POINT old{-1, -1};
    // The first move reports the origin as the previous position, and each later move reports the
    // one before. A null out pointer is accepted.
    EXPECT_EQ(PGL_MoveToEx(w.hdc, 3, 4, &old), 1);
    EXPECT_EQ(old.x, 0);
    EXPECT_EQ(old.y, 0);
    PGL_MoveToEx(w.hdc, 7, 8, &old);
    EXPECT_EQ(old.x, 3);
    EXPECT_EQ(old.y, 4);
    EXPECT_EQ(PGL_MoveToEx(w.hdc, 1, 1, nullptr), 1);
}

TEST(PglDc, PatBltTwiceRestores)
{
    Window w(40, 30);
    w.clear(0x102030);
    winsetfgcolor(w.pgl, 0xA0B0C0);
    winfillrect(w.pgl, 5, 5, 10, 10);
    // The snapshot of all 40x30 pixels is taken after the background and the filled square are
    // drawn, so the round trip is checked over two colours.
    std::vector<RasterPixel> before(w.pgl->psd->pixels, w.pgl->psd->pixels + 40 * 30);
    EXPECT_EQ(PGL_PatBlt(w.hdc, 2, 3, 20, 15, 0x550009), 1);
    // Inside the block the pixel is expected to be the background's complement in its low 24 bits,
    // with the top byte kept. (1,3), just left of the block, is untouched.
    EXPECT_EQ(w.pixel(2, 3), 0xFFFFFFFFu - (pix(0x102030) & 0x00FFFFFF));
    EXPECT_EQ(w.pixel(1, 3), pix(0x102030));
    // Negative sizes extend left and up from the point.
    EXPECT_EQ(PGL_PatBlt(w.hdc, 22, 18, -20, -15, 0), 1);
    std::vector<RasterPixel> after(w.pgl->psd->pixels, w.pgl->psd->pixels + 40 * 30);
    EXPECT_EQ(before, after);
}

TEST(PglDc, PatBltWithZeroSizeDrawsNothing)
{
    Window w(20, 20);
    w.clear(0);
    PGL_PatBlt(w.hdc, 2, 2, 0, 5, 0);
    PGL_PatBlt(w.hdc, 2, 2, 5, 0, 0);
    // All 400 pixels of the 20x20 surface stay black. clear reset the stats, so any repaint here
    // would show.
    EXPECT_EQ(w.count(0, 0, 20, 20, pix(0)), 400);
    EXPECT_EQ(pglheadless_stats(w.pgl)->repaints, 0);
}

// ---- Caret -------------------------------------------------------------------

TEST(PglCaret, BlinkTimeWithoutCaretWindow)
{
    {
        Window w;
        // While this window exists, the blink time reads back as it was set.
        PGL_SetCaretBlinkTime(530);
        EXPECT_EQ(PGL_GetCaretBlinkTime(), 530u);
    }
    // Freeing the window forgot it as focus and caret window.
    EXPECT_EQ(PGL_GetFocus(), nullptr);
    // With no caret window the blink time reads back as 0xFFFF, while setting the time or the
    // position still returns 1.
    EXPECT_EQ(PGL_GetCaretBlinkTime(), 0xFFFFu);
    EXPECT_EQ(PGL_SetCaretBlinkTime(10), 1);
    EXPECT_EQ(PGL_SetCaretPos(1, 1), 1);
}

TEST(PglCaret, HideTwiceShowOnceStaysHidden)
{
    Window w;
    PGL_CreateCaret(w.hwnd, nullptr, 8, 16);
    // ShowCaret raises caret_count but never past 1, and returns 1 once the count is 1. HideCaret
    // lowers the count and returns 1 only when it hides a shown caret.
    EXPECT_EQ(PGL_ShowCaret(w.hwnd), 1);
    EXPECT_EQ(w.pgl->caret_count, 1);
    EXPECT_EQ(PGL_HideCaret(w.hwnd), 1);
    EXPECT_EQ(PGL_HideCaret(w.hwnd), 0);
    EXPECT_EQ(w.pgl->caret_count, -1);
    // After two hides the count is -1, so one show only brings it to 0 and leaves the caret
    // undrawn; the second show draws it.
    EXPECT_EQ(PGL_ShowCaret(w.hwnd), 0);
    EXPECT_EQ(w.pgl->caret_drawn, 0);
    EXPECT_EQ(PGL_ShowCaret(w.hwnd), 1);
    EXPECT_EQ(w.pgl->caret_drawn, 1);
    EXPECT_EQ(w.pgl->caret_count, 1);
    // Extra shows store no credit: the count stays at 1.
    EXPECT_EQ(PGL_ShowCaret(w.hwnd), 1);
    EXPECT_EQ(w.pgl->caret_count, 1);
    EXPECT_EQ(wincaretdrawn(w.pgl), 1);
}

TEST(PglCaret, MoveRepaintsOldAndNewRectangles)
{
    Window w;
    PGL_CreateCaret(w.hwnd, nullptr, 8, 16);
    // The stats are reset so that only the repaints caused by the move are counted.
    pglheadless_resetstats(w.pgl);
    EXPECT_EQ(PGL_SetCaretPos(24, 32), 1);
    const PglHeadlessStats* st = pglheadless_stats(w.pgl);
    // Moving repaints the old caret rectangle and the new one. The last repaint is the new one,
    // the position plus the 8x16 caret size: (24,32) to (32,48).
    EXPECT_EQ(st->repaints, 2);
    EXPECT_EQ(st->lastrepaint.left, 24);
    EXPECT_EQ(st->lastrepaint.top, 32);
    EXPECT_EQ(st->lastrepaint.right, 32);
    EXPECT_EQ(st->lastrepaint.bottom, 48);
    int x, y, cw, ch;
    wincaretinfo(w.pgl, &x, &y, &cw, &ch);
    EXPECT_EQ(x, 24);
    EXPECT_EQ(y, 32);
    EXPECT_EQ(cw, 8);
    EXPECT_EQ(ch, 16);
    EXPECT_EQ(PGL_SetCaretPosEx(w.hwnd, 1, 2), 1);
    EXPECT_EQ(w.pgl->caret_x, 1);
    // A null window still returns 1 but leaves the caret where it was.
    EXPECT_EQ(PGL_SetCaretPosEx(nullptr, 5, 5), 1);
    EXPECT_EQ(w.pgl->caret_x, 1);
}

// Counts calls of the timer callback. Tests reset it before use and unregister the callback at
// their end, so later tests are not affected.
int g_timerCalls = 0;
void countTimer(app_s*) { ++g_timerCalls; }

TEST(PglCaret, BlinkAlternatesAndRunsTheTimer)
{
    Window w;
    pgl_setappcallbacks(nullptr, countTimer);
    g_timerCalls = 0;
    PGL_CreateCaret(w.hwnd, nullptr, 8, 16);
    PGL_SetCaretBlinkTime(530);
    PGL_ShowCaret(w.hwnd);
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i) {
        // Each blink flips caret_drawn, starting from the drawn state ShowCaret left, and runs the
        // timer callback once.
        handle_blink(w.pgl);
        drawn.push_back(w.pgl->caret_drawn);
    }
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(g_timerCalls, 4);

    // With the steady setting, further blinks leave the caret drawn and the count unchanged.
    PGL_SetCaretBlinkTime(PGL_CARET_STEADY);
    handle_blink(w.pgl);
    handle_blink(w.pgl);
    EXPECT_EQ(w.pgl->caret_drawn, 1);
    EXPECT_EQ(w.pgl->caret_count, 1);
    pgl_setappcallbacks(nullptr, nullptr);
}

TEST(PglCaret, BlinkIgnoresOtherWindows)
{
    Window a, b;  // b opened last: focus and caret window
    pgl_setappcallbacks(nullptr, countTimer);
    g_timerCalls = 0;
    // a gets a shown caret and a blink time set by hand. b holds focus, so blinking a changes
    // nothing and runs no timer.
    a.pgl->caret_count = 1;
    a.pgl->caret_time = 530;
    handle_blink(a.pgl);
    EXPECT_EQ(a.pgl->caret_count, 1);
    EXPECT_EQ(g_timerCalls, 0);
    // Once a holds focus, a blink of a runs the timer.
    winsetfocushwnd(a.pgl, a.hwnd);
    EXPECT_EQ(PGL_GetFocus(), a.hwnd);
    handle_blink(a.pgl);
    EXPECT_EQ(g_timerCalls, 1);
    pgl_setappcallbacks(nullptr, nullptr);
}

// ---- Windows, invalidation, painting ---------------------------------------------------

TEST(PglWindow, InvalidateAndUpdateRequestRepaints)
{
    Window w(50, 40);
    // The assertions fix where these values land: 2 as left, 11 as bottom and 22 as right of the
    // repaint and update boxes.
    PGL_RECT r{1, 2, 11, 22};
    EXPECT_EQ(PGL_InvalidateRect(w.hwnd, &r), 1);
    const PglHeadlessStats* st = pglheadless_stats(w.pgl);
    EXPECT_EQ(st->repaints, 1);
    EXPECT_EQ(st->lastrepaint.right, 22);
    EXPECT_EQ(w.pgl->psd->update.bbox.left, 2);
    EXPECT_EQ(w.pgl->psd->update.bbox.bottom, 11);
    // A null rectangle and UpdateWindow each count as a full repaint, giving the 2 below.
    EXPECT_EQ(PGL_InvalidateRect(w.hwnd, nullptr), 1);
    EXPECT_EQ(PGL_UpdateWindow(w.hwnd), 1);
    EXPECT_EQ(st->fullrepaints, 2);
    PGL_PAINTSTRUCT ps{};
    ps.fErase = 7;
    // BeginPaint returns the window's own DC, fills rcPaint with the whole client area and leaves
    // fErase as the caller set it.
    EXPECT_EQ(PGL_BeginPaint(w.hwnd, &ps), w.hdc);
    EXPECT_EQ(ps.rcPaint.left, 0);
    EXPECT_EQ(ps.rcPaint.right, 50);
    EXPECT_EQ(ps.rcPaint.bottom, 40);
    EXPECT_EQ(ps.fErase, 7);
    EXPECT_EQ(PGL_EndPaint(w.hwnd, &ps), 0);
    PGL_RECT u{5, 5, 5, 5};
    // GetUpdateRect returns 0 and zeroes every field of the rectangle.
    EXPECT_EQ(PGL_GetUpdateRect(w.hwnd, &u), 0);
    EXPECT_EQ(u.top + u.left + u.bottom + u.right, 0);
}

TEST(PglWindow, NoRepaintBeforeAWidgetExists)
{
    // The window is built step by step instead of through the Window fixture. After the update
    // region is cleared, a repaint request with a null argument adds nothing to it.
    pglheadless_install();
    pgl_t* pgl = wininit(nullptr);
    pgl_createhwnd(pgl);
    winsetsize(pgl, 10, 10);
    raster_update_clear(pgl->psd);
    winsetrepaint(pgl, nullptr);
    EXPECT_EQ(pgl->psd->update.count, 0);
    winfreepgl(pgl);
}

TEST(PglWindow, ClientAndWindowRectangles)
{
    Window w(64, 48);
    // The window rectangle is the frame position plus the client size: 100+64 = 164 and 200+48 =
    // 248.
    pglheadless_setframepos(w.pgl, 100, 200);
    PGL_RECT r{};
    EXPECT_EQ(PGL_GetClientRect(w.hwnd, &r), 1);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 48);
    EXPECT_EQ(PGL_GetWindowRect(w.hwnd, &r), 1);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right, 164);
    EXPECT_EQ(r.bottom, 248);
}

TEST(PglWindow, SizesAreBounded)
{
    struct {
        int w, h, ew, eh;
    } cases[] = {{0, 0, 1, 1}, {-5, 7, 1, 7}, {3, -1, 3, 1}, {RASTER_MAX_DIMENSION + 1, 2, RASTER_MAX_DIMENSION, 2}};
    for (const auto& c : cases) {
        Window w(c.w, c.h);
        ASSERT_NE(w.pgl, nullptr);
        EXPECT_EQ(w.pgl->psd->width, c.ew);
        EXPECT_EQ(w.pgl->psd->height, c.eh);
    }
}

TEST(PglWindow, ResizeKeepsColoursAndSkipsSameSize)
{
    Window w(10, 10);
    winsetfgcolor(w.pgl, 0x0000FF);
    RasterSurface* before = w.pgl->psd;
    // Setting the current size keeps the same surface. A new size replaces the surface, but the
    // foreground colour survives, as the filled corner pixel shows.
    winsetsize(w.pgl, 10, 10);
    EXPECT_EQ(w.pgl->psd, before);
    winsetsize(w.pgl, 30, 20);
    EXPECT_EQ(w.pgl->psd->width, 30);
    winfillrect(w.pgl, 0, 0, 30, 20);
    EXPECT_EQ(w.pixel(29, 19), pix(0x0000FF));
}

TEST(PglWindow, PaintBlitsTheUpdateBoxThenClears)
{
    Window w(50, 40);
    const PglHeadlessStats* st = pglheadless_stats(w.pgl);
    raster_update_clear(w.pgl->psd);
    // With an empty update region, a partial paint blits nothing.
    winpaint(w.pgl, 0);
    EXPECT_EQ(st->blits, 0);
    // Update boxes are x, y, width, height, and they merge into one bounding box: (3,4,5,6) and
    // (20,1,2,2) give left 3, top 1, right max(8,22) = 22 and bottom max(10,3) = 10.
    winsetupdate(w.pgl, 3, 4, 5, 6);
    winsetupdate(w.pgl, 20, 1, 2, 2);
    winpaint(w.pgl, 0);
    EXPECT_EQ(st->blits, 1);
    EXPECT_EQ(st->lastblit.left, 3);
    EXPECT_EQ(st->lastblit.top, 1);
    EXPECT_EQ(st->lastblit.right, 22);
    EXPECT_EQ(st->lastblit.bottom, 10);
    // A paint empties the update region.
    EXPECT_EQ(w.pgl->psd->update.count, 0);
    // A nonzero second argument blits the whole 50x40 surface, with the update region already
    // empty.
    winpaint(w.pgl, 1);
    EXPECT_EQ(st->blits, 2);
    EXPECT_EQ(st->lastblit.right, 50);
    EXPECT_EQ(st->lastblit.bottom, 40);
    // Zero width or height stands for the whole width or height.
    winsetupdate(w.pgl, 10, 10, 0, 0);
    EXPECT_EQ(w.pgl->psd->update.bbox.right, 50);
    EXPECT_EQ(w.pgl->psd->update.bbox.bottom, 40);
}

TEST(PglWindow, TitleCaretColourAndTimer)
{
    Window w;
    // A new headless window starts with the title "App".
    EXPECT_STREQ(pglheadless_stats(w.pgl)->title, "App");
    winsettitle(w.pgl, "host 1");
    EXPECT_STREQ(pglheadless_stats(w.pgl)->title, "host 1");
    // winsetcurcolor returns the previous colour, which is 0 the first time.
    EXPECT_EQ(winsetcurcolor(w.pgl, 0x00FF00), 0u);
    EXPECT_EQ(winsetcurcolor(w.pgl, 0x0000FF), 0x00FF00u);
    EXPECT_EQ(wingetcurcolor(w.pgl), 0x0000FFu);
    g_timerCalls = 0;
    winontimer(w.pgl);  // nothing registered: nothing happens
    pgl_setappcallbacks(nullptr, countTimer);
    winontimer(w.pgl);
    EXPECT_EQ(g_timerCalls, 1);
    pgl_setappcallbacks(nullptr, nullptr);
}

TEST(PglWindow, TickCountIsMonotonic)
{
    // Tick counts are positive and never decrease between two reads.
    uint64_t a = wingettickcount();
    uint64_t b = wingettickcount();
    EXPECT_LE(a, b);
    EXPECT_GT(a, 0u);
}

TEST(PglWindow, FixedMetrics)
{
    struct {
        int index, value;
    } cases[] = {{0, 2048}, {1, 1920}, {2, 0}, {-1, 0}, {80, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PGL_GetSystemMetrics(c.index), c.value) << c.index;
    EXPECT_EQ(PGL_GetKeyState(16), 0);
    EXPECT_EQ(PGL_MessageBeep(0), 1);
}

// ---- Memory and stubs -------------------------------------------------------------------------

TEST(PglMemory, AllocZeroesAndLocksAreIdentity)
{
    // Both allocators return zeroed memory. Locking returns the same pointer, unlocking returns 1,
    // the size query reports 0 and freeing returns null.
    for (auto alloc : {PGL_LocalAlloc, PGL_GlobalAlloc}) {
        auto* p = static_cast<unsigned char*>(alloc(0, 64));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(p[i], 0);
        EXPECT_EQ(PGL_LocalLock(p), p);
        EXPECT_EQ(PGL_GlobalLock(p), p);
        EXPECT_EQ(PGL_LocalUnlock(p), 1);
        EXPECT_EQ(PGL_GlobalUnlock(p), 1);
        EXPECT_EQ(PGL_GlobalSize(p), 0u);
        EXPECT_EQ(PGL_GlobalFree(p), nullptr);
    }
    EXPECT_EQ(PGL_LocalFree(PGL_LocalAlloc(0, 1)), nullptr);
}

TEST(PglStubs, FixedResults)
{
    int dummy = 0;
    // hwnd is only a distinct non-null address; SetCapture is expected to return it unchanged.
    auto* hwnd = reinterpret_cast<PGL_HWND>(&dummy);
    PGL_RECT r{};
    PGL_POINT pt{};
    struct Case {
        const char* name;
        std::function<intptr_t()> call;
        intptr_t result;
    };
    auto ptr = [](const void* p) { return reinterpret_cast<intptr_t>(p); };
    // Each case names a call, runs it through a lambda that widens its result to intptr_t, and
    // gives the fixed result expected. The name is printed on a mismatch.
    const Case cases[] = {
        {"SetBkMode", [] { return PGL_SetBkMode(nullptr, 1); }, 0},
        {"GetSysColor", [] { return intptr_t(PGL_GetSysColor(5)); }, 0},
        {"SelectClipRgn", [] { return PGL_SelectClipRgn(nullptr, nullptr); }, 0},
        {"IntersectClipRect", [] { return PGL_IntersectClipRect(nullptr, 0, 0, 1, 1); }, 0},
        {"GetObject", [] { return PGL_GetObject(nullptr, 0, nullptr); }, 0},
        {"GetTextFace", [] { return PGL_GetTextFace(nullptr, 0, nullptr); }, 0},
        {"GetWindowLong", [&] { return intptr_t(PGL_GetWindowLong(hwnd, 0)); }, 0},
        {"SetWindowLong", [&] { return intptr_t(PGL_SetWindowLong(hwnd, 0, 9)); }, 0},
        {"ShowScrollBar", [&] { return PGL_ShowScrollBar(hwnd, 0, 1); }, 0},
        {"ScrollWindow", [&] { return PGL_ScrollWindow(hwnd, 1, 1, &r, &r); }, 0},
        {"MoveWindow", [&] { return PGL_MoveWindow(hwnd, 0, 0, 1, 1, 1); }, 0},
        {"ScreenToClient", [&] { return PGL_ScreenToClient(hwnd, &pt); }, 0},
        {"IsZoomed", [&] { return PGL_IsZoomed(hwnd); }, 0},
        {"BitBlt", [] { return PGL_BitBlt(nullptr, 0, 0, 1, 1, nullptr, 0, 0, 0); }, 0},
        {"SetTextCharacterExtra", [] { return PGL_SetTextCharacterExtra(nullptr, 1); }, 0},
        {"GetNearestColor", [] { return intptr_t(PGL_GetNearestColor(nullptr, 0xFFFFFF)); }, 0},
        {"MessageBox", [&] { return PGL_MessageBox(hwnd, "t", "c", 0); }, 0},
        {"InvertRect", [&] { return PGL_InvertRect(nullptr, &r); }, 0},
        {"IntersectRect", [&] { return PGL_IntersectRect(&r, &r, &r); }, 0},
        {"SubtractRect", [&] { return PGL_SubtractRect(&r, &r, &r); }, 0},
        {"SendMessage", [&] { return PGL_SendMessage(hwnd, 1, 2, 3); }, 0},
        {"PostMessage", [&] { return PGL_PostMessage(hwnd, 1, 2, 3); }, 0},
        {"SetWindowPos", [&] { return PGL_SetWindowPos(hwnd, nullptr, 0, 0, 1, 1, 0); }, 0},
        {"SetScrollRange", [&] { return PGL_SetScrollRange(hwnd, 0, 0, 9, 1); }, 0},
        {"SetScrollPos", [&] { return PGL_SetScrollPos(hwnd, 0, 3, 1); }, 0},
        {"ValidateRect", [&] { return PGL_ValidateRect(hwnd, &r); }, 0},
        {"GetCursorPos", [&] { return PGL_GetCursorPos(&pt); }, 0},
        {"IsIconic", [&] { return PGL_IsIconic(hwnd); }, 0},
        {"GetScrollPos", [&] { return PGL_GetScrollPos(hwnd, 0); }, 0},
        {"CombineRgn", [] { return PGL_CombineRgn(nullptr, nullptr, nullptr, 1); }, 0},
        {"InvalidateRgn", [&] { return PGL_InvalidateRgn(hwnd, nullptr, 1); }, 0},
        {"SetMapMode", [] { return PGL_SetMapMode(nullptr, 1); }, 0},
        {"DestroyCaret", [] { return PGL_DestroyCaret(); }, 0},
        {"FillRgn", [] { return PGL_FillRgn(nullptr, nullptr, nullptr); }, 0},
        {"SetViewportOrgEx", [&] { return PGL_SetViewportOrgEx(nullptr, 1, 1, &pt); }, 0},
        {"GetDeviceCaps", [] { return PGL_GetDeviceCaps(nullptr, 88); }, 0},
        {"SetClipboardData", [] { return PGL_SetClipboardData(1, nullptr); }, 0},
        {"IsClipboardFormatAvailable", [] { return PGL_IsClipboardFormatAvailable(1); }, 0},
        {"WritePrinter", [] { return PGL_WritePrinter(nullptr, "x", 1, nullptr); }, 0},
        {"ReleaseCapture", [] { return PGL_ReleaseCapture(); }, 1},
        {"OpenClipboard", [&] { return PGL_OpenClipboard(hwnd); }, 1},
        {"CloseClipboard", [] { return PGL_CloseClipboard(); }, 1},
        {"EmptyClipboard", [] { return PGL_EmptyClipboard(); }, 1},
        {"EPrint", [] { return EPrint(nullptr, "x", 1); }, 1},
        {"ECapture", [] { return ECapture(nullptr, 1, 7); }, 1},
        {"EPrintStop", [] { return EPrintStop(nullptr); }, 1},
        {"EndPagePrinter", [] { return PGL_EndPagePrinter(nullptr); }, 1},
        {"EndPage", [] { return PGL_EndPage(nullptr); }, 1},
        {"ClosePrinter", [] { return PGL_ClosePrinter(nullptr); }, 1},
        {"EndDocPrinter", [] { return PGL_EndDocPrinter(nullptr); }, 1},
        {"IsInFont", [] { return IsInFont(nullptr, 'A'); }, 1},
        {"GetParent", [&] { return ptr(PGL_GetParent(hwnd)); }, 0},
        {"GetStockObject", [&] { return ptr(PGL_GetStockObject(0)); }, 0},
        {"CreateRectRgn", [&] { return ptr(PGL_CreateRectRgn(0, 0, 1, 1)); }, 0},
        {"CreateHatchBrush", [&] { return ptr(PGL_CreateHatchBrush(1, 0)); }, 0},
        {"GetClipboardData", [&] { return ptr(PGL_GetClipboardData(1)); }, 0},
        {"CreateBitmapFromFile", [&] { return ptr(PGL_CreateBitmapFromFile("/etc/passwd")); }, 0},
        {"CreateCompatibleBitmap", [&] { return ptr(PGL_CreateCompatibleBitmap(nullptr, 1, 1)); }, 0},
        {"CreateCompatibleDC", [&] { return ptr(PGL_CreateCompatibleDC(nullptr)); }, 0},
        {"CreateCopyDC", [&] { return ptr(PGL_CreateCopyDC(nullptr, 1, 1)); }, 0},
        {"CreateBackgroundBitmap", [&] { return ptr(PGL_CreateBackgroundBitmap(nullptr, "/x.bmp", 1, 1)); }, 0},
        {"SetCapture", [&] { return ptr(PGL_SetCapture(hwnd)); }, ptr(hwnd)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.result) << c.name;
    // These calls return nothing, so the test only needs them to return. csdprintf must report a
    // positive count for the formatted text.
    PGL_SetClassBrush(hwnd, nullptr);
    PGL_DrawBitmapTile(nullptr, nullptr, 0, 0, 1, 1);
    PGL_DrawBackgroundBitmap(nullptr, nullptr, 0, 0, 1, 1);
    WinStartTimedCallbackProc(nullptr, 100);
    WinStopTimedCallbackProc(nullptr);
    PGL_DeleteCopyDC(nullptr);
    EXPECT_GT(csdprintf("%s %d\n", "csd", 5), 0);
}

} // namespace
