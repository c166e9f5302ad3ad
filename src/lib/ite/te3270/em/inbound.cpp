// The inbound side: keyboard functions against the presentation space,
// attention keys, and the records the terminal sends (AID replies, Read
// Buffer, Read Modified, Read Modified All).
#include <cstring>

#include "te3270.h"
#include "trace.h"

namespace {

int next(const te3270* t, int p) { return p + 1 >= t->ScreenSize ? 0 : p + 1; }
int prev(const te3270* t, int p) { return p == 0 ? t->ScreenSize - 1 : p - 1; }

// The position is an attribute or lies in a protected field.
bool protectedAt(const te3270* t, int p)
{
    if (IsFA(t, p))
        return true;
    int f = FieldStart(t, p);
    return f >= 0 && (t->Host[f] & FA_PROTECT);
}

// Last position of the field holding p: the one before the next field
// attribute, or the end of the buffer on an unformatted screen.
int fieldEnd(const te3270* t, int p)
{
    if (!Formatted(t))
        return t->ScreenSize - 1;
    return prev(t, FieldInc(t, p));
}

// First position of the next unprotected field, searching from p (an
// attribute at p itself counts); 0 when there is none.
int nextUnprotected(const te3270* t, int p0)
{
    int p = p0;
    do {
        int n = next(t, p);
        if (IsFA(t, p) && !(t->Host[p] & FA_PROTECT) && !IsFA(t, n))
            return n;
        p = n;
    } while (p != p0);
    return 0;
}

void bell(te3270* t) { RingBell(t); }

void setCursor(te3270* t, int p) { t->CursorAddress = p; }

void tab(te3270* t) { setCursor(t, Formatted(t) ? nextUnprotected(t, t->CursorAddress) : 0); }

void backTab(te3270* t)
{
    if (!Formatted(t)) {
        setCursor(t, 0);
        return;
    }
    int q = t->CursorAddress;
    for (int i = 0; i < t->ScreenSize; ++i) {
        q = prev(t, q);
        int a = prev(t, q);
        if (!IsFA(t, q) && IsFA(t, a) && !(t->Host[a] & FA_PROTECT)) {
            setCursor(t, q);
            return;
        }
    }
    setCursor(t, 0);
}

void home(te3270* t)
{
    int start = t->OptHome * t->NumberColumns;
    if (start >= t->ScreenSize)
        start = 0;
    if (!Formatted(t)) {
        setCursor(t, start);
        return;
    }
    setCursor(t, nextUnprotected(t, prev(t, start)));
}

void newLine(te3270* t)
{
    int cols = t->NumberColumns;
    int row = (t->CursorAddress / cols + 1) % t->NumberLines;
    int start = row * cols;
    if (!Formatted(t)) {
        setCursor(t, start);
        return;
    }
    int margin = start + t->OptLeftMargin;
    if (t->OptLeftMargin > 0 && t->CursorAddress % cols >= t->OptLeftMargin && margin < t->ScreenSize &&
        !protectedAt(t, margin)) {
        setCursor(t, margin);
        return;
    }
    setCursor(t, protectedAt(t, start) ? nextUnprotected(t, start) : start);
}

void moveCursor(te3270* t, int delta)
{
    int p = (t->CursorAddress + delta) % t->ScreenSize;
    setCursor(t, p < 0 ? p + t->ScreenSize : p);
}

// Typing one display code at the cursor.
void oneCharacter(te3270* t, unsigned char c, bool insert)
{
    int cur = t->CursorAddress;
    if (protectedAt(t, cur)) {
        bell(t);
        return;
    }
    if (insert) {
        int last = fieldEnd(t, cur);
        if (!(DC_Type(t->Host[last]) & 0x08)) {
            bell(t);  // the field is full
            return;
        }
        for (int p = last; p != cur;) {
            int q = prev(t, p);
            t->Host[p] = t->Host[q];
            t->FA[p] = t->FA[q];
            t->HostAttrs[p] = t->HostAttrs[q];
            MarkChanged(t, p);
            p = q;
        }
    }
    AddHost(t, cur, c);
    ModifyMdt(t, cur, 1);
    int n = next(t, cur);
    if (IsFA(t, n)) {
        // Autoskip (protected numeric) fields are skipped to the next
        // input field; otherwise the cursor steps over the attribute.
        if ((t->Host[n] & (FA_PROTECT | FA_NUMERIC)) == (FA_PROTECT | FA_NUMERIC)) {
            setCursor(t, n);
            tab(t);
            return;
        }
        n = next(t, n);
    }
    setCursor(t, n);
}

// Moves the characters from `from` to the end of the field one place left
// onto `where`; the freed last position becomes a null.
void deleteChars(te3270* t, int where, int from)
{
    if (protectedAt(t, where)) {
        bell(t);
        return;
    }
    ModifyMdt(t, where, 1);
    int last = fieldEnd(t, where);
    int p = where;
    if (where != last) {
        for (int q = from;; q = next(t, q)) {
            t->Host[p] = t->Host[q];
            t->FA[p] = t->FA[q];
            t->HostAttrs[p] = t->HostAttrs[q];
            MarkChanged(t, p);
            p = q;
            if (q == last)
                break;
        }
    }
    t->Host[p] = 0;
    t->FA[p] = 0;
    MarkChanged(t, p);
}

void eraseChar(te3270* t)
{
    int q = prev(t, t->CursorAddress);
    if (protectedAt(t, q)) {
        bell(t);
        return;
    }
    setCursor(t, q);
    deleteChars(t, q, next(t, q));
}

void eraseEndOfField(te3270* t)
{
    int cur = t->CursorAddress;
    if (protectedAt(t, cur)) {
        bell(t);
        return;
    }
    ModifyMdt(t, cur, 1);
    int last = fieldEnd(t, cur);
    for (int p = cur;; p = next(t, p)) {
        AddHost(t, p, 0);
        if (p == last)
            break;
    }
}

void eraseInput(te3270* t)
{
    if (!Formatted(t)) {
        for (int p = 0; p < t->ScreenSize; ++p)
            AddHost(t, p, 0);
    } else {
        const int first = FieldStart(t, 0);
        int fa = first;
        for (int i = 0; i < t->ScreenSize; ++i) {
            int p = (first + i) % t->ScreenSize;
            if (IsFA(t, p)) {
                fa = p;
                if (!(t->Host[p] & FA_PROTECT) && (t->Host[p] & FA_MDT)) {
                    t->Host[p] &= ~FA_MDT;
                    MarkChanged(t, p);
                }
            } else if (!(t->Host[fa] & FA_PROTECT) && t->Host[p] != 0) {
                AddHost(t, p, 0);
            }
        }
    }
    home(t);
}

void setInsert(te3270* t, bool on)
{
    t->InsertMode = on;
    if (on)
        t->oia.ownership |= 0x80;
    else
        t->oia.ownership &= ~0x80;
    StatusChanged(t);
}

void attention(te3270* t, int aid)
{
    if (aid == AID_CLEAR)
        ErasePartition(t, false);
    t->oia.termWait = true;
    t->oia.sysLocked = true;
    setInsert(t, false);
    t->AidByte = aid;
    t->HadAid = 1;
    SendToIBM(t);
}

bool shortRead(int aid) { return aid == AID_PA1 || aid == AID_PA2 || aid == AID_PA3 || aid == AID_CLEAR; }

void addAddress(te3270* t, int p)
{
    unsigned char a[2];
    EncodeBA(p, a);
    AddChar(t, a[0]);
    AddChar(t, a[1]);
}

// Attribute values as the host sends them, from the codes they are kept in.
unsigned char colourValue(uint32_t code)
{
    static const unsigned char values[] = {0x00, 0x00, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8, 0xF7};
    return code < sizeof values ? values[code] : 0x00;
}

unsigned char highlightValue(uint32_t code)
{
    switch (code) {
    case HL_BLINK: return 0xF1;
    case HL_REVERSE: return 0xF2;
    case HL_UNDERSCORE: return 0xF4;
    default: return 0x00;
    }
}

unsigned char attributeValue(uint32_t word, unsigned char type)
{
    switch (type) {
    case XA_FOREGROUND: return colourValue((word & HA_FG_MASK) >> HA_FG_SHIFT);
    case XA_BACKGROUND: return colourValue(word & HA_BG_MASK);
    default: return highlightValue((word & HA_HL_MASK) >> HA_HL_SHIFT);
    }
}

// A field attribute in a read: SF and its code in field mode; in the
// extended modes SFE with the field's colours and highlighting.
void addFieldAttribute(te3270* t, int p)
{
    unsigned char code = CIABuffer[t->Host[p] & 0x3F];
    if (t->replyMode == SRM_FIELD) {
        AddChar(t, ORDER_SF);
        AddChar(t, code);
        return;
    }
    unsigned char pairs[6];
    int n = 0;
    for (unsigned char type : {XA_FOREGROUND, XA_BACKGROUND, XA_HIGHLIGHT}) {
        unsigned char v = attributeValue(t->HostAttrs[p], type);
        if (v != 0x00) {
            pairs[n++] = type;
            pairs[n++] = v;
        }
    }
    AddChar(t, ORDER_SFE);
    AddChar(t, static_cast<unsigned char>(1 + n / 2));
    AddChar(t, XA_3270);
    AddChar(t, code);
    for (int i = 0; i < n; ++i)
        AddChar(t, pairs[i]);
}

// In character reply mode, SA orders for the attributes the host asked for
// wherever a character's differ from the last ones sent.
void addCharacterAttributes(te3270* t, int p, unsigned char current[3])
{
    for (int i = 0; i < t->replyAttrCount; ++i) {
        unsigned char type = t->replyAttrs[i];
        int slot = type == XA_FOREGROUND ? 0 : type == XA_BACKGROUND ? 1 : 2;
        unsigned char v = attributeValue(t->HostAttrs[p], type);
        if (v != current[slot]) {
            AddChar(t, ORDER_SA);
            AddChar(t, type);
            AddChar(t, v);
            current[slot] = v;
        }
    }
}

// One character as the host reads it back: graphic escape characters are
// sent after a GE order, as they came.
void addCharacter(te3270* t, int p)
{
    if (t->FA[p] & FA_IS_GE) {
        AddChar(t, ORDER_GE);
        AddChar(t, t->Host[p]);
    } else {
        AddChar(t, DisplayToEbcdic(t->Host[p]));
    }
}

// The characters of a modified field; nulls are not sent (the host expects
// "AB" when the operator typed A, moved right and typed B).
void sendField(te3270* t, int fa, bool sba, unsigned char current[3])
{
    int start = next(t, fa);
    if (sba) {
        AddChar(t, ORDER_SBA);
        addAddress(t, start);
    }
    for (int p = start; !IsFA(t, p); p = next(t, p)) {
        if (t->Host[p] == 0)
            continue;
        if (t->replyMode == SRM_CHARACTER)
            addCharacterAttributes(t, p, current);
        addCharacter(t, p);
    }
}

} // namespace

