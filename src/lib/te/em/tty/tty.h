// TTY: a glass teletype. It interprets only BS, HT, LF and CR, shows every
// other control as a glyph without moving, and answers as a "vt100".
#pragma once

#include "te/te.h"

void ttyemout(LPTE lpte, int byte);
const char* ttyemkey(LPTE lpte, int key);
void ttyemblk(LPTE lpte, int byte);
int ttyeminit(LPTE lpte, const char* name);
