// The mouse selection of a rectangle of cells, the text it holds for the
// clipboard, and clipboard text made into what the host is sent.
//
// The selection is kept in window pixels (`cliprect`), snapped to whole
// cells of the text area and shown inverted while `clipshown` is set. It
// covers the cell where the drag started, the cell under the pointer and
// everything between; a click without a drag selects nothing. Host output
// that reaches the screen removes it (the painter inverts it back first),
// as does the next press. It works on the lines on show, so a selection
// made while the view is scrolled back takes the scrollback's text.
#pragma once

#include <cstddef>
#include <string>

#include "te/te.h"

// A press at (x, y): a shown selection goes, and a drag may start there.
// With `extend` the old anchor stays and the selection grows from it.
void StartSelection(LPTE lpte, int x, int y, int extend);
// The pointer moved to (x, y) with the button down. Points outside the
// text area are taken at its nearest edge.
void UpdateSelection(LPTE lpte, int x, int y);
// The button was released at (x, y): 1 when a selection is shown.
int EndSelection(LPTE lpte, int x, int y);
// Inverts a shown selection back and forgets it.
void ClearSelection(LPTE lpte);

// The selection in cells (first row and column, rows and columns); false
// when none is shown.
bool TeSelectionCells(LPTE lpte, int* row, int* col, int* rows, int* cols);

// The characters the cells show, as UTF-8: `rows` rows from `row`, `cols`
// columns from `col` (columns of a double-width line count as two). Rows and
// columns outside the screen are skipped. With more than one row each row
// ends in LF, or CR LF when `CopyAddCR` is set; a single row has no end.
std::string TeCopyText(LPTE lpte, int row, int col, int rows, int cols);
// The text of the shown selection; empty when there is none.
std::string TeSelectionText(LPTE lpte);

// One UTF-8 character of `s` (n bytes, n > 0) into *c; the bytes it took.
// Malformed, overlong, surrogate or truncated input gives U+FFFD for one
// byte; nothing is read past s + n.
int TeReadUtf8(const char* s, size_t n, unsigned* c);

// Clipboard text (UTF-8) as the host is sent it. Pasted text is data: C0
// and C1 controls other than TAB, CR and LF, and DEL, are dropped; each line end
// (LF, or CR LF) goes as CR. In multi-byte mode the text goes as UTF-8,
// otherwise through the host code page, and characters it cannot show are
// left out. When the host asked for bracketed paste the text comes between
// CSI 200 ~ and CSI 201 ~, and nothing inside can end the bracket early.
std::string TePasteBytes(LPTE lpte, const char* text, size_t len);
