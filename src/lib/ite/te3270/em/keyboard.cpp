// The 3270 keyboard: application keys become control sequences, the key
// map turns sequences into named key table entries, characters and named
// entries wait in the type-ahead queue until the keyboard accepts them.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "cp3270.h"
#include "keymap.h"
#include "te3270.h"
#include "trace.h"

namespace {

struct NamedKey {
    const char* name;
    ctlrfcn fcn;
    int code;
};

// Named key table entries; their index is 128 + position. Names are those
// the key map language binds.
const NamedKey kNamed[] = {
    {"DELETE", FCN_DELETE, 0}, {"FM", FCN_FM, 0},         {"RIGHT", FCN_RIGHT, 0},   {"LEFT", FCN_LEFT, 0},
    {"DOWN", FCN_DOWN, 0},     {"UP", FCN_UP, 0},         {"CLEAR", FCN_AID, AID_CLEAR},
    {"TAB", FCN_TAB, 0},       {"BTAB", FCN_BTAB, 0},     {"INSRT", FCN_INSRT, 0},   {"NL", FCN_NL, 0},
    {"PA1", FCN_AID, AID_PA1}, {"PA2", FCN_AID, AID_PA2}, {"PA3", FCN_AID, AID_PA3},
    {"PFK1", FCN_AID, 0xF1},   {"PFK2", FCN_AID, 0xF2},   {"PFK3", FCN_AID, 0xF3},   {"PFK4", FCN_AID, 0xF4},
    {"PFK5", FCN_AID, 0xF5},   {"PFK6", FCN_AID, 0xF6},   {"PFK7", FCN_AID, 0xF7},   {"PFK8", FCN_AID, 0xF8},
    {"PFK9", FCN_AID, 0xF9},   {"PFK10", FCN_AID, 0x7A},  {"PFK11", FCN_AID, 0x7B},  {"PFK12", FCN_AID, 0x7C},
    {"PFK13", FCN_AID, 0xC1},  {"PFK14", FCN_AID, 0xC2},  {"PFK15", FCN_AID, 0xC3},  {"PFK16", FCN_AID, 0xC4},
    {"PFK17", FCN_AID, 0xC5},  {"PFK18", FCN_AID, 0xC6},  {"PFK19", FCN_AID, 0xC7},  {"PFK20", FCN_AID, 0xC8},
    {"PFK21", FCN_AID, 0xC9},  {"PFK22", FCN_AID, 0x4A},  {"PFK23", FCN_AID, 0x4B},  {"PFK24", FCN_AID, 0x4C},
    {"EINP", FCN_EINP, 0},     {"EEOF", FCN_EEOF, 0},     {"SPACE", FCN_SPACE, 0},   {"DP", FCN_DP, 0},
    {"ENTER", FCN_AID, AID_ENTER}, {"HOME", FCN_HOME, 0}, {"TREQ", FCN_AID, AID_TREQ},
    {"RESET", FCN_RESET, 0},   {"FERASE", FCN_ERASE, 0},
    // Keys of the keyboard hardware that a 3270 keyboard map may name but
    // that do nothing here but ring the bell.
    {"MAKE_CTRL", FCN_MAKE_CTRL, 0}, {"TEST", FCN_TEST, 0}, {"BREAK_ALT", FCN_BREAK_ALT, 0},
    {"LEFT2", FCN_LEFT2, 0},   {"MAKE_SHIFT", FCN_MAKE_SHIFT, 0}, {"RIGHT2", FCN_RIGHT2, 0},
    {"DVCNL", FCN_DVCNL, 0},   {"MAKE_ALT", FCN_MAKE_ALT, 0}, {"CAPS_LOCK", FCN_CAPS_LOCK, 0},
    {"ATTN", FCN_ATTN, 0},     {"MONOCASE", FCN_MONOCASE, 0}, {"BREAK_SHIFT", FCN_BREAK_SHIFT, 0},
    {"NULL", FCN_NULL, 0},
};
constexpr int kNamedFirst = 128;
constexpr int kNamedCount = static_cast<int>(sizeof kNamed / sizeof kNamed[0]);

// Queue entries: a named key table index, or a character's display code
// with this bit.
constexpr uint16_t kCharEntry = 0x1000;

// The character of each PF key after ESC in the key map.
const char kPFChars[] = "1234567890-=!@#$%^&*()_+";

int indexOf(const char* name)
{
    for (int i = 0; i < kNamedCount; ++i)
        if (strcasecmp(kNamed[i].name, name) == 0)
            return kNamedFirst + i;
    return -1;
}

bool queueEntry(te3270* t, uint16_t e)
{
    if (t->taCount >= TN_TYPEAHEAD) {
        RingBell(t);
        return false;
    }
    t->typeahead[(t->taHead + t->taCount) % TN_TYPEAHEAD] = e;
    ++t->taCount;
    return true;
}

// Reset while the keyboard is locked: the operator takes the keyboard back
// and what was typed ahead is thrown away.
bool resetLocked(te3270* t, int index)
{
    if (index != indexOf("RESET") || !KeyboardLocked(t))
        return false;
    t->taCount = 0;
    t->taHead = 0;
    t->oia.sysLocked = false;
    t->oia.termWait = false;
    StatusChanged(t);
    return true;
}

void queueNamed(te3270* t, int index)
{
    if (index < kNamedFirst || index >= kNamedFirst + kNamedCount)
        return;  // a sequence bound to a name the terminal does not have
    if (!resetLocked(t, index))
        queueEntry(t, static_cast<uint16_t>(index));
}

// A character of the host code page, as the operator typed it.
void queueChar(te3270* t, uint32_t u)
{
    int d = (u >= 0x80 && u < 0xA0) ? -1 : UnicodeToDisplay(t, u);
    if (d < 0) {
        RingBell(t);  // not a character of the host's code page
        return;
    }
    queueEntry(t, static_cast<uint16_t>(kCharEntry | d));
}

// Numeric fields take digits and the signs and separators of numbers.
bool numericRefuses(const te3270* t, int display)
{
    if (!(FieldAttributes(t, t->CursorAddress) & FA_NUMERIC))
        return false;
    if (display >= DC_ZERO && display <= DC_ZERO + 9)
        return false;
    const Cp3270* cp = t->codepage ? t->codepage : Cp3270Default();
    uint32_t u = cp->toUnicode[DisplayToEbcdic(static_cast<unsigned>(display))];
    return !(u == '-' || u == '.' || u == ',' || u == '$');
}

int execute(te3270* t, uint16_t e)
{
    if (e & kCharEntry) {
        int d = e & 0xFF;
        if (!t->HadAid && !KeyboardLocked(t) && numericRefuses(t, d)) {
            RingBell(t);
            return 1;
        }
        return AcceptFunction(t, FCN_CHARACTER, d);
    }
    if (e == 28)
        return AcceptFunction(t, FCN_DP, 0);
    if (e == 30)
        return AcceptFunction(t, FCN_FM, 0);
    if (e >= kNamedFirst && e < kNamedFirst + kNamedCount)
        return AcceptFunction(t, kNamed[e - kNamedFirst].fcn, kNamed[e - kNamedFirst].code);
    return 1;
}

} // namespace

