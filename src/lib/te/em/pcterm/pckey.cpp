// PC terminal: key strings and the block procedure.
//
// The special keys send what they send on a Wyse 60 (function keys SOH x
// CR, the cursor keys as single controls, and so on); the other keys send
// the framework's strings.

#include "pcterm.h"

#include "em.h"
#include "tcs.h"
#include "wyse50/wyse50.h"

const char* pcemkey(LPTE lpte, int key)
{
    if (const char* s = wykeys(lpte, key, true)) return s;
    if (const char* s = defkey(lpte, key)) return s;
    // The keyboard path sends the low byte of a key without a string:
    // right for a typed character, never for a terminal key, whose low
    // byte would reach the host as some unrelated character.
    return key >= TCS_F1 ? "" : nullptr;
}

void pcemblk(LPTE lpte, int byte) { wy_blk(lpte, byte); }