bool KeyboardLocked(const te3270* t) { return t->oia.sysLocked; }

void KeyboardRestore(te3270* t)
{
    if (t->oia.sysLocked || t->oia.termWait) {
        t->oia.sysLocked = false;
        t->oia.termWait = false;
        StatusChanged(t);
    }
    TerminalIn(t);
}

// ---- Building and handing over inbound records ------------------------------------

void BeginInbound(te3270* t)
{
    if (t->InHead > t->InTail)
        TE_Trace(TRACE_DEBUG, "BeginInbound: %d bytes of an earlier record never sent; dropped\n",
                 t->InHead - t->InTail);
    t->InHead = t->InTail = 0;
    t->inboundOverflow = false;
}

void AddChar(te3270* t, unsigned char c)
{
    if (t->InHead >= TN_INBUF_SIZE) {
        t->inboundOverflow = true;
        return;
    }
    t->InBuffer[t->InHead++] = c;
}

// Hands what is left of the inbound record to the network layer; true when
// all of it was taken.
bool FlushInbound(te3270* t)
{
    if (t->InTail < t->InHead)
        t->InTail += DataToNetwork(t, t->InBuffer + t->InTail, t->InHead - t->InTail, true);
    if (t->InTail < t->InHead)
        return false;
    t->InHead = t->InTail = 0;
    return true;
}

