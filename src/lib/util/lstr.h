// Owned strings held by records.
#pragma once

// Replaces the owned copy in *slot with a copy of `text`. Returns 0 when the
// text is the very string already held (nothing changes) or was copied (the
// old copy is freed); 1 when memory ran out (the old copy is kept). A null
// text frees the copy and stores null (result 1).
int lsetstr(char** slot, const char* text);
const char* lgetstr(const char* text);  // the text, or "" for null
int lfreestr(char** slot);