int ascii_to_index(const char* name) { return name ? indexOf(name) : -1; }

void InitMapping(te3270* t)
{
    if (t->headOfControl)
        return;
    std::string error;
    t->headOfControl = InitKeyTermCapControl(kGenericKeyMap, "generic", ascii_to_index, &error);
    if (!t->headOfControl)
        TE_Trace(TRACE_ERROR, "3270 key map: %s\n", error.c_str());
}

bool TE3270LoadKeyMap(te3270* t, const char* text, const char* entry, std::string* error)
{
    std::string why;
    te3270state* tree = text ? InitKeyTermCapControl(text, entry ? entry : "generic", ascii_to_index, &why) : nullptr;
    if (!tree || !why.empty()) {
        // A map that fails anywhere is not half taken: the keyboard keeps
        // the one it has.
        CleanUpMapping(tree);
        if (error)
            *error = why.empty() ? "the key map binds no key" : why;
        return false;
    }
    CleanUpMapping(t->headOfControl);
    t->headOfControl = tree;
    t->InControl = false;
    t->controlPointer = nullptr;
    return true;
}

void init_keyboard(te3270* t)
{
    t->taHead = t->taCount = 0;
    t->InControl = false;
    t->controlPointer = nullptr;
}

bool TerminalIn(te3270* t)
{
    bool any = false;
    while (t->taCount > 0) {
        if (execute(t, t->typeahead[t->taHead]) != 1)
            break;
        t->taHead = (t->taHead + 1) % TN_TYPEAHEAD;
        --t->taCount;
        any = true;
    }
    if (t->taCount == 0)
        t->taHead = 0;
    return any;
}