void EndInbound(te3270* t)
{
    if (t->inboundOverflow) {
        TE_Trace(TRACE_DEBUG, "EndInbound: inbound record larger than %d bytes; not sent\n", TN_INBUF_SIZE);
        t->InHead = t->InTail = 0;
        t->inboundOverflow = false;
        return;
    }
    if (FlushInbound(t))
        t->HadAid = 0;
}

void init_inbound(te3270* t)
{
    t->InHead = t->InTail = 0;
    t->inboundOverflow = false;
    t->HadAid = 0;
    t->InsertMode = 0;
}

void init_ctlr(te3270* t)
{
    t->LastWasTerminated = 1;
    init_inbound(t);
    t->oia = te3270oia{};
    StatusChanged(t);
}

void SendToIBM(te3270* t)
{
    if (!t->HadAid)
        return;
    if (t->InTail < t->InHead) {  // the record was built; the network took only part of it
        if (FlushInbound(t))
            t->HadAid = 0;
        return;
    }
    DoReadModified(t, CMD_RM);
}

void DoReadModified(te3270* t, int command)
{
    bool all = command == CMD_SNA_RMA;
    int aid = t->AidByte ? t->AidByte : AID_NONE;
    bool treq = aid == AID_TREQ;
    BeginInbound(t);
    if (treq) {
        for (unsigned char c : {0x01, 0x6C, 0x61, 0x02})
            AddChar(t, c);
    } else {
        AddChar(t, static_cast<unsigned char>(aid));
    }
    if (shortRead(aid) && !all) {
        EndInbound(t);
        return;
    }
    if (!treq || all)
        addAddress(t, t->CursorAddress);
    bool sba = !treq || all;
    unsigned char current[3] = {};
    if (Formatted(t)) {
        int first = IsFA(t, 0) ? 0 : FieldInc(t, 0);
        int fa = first;
        do {
            if (t->Host[fa] & FA_MDT)
                sendField(t, fa, sba, current);
            fa = NextField(t, fa);
        } while (fa != first);
    } else {
        for (int p = 0; p < t->ScreenSize; ++p) {
            if (t->Host[p] == 0)
                continue;
            if (t->replyMode == SRM_CHARACTER)
                addCharacterAttributes(t, p, current);
            addCharacter(t, p);
        }
    }
    EndInbound(t);
}

