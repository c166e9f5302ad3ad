// PC terminal (being written).
#include "pcterm.h"

#include "em.h"

namespace {
int pceminit(LPTE, const char*) { return 0; }
void pcemout(LPTE, int) {}
const char* pcemkey(LPTE lpte, int key) { return defkey(lpte, key); }
void pcemblk(LPTE, int) {}
}  // namespace

const TEPROC pcproc = {pcemout, pcemkey, pcemblk, pceminit, nullptr};