int DataFromTerminal(te3270* t, const unsigned char* b, int count)
{
    int i = 0;
    for (; i < count; ++i) {
        unsigned char c = b[i];
        if (!t->InControl) {
            if (c == 0x1C || c == 0x1E) {
                queueEntry(t, c);  // DUP and FM keys
                continue;
            }
            if ((c >= 0x20 && c < 0x7F) || c >= 0x80) {
                queueChar(t, c);
                continue;
            }
        }
        const te3270state* level = t->InControl ? t->controlPointer->address : t->headOfControl;
        const te3270state* node = KeyMapFind(level, c);
        if (!node) {
            // Not a sequence of the key map: the rest of this input goes too.
            RingBell(t);
            t->InControl = false;
            t->controlPointer = nullptr;
            i = count;
            break;
        }
        if (node->result == -2) {
            t->InControl = true;
            t->controlPointer = node;
            continue;
        }
        t->InControl = false;
        t->controlPointer = nullptr;
        if (node->result >= 0)
            queueNamed(t, node->result);
    }
    TerminalIn(t);
    return i;
}

int tn3270_type_char(te3270* t, uint32_t u)
{
    if (!t->In3270)
        return 0;
    // Bytes go through the key map: ESC typed, then "=", is PF12.
    if (u < 0x100) {
        unsigned char c = static_cast<unsigned char>(u);
        return DataFromTerminal(t, &c, 1);
    }
    if (t->InControl) {  // no sequence goes on with such a character
        RingBell(t);
        t->InControl = false;
        t->controlPointer = nullptr;
    }
    queueChar(t, u);
    TerminalIn(t);
    return 1;
}

int tn3270_input(te3270* t, int key)
{
    if (!t->In3270)
        return 0;
    unsigned char seq[2];
    int n = 0;
    auto one = [&](unsigned char a) { seq[n++] = a; };
    auto two = [&](unsigned char a, unsigned char b) { seq[n++] = a; seq[n++] = b; };
    switch (key) {
    case TK_UP: one(0x0B); break;
    case TK_DOWN: one(0x0A); break;
    case TK_RIGHT: one(0x0C); break;
    case TK_LEFT: one(0x08); break;
    case TK_HOME: queueNamed(t, indexOf("HOME")); break;  // the key map has no sequence for it
    case TK_INS: two(0x1B, 0x20); break;
    case TK_DEL: one(0x7F); break;
    case TK_BS: one(t->m_bDesBS ? 0x15 : 0x08); break;
    case TK_BACKTAB: one(0x02); break;
    case TK_CLEAR: one(0x1A); break;
    case TK_EINP: one(0x17); break;
    case TK_EEOF: one(0x05); break;
    case TK_REDISPLAY: one(0x16); break;
    case TK_NEWLINE: one(0x0E); break;
    case TK_FLDMARK: one(0x1E); break;
    case TK_DUP: one(0x1C); break;
    case TK_MASTERRESET: one(0x07); break;
    case TK_ERASEFIELD: two(0x01, 't'); break;
    case TK_RESET: one(0x14); break;
    case TK_ATTN: case TK_ERASE: break;
    default:
        if (key >= TK_PF1 && key < TK_PF1 + 24) {
            two(0x1B, static_cast<unsigned char>(kPFChars[key - TK_PF1]));
        } else if (key >= TK_PA1 && key < TK_PA1 + 3) {
            two(0x10, static_cast<unsigned char>('1' + key - TK_PA1));
        } else if (key >= 0 && key < 0x100) {
            return tn3270_type_char(t, static_cast<uint32_t>(key));
        } else {
            RingBell(t);  // a key the 3270 keyboard does not have
            return 0;
        }
    }
    if (n > 0)
        DataFromTerminal(t, seq, n);
    else
        TerminalIn(t);
    return 1;
}
