// IBM 3101/3151 (being written).
#include "ibm31.h"

#include "em.h"

const TEPROC ib31proc = {ib31emout, ib31emkey, ib31emblk, ib31eminit, nullptr};

int ib31eminit(LPTE, const char*) { return 0; }
void ib31emout(LPTE, int) {}
const char* ib31emkey(LPTE lpte, int key) { return defkey(lpte, key); }
void ib31emblk(LPTE, int) {}
