// Host code pages of the 3270. The host sends and expects EBCDIC; which
// character an EBCDIC byte stands for depends on the code page the host
// application uses (the session's cp3270 setting, 037 by default). A page
// maps every byte to Unicode for display and copying, and maps a typed or
// pasted Unicode character back to the byte the host should receive.
// The tables are generated from glibc iconv by tools/gen-cp3270.py.
#pragma once

#include <cstdint>

struct Cp3270 {
    const char* name;           // the setting's value: "037", "1140", ...
    const char* description;    // shown in a settings list: "037 U.S./Canada"
    const uint16_t* toUnicode;  // 256 entries, EBCDIC 0x00-0xFF
};

// The default page, 037 (U.S./Canada).
const Cp3270* Cp3270Default();

// The page of a setting value. Besides the plain CCSID ("037") the forms
// people copy from host and iconv documentation are accepted: "37",
// "cp037", "CP-037", "IBM037", "ibm-037", "IBM01140", in any case. Null for
// null, an unknown page or anything else.
const Cp3270* Cp3270Find(const char* name);

// All pages, in a stable order (CCSID order, 037 first).
int Cp3270Count();
const Cp3270* Cp3270At(int i);  // null outside 0..Cp3270Count()-1

// The EBCDIC graphic (0x40-0xFE) that shows Unicode character u on page cp;
// -1 when the page has none, or when cp is not a page of Cp3270Default,
// Cp3270Find or Cp3270At (null, a copy). Runs per character, without
// searching the page; the reverse tables are built once. Controls 0x00-0x3F
// and 0xFF are never produced: a typed character must not become an order.
int Cp3270FromUnicode(const Cp3270* cp, uint32_t u);

// The graphic range of every page: 0x40 is space, 0xFF is the EO control.
enum : int { CP3270_GRAPHIC_FIRST = 0x40, CP3270_GRAPHIC_LAST = 0xFE };
