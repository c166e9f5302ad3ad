// TTY: a glass teletype. It interprets only BS, HT, LF, CR and BEL,
// ignores every other control, and calls itself "dumb".
#pragma once

#include "te/te.h"

void ttyemout(LPTE lpte, int byte);
const char* ttyemkey(LPTE lpte, int key);
void ttyemblk(LPTE lpte, int byte);
int ttyeminit(LPTE lpte, const char* name);