void DoReadBuffer(te3270* t)
{
    BeginInbound(t);
    AddChar(t, static_cast<unsigned char>(t->AidByte ? t->AidByte : AID_NONE));
    addAddress(t, t->CursorAddress);
    unsigned char current[3] = {};
    for (int p = 0; p < t->ScreenSize; ++p) {
        if (IsFA(t, p)) {
            addFieldAttribute(t, p);
        } else {
            if (t->replyMode == SRM_CHARACTER)
                addCharacterAttributes(t, p, current);
            addCharacter(t, p);
        }
    }
    EndInbound(t);
}

// ---- Keyboard functions -------------------------------------------------------------

int AcceptFunction(te3270* t, ctlrfcn fcn, int code)
{
    if (t->HadAid) {
        SendToIBM(t);
        if (t->InTail < t->InHead)
            return 0;  // the attention still waits for the network
    }
    if (KeyboardLocked(t))
        return 0;
    switch (fcn) {
    case FCN_CHARACTER: oneCharacter(t, static_cast<unsigned char>(code), t->InsertMode); break;
    case FCN_SPACE: oneCharacter(t, DC_SPACE, t->InsertMode); break;
    case FCN_DP:
        oneCharacter(t, DC_DUP, t->InsertMode);
        tab(t);
        break;
    case FCN_FM: oneCharacter(t, DC_FM, t->InsertMode); break;
    case FCN_AID: attention(t, code); break;
    case FCN_EINP: eraseInput(t); break;
    case FCN_EEOF: eraseEndOfField(t); break;
    case FCN_DELETE: deleteChars(t, t->CursorAddress, next(t, t->CursorAddress)); break;
    case FCN_ERASE: eraseChar(t); break;
    case FCN_INSRT: setInsert(t, !t->InsertMode); break;
    case FCN_RESET: setInsert(t, false); break;
    case FCN_TAB: tab(t); break;
    case FCN_BTAB: backTab(t); break;
    case FCN_NL: newLine(t); break;
    case FCN_HOME: home(t); break;
    case FCN_UP: moveCursor(t, -t->NumberColumns); break;
    case FCN_DOWN: moveCursor(t, t->NumberColumns); break;
    case FCN_RIGHT: moveCursor(t, 1); break;
    case FCN_LEFT: moveCursor(t, -1); break;
    default: bell(t); break;
    }
    return 1;
}
