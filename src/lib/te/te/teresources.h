// What a terminal needs from outside the program to show text as the host
// sends it: the code page data file (without it every character outside
// ASCII shows as "?") and the faces the cells are drawn with (without them
// the screen stays blank). A program whose resources are missing says so
// instead of quietly showing the wrong text.
#pragma once

#include <string>

// The faces TEStartEmulation loads into the three font slots.
inline constexpr const char* TE_TERMINAL_FACES[] = {"termcs1", "termcs2", "termcs3"};

// "" when the code page file is found and every terminal face opens;
// otherwise a message for the user (lines ending in "\n") naming what is
// missing, the places looked at and how to mend it.
std::string TEMissingResources();
