// The outbound data stream: one complete host record applied to the
// presentation space. Commands, the write control character, orders,
// characters, structured fields and the query replies.
#include <cstring>

#include "te3270.h"
#include "trace.h"

namespace {

// Bytes that begin an order; any other byte in a write is a character for the screen. runOrders
// and doCharacters split the record on exactly this set.
bool isOrder(unsigned char c)
{
    switch (c) {
    case ORDER_PT: case ORDER_GE: case ORDER_SBA: case ORDER_EUA: case ORDER_IC: case ORDER_SF:
    case ORDER_SA: case ORDER_SFE: case ORDER_YALE: case ORDER_MF: case ORDER_RA:
        return true;
    default:
        return false;
    }
}

// Positions wrap: with a 1920-position screen, next(1919) is 0.
int next(const te3270* t, int p) { return p + 1 >= t->ScreenSize ? 0 : p + 1; }

// A host write or read: the host owns the screen again.
void startHostWrite(te3270* t)
{
    // Records that the last item was a command, so a Program Tab right after it nulls nothing (see
    // programTab's afterChar).
    t->bCommandLast = true;
    t->oia.ownership |= 0x10;
    // StatusChanged is called only when the wait actually ends.
    if (t->oia.termWait) {
        t->oia.termWait = false;
        StatusChanged(t);
    }
}

// Colour values of SA, SFE and MF to colour codes.
int colorCode(unsigned char v)
{
    // 0xF0 and 0xF8 both give black, and 0xF7 and 0xFF both give white. Any other value, 0x00
    // included, gives the default colour.
    switch (v) {
    case 0xF1: return CC_BLUE;
    case 0xF2: return CC_RED;
    case 0xF3: return CC_PINK;
    case 0xF4: return CC_GREEN;
    case 0xF5: return CC_TURQUOISE;
    case 0xF6: return CC_YELLOW;
    case 0xF0: case 0xF8: return CC_BLACK;
    case 0xF7: case 0xFF: return CC_WHITE;
    default: return CC_DEFAULT;
    }
}

int highlightCode(unsigned char v)
{
    // Values other than these three, such as 0xF0, give the default highlighting.
    switch (v) {
    case 0xF1: return HL_BLINK;
    case 0xF2: return HL_REVERSE;
    case 0xF4: return HL_UNDERSCORE;
    default: return HL_DEFAULT;
    }
}

// Applies one attribute pair to an attribute word; the 3270 field attribute
// pair (SFE, MF only) is handled by the caller.
uint32_t applyPair(uint32_t word, unsigned char type, unsigned char value)
{
    switch (type) {
    // XA_ALL clears the whole word, so an SA with it returns later characters to all defaults.
    case XA_ALL:
        return 0;
    case XA_HIGHLIGHT:
        return (word & ~HA_HL_MASK) | (static_cast<uint32_t>(highlightCode(value)) << HA_HL_SHIFT);
    case XA_FOREGROUND:
        return (word & ~HA_FG_MASK) | (static_cast<uint32_t>(colorCode(value)) << HA_FG_SHIFT);
    case XA_BACKGROUND:
        // The background code is ORed in without a shift, unlike the highlight and foreground
        // codes.
        return (word & ~HA_BG_MASK) | static_cast<uint32_t>(colorCode(value));
    case XA_OUTLINING:
        // Only value 0x01 of outlining changes the word, and then to underscore; unknown pair
        // types leave the word as it was.
        if (value == 0x01)
            return (word & ~HA_HL_MASK) | (HL_UNDERSCORE << HA_HL_SHIFT);
        return word;
    default:
        return word;
    }
}

// Pairs of SFE and MF at position p (a field attribute position).
void fieldPairs(te3270* t, int p, const unsigned char* pairs, int n)
{
    // Pairs apply in order, so a later pair of the same type wins. n pairs take 2 * n bytes, which
    // doOrder checks before the call.
    for (int i = 0; i < n; ++i) {
        unsigned char type = pairs[2 * i], value = pairs[2 * i + 1];
        if (type == XA_3270) {
            // The attribute byte gets 0xC0 ORed in, as in SF.
            t->Host[p] = static_cast<unsigned char>(value | 0xC0);
            t->FA[p] = FA_IS_ATTRIBUTE;
        } else {
            t->HostAttrs[p] = applyPair(t->HostAttrs[p], type, value);
        }
    }
}

void storeChar(te3270* t, int p, unsigned char c, bool ge)
{
    // Overwriting a field attribute changes the fields, so the whole screen is marked changed, not
    // just p.
    if (IsFA(t, p))
        MarkAllChanged(t);
    // A GE character is stored untranslated, flagged FA_IS_GE and given GE highlighting. Any other
    // byte goes through EbcdicToDisplay and takes the current SA attributes.
    unsigned char d = ge ? c : EbcdicToDisplay(c);
    unsigned char fa = ge ? FA_IS_GE : 0;
    uint32_t word = t->gCurrentSA;
    if (ge)
        word = (word & ~HA_HL_MASK) | (HL_GE << HA_HL_SHIFT);
    // Only a real difference marks p changed, so rewriting the same text marks nothing.
    if (t->Host[p] != d || t->FA[p] != fa || t->HostAttrs[p] != word)
        MarkChanged(t, p);
    t->Host[p] = d;
    t->FA[p] = fa;
    t->HostAttrs[p] = word;
}

void handleWCC(te3270* t, unsigned char cmd, unsigned char wcc)
{
    // A Write has cleared gCurrentSA already. For the erase commands the reset bit clears it here,
    // after ErasePartition.
    if ((wcc & WCC_RESET) && cmd != CMD_W && cmd != CMD_SNA_W)
        t->gCurrentSA = 0;  // colours back to the defaults
    if (wcc & WCC_RESET_MDT) {
        // Clears the modified bit of each field attribute that has it, marking just those
        // positions.
        for (int p = 0; p < t->ScreenSize; ++p)
            if (IsFA(t, p) && (t->Host[p] & FA_MDT)) {
                t->Host[p] &= ~FA_MDT;
                MarkChanged(t, p);
            }
    }
}

void eraseAllUnprotected(te3270* t)
{
    startHostWrite(t);
    int cursor = -1;
    bool formatted = Formatted(t);
    // The attribute governing position 0 may sit at the end of the screen, since fields wrap. On
    // an unformatted screen fa stays -1, and every position is nulled.
    int fa = formatted ? FieldStart(t, 0) : -1;
    for (int p = 0; p < t->ScreenSize; ++p) {
        // Attribute positions are never nulled, only stripped of their modified bit.
        if (formatted && IsFA(t, p)) {
            fa = p;
            if (t->Host[p] & FA_MDT) {
                t->Host[p] &= ~FA_MDT;
                MarkChanged(t, p);
            }
            continue;
        }
        if (fa >= 0 && (t->Host[fa] & FA_PROTECT))
            continue;
        AddHost(t, p, 0);
        // Remembers the first cleared position for the cursor; if there is none, the cursor goes
        // to 0.
        if (cursor < 0)
            cursor = p;
    }
    t->CursorAddress = cursor < 0 ? 0 : cursor;
    t->AidByte = 0;
    KeyboardRestore(t);
}

// Reads the stop address of RA and EUA; false (record ends) when it is out
// of range.
bool stopAddress(te3270* t, const unsigned char* b, int* stop)
{
    // An address past the screen makes the caller return 0, dropping the rest of the record.
    int a = DecodeBA(b[0], b[1]);
    if (a >= t->ScreenSize) {
        TE_Trace(TRACE_DEBUG, "DataFromNetwork: invalid address %d (screen %d)\n", a, t->ScreenSize);
        return false;
    }
    *stop = a;
    return true;
}

void programTab(te3270* t, bool afterChar)
{
    // Example: from position 100, with an unprotected attribute at 120 and a character at 121,
    // BufferAddress becomes 121. When afterChar is set, positions 100 to 119 are nulled first;
    // nulling ends at the first attribute met.
    int p = t->BufferAddress;
    bool nulling = afterChar;
    for (;;) {
        if (IsFA(t, p)) {
            nulling = false;
            int q = next(t, p);
            // An unprotected field is taken only if it holds at least one character, that is, if
            // the next position is not another attribute.
            if (!(t->Host[p] & FA_PROTECT) && !IsFA(t, q)) {
                t->BufferAddress = q;
                return;
            }
        } else if (nulling) {
            AddHost(t, p, 0);
        }
        // The search does not wrap: reaching the last position sends the address to 0.
        if (p + 1 >= t->ScreenSize) {
            t->BufferAddress = 0;
            return;
        }
        ++p;
    }
}

void eraseUnprotectedTo(te3270* t, int stop)
{
    int p = t->BufferAddress;
    int fa = FieldStart(t, p);
    // A do-while, so a stop equal to the start address erases the whole screen round to where it
    // began. Attributes are skipped, and an unformatted screen (fa -1) is nulled throughout.
    do {
        if (IsFA(t, p))
            fa = p;
        else if (fa < 0 || !(t->Host[fa] & FA_PROTECT))
            AddHost(t, p, 0);
        p = next(t, p);
    } while (p != stop);
    t->BufferAddress = stop;
}

// The local option order: 0x2B 0x5B letter data.
int optionOrder(te3270* t, const unsigned char* b, int n)
{
    // b starts after the order byte. Returning 0 makes doOrder return 1, which runOrders takes as
    // a non-option: it skips only the order byte and reads what follows as ordinary input.
    if (n < 1 || b[0] != 0x5B)
        return 0;  // not an option order: the bytes are data
    // With only 0x5B left, the order byte and 0x5B are consumed and nothing changes.
    if (n < 2)
        return 1;
    int used = 2;
    auto set = [](int& opt, int v) { opt = v; };
    // Each letter sets or clears one option; an unknown letter still consumes the order byte, 0x5B
    // and itself.
    switch (b[1]) {
    case 0xA0: set(t->OptAPLmode, 1); break;
    case 0x61: set(t->OptAPLmode, 0); break;
    case 0x83: set(t->OptColFieldTab, 1); break;
    case 0xC3: set(t->OptColFieldTab, 0); break;
    case 0x85: set(t->OptEnterNL, 1); break;
    case 0xC5: set(t->OptEnterNL, 0); break;
    case 0xD5: set(t->OptNullProcessing, 1); break;
    case 0x95: set(t->OptNullProcessing, 0); break;
    case 0xD7: set(t->OptPacing, 1); break;
    case 0x97: set(t->OptPacing, 0); break;
    case 0xA5: set(t->OptAlphaInNumeric, 1); break;
    case 0xE5: set(t->OptAlphaInNumeric, 0); break;
    case 0xA6: set(t->OptWordWrap, 1); break;
    case 0xE6: set(t->OptWordWrap, 0); break;
    case 0xA9: set(t->OptZonesMode, 1); break;
    case 0xE9: set(t->OptZonesMode, 0); break;
    case 0xE3: {
        // All column tabs are cleared first. Then each data byte less 0x40 is a value: first the
        // home line (0–23), then the left margin (0–79), then up to 28 tab columns (0–131). The
        // first out-of-range byte ends the list and is not consumed. Example: 5B E3 45 4A 50 sets
        // home 5, margin 10 and a tab at 16, and returns 5.
        std::memset(t->OptColTabs, 0, sizeof t->OptColTabs);
        int k = 0;
        for (int i = 2; i < n && k < 30; ++i, ++k) {
            int v = b[i] - 0x40;
            int limit = k == 0 ? 23 : k == 1 ? 79 : 131;
            if (v < 0 || v > limit)
                break;
            if (k == 0)
                t->OptHome = v;
            else if (k == 1)
                t->OptLeftMargin = v;
            else
                t->OptColTabs[v] = 1;
            used = i + 1;
        }
        break;
    }
    default:
        break;
    }
    return used;
}

// One order at b[0]; returns the bytes used, 0 when its operands are
// missing or invalid (the rest of the record is dropped).
int doOrder(te3270* t, const unsigned char* b, int n)
{
    // ba aliases BufferAddress, so each order's moves carry over to the following items.
    int& ba = t->BufferAddress;
    switch (b[0]) {
    case ORDER_SF:  // Start Field
        // Operand counts include the order byte: SF needs the order byte and one attribute byte.
        if (n < 2)
            return 0;
        // A full repaint happens only when the attribute is new or different; the extended
        // attributes are cleared either way.
        if (!IsFA(t, ba) || t->Host[ba] != (b[1] | 0xC0)) {
            MarkAllChanged(t);
            t->Host[ba] = b[1] | 0xC0;
            t->FA[ba] = FA_IS_ATTRIBUTE;
        }
        t->HostAttrs[ba] = 0;  // a plain field has no extended attributes
        ba = next(t, ba);
        return 2;
    case ORDER_SFE: {  // Start Field Extended
        // b[1] is the pair count: a count of 2 needs and consumes 2 + 4 = 6 bytes.
        if (n < 2 || n < 2 + 2 * b[1])
            return 0;
        MarkAllChanged(t);
        // Starts as a plain attribute of 0xC0, which an XA_3270 pair may replace.
        t->Host[ba] = 0xC0;
        t->FA[ba] = FA_IS_ATTRIBUTE;
        t->HostAttrs[ba] = HA_SFE_BASE;
        fieldPairs(t, ba, b + 2, b[1]);
        ba = next(t, ba);
        return 2 + 2 * b[1];
    }
    case ORDER_MF: {  // Modify Field
        if (n < 2 || n < 2 + 2 * b[1])
            return 0;
        // Off an attribute position, MF changes nothing and leaves the address where it is, yet
        // its pairs are still consumed.
        if (IsFA(t, ba)) {
            MarkAllChanged(t);
            fieldPairs(t, ba, b + 2, b[1]);
            ba = next(t, ba);
        }
        return 2 + 2 * b[1];
    }
    case ORDER_SBA: {  // Set Buffer Address
        if (n < 3)
            return 0;
        int a = DecodeBA(b[1], b[2]);
        if (a >= t->ScreenSize) {
            TE_Trace(TRACE_DEBUG, "DataFromNetwork: invalid address %d (screen %d)\n", a, t->ScreenSize);
            return 0;
        }
        ba = a;
        return 3;
    }
    case ORDER_SA:  // Set Attribute
        if (n < 3)
            return 0;
        t->gCurrentSA = applyPair(t->gCurrentSA, b[1], b[2]);
        return 3;
    case ORDER_IC:  // Insert Cursor
        // The cursor moves; the buffer address does not.
        t->CursorAddress = ba;
        return 1;
    case ORDER_PT:  // Program Tab
        // Nulling happens only when the item before was characters or a GE character.
        programTab(t, !t->bCommandLast);
        return 1;
    case ORDER_RA: {  // Repeat to Address
        if (n < 4)
            return 0;
        int stop;
        if (!stopAddress(t, b + 1, &stop))
            return 0;
        // The repeated character may itself be a GE character, which takes one more byte (5
        // instead of 4).
        bool ge = b[3] == ORDER_GE;
        if (ge && n < 5)
            return 0;
        unsigned char c = b[ge ? 4 : 3];
        // A do-while: a stop address equal to the current one fills the whole screen.
        do {
            storeChar(t, ba, c, ge);
            ba = next(t, ba);
        } while (ba != stop);
        return ge ? 5 : 4;
    }
    case ORDER_EUA: {  // Erase Unprotected to Address
        if (n < 3)
            return 0;
        int stop;
        if (!stopAddress(t, b + 1, &stop))
            return 0;
        eraseUnprotectedTo(t, stop);
        return 3;
    }
    case ORDER_GE:  // Graphic Escape: the next character is from the GE set
        if (n < 2)
            return 0;
        // A GE before another order consumes only itself; GE GE stores the second GE byte as a GE
        // character.
        if (isOrder(b[1]) && b[1] != ORDER_GE) {
            // Not followed by a character: the escape has nothing to apply to.
            return 1;
        }
        storeChar(t, ba, b[1], true);
        ba = next(t, ba);
        return 2;
    case ORDER_YALE: {
        int used = optionOrder(t, b + 1, n - 1);
        // The order byte plus what optionOrder consumed, so the result is 1 exactly when the bytes
        // were not an option order.
        return used + 1;
    }
    default:
        return 1;
    }
}

// Characters from b[0] up to the next order byte.
int doCharacters(te3270* t, const unsigned char* b, int n)
{
    int i = 0;
    // Stops at the first order byte. It is called only where b[0] is not one, so it always
    // consumes at least one byte.
    while (i < n && !isOrder(b[i])) {
        storeChar(t, t->BufferAddress, b[i], false);
        t->BufferAddress = next(t, t->BufferAddress);
        ++i;
    }
    return i;
}

void runOrders(te3270* t, const unsigned char* b, int n)
{
    int i = 0;
    while (i < n) {
        int used;
        if (isOrder(b[i])) {
            used = doOrder(t, b + i, n - i);
            // An option order that is not one leaves its bytes as data.
            if (b[i] == ORDER_YALE && used == 1) {
                i += 1;
                continue;
            }
            // A Graphic Escape stored a character.
            t->bCommandLast = b[i] != ORDER_GE;
            if (used == 0) {
                TE_Trace(TRACE_DEBUG, "DataFromNetwork: order 0x%02x at %d cut short; rest of record dropped\n", b[i], i);
                return;
            }
        } else {
            used = doCharacters(t, b + i, n - i);
            t->bCommandLast = false;
        }
        i += used;
    }
}

// ---- Structured fields ------------------------------------------------------------

void readPartition(te3270* t, const unsigned char* f, int len)
{
    // f holds the whole field, length bytes included; f[4] is the request.
    if (len < 5)
        return;
    if (f[4] == SF_RP_QUERY) {
        // 0x7F asks DoWSFQueryList for every section it has.
        DoWSFQueryList(t, 0x7F);
        return;
    }
    if (f[4] != SF_RP_QUERY_LIST || len < 6)
        return;
    if (f[5] == SF_RPQ_ALL || f[5] == SF_RPQ_EQUIV) {
        DoWSFQueryList(t, 0x7F);
        return;
    }
    // Each listed code matches the id byte of a reply built in DoWSFQueryList and sets that
    // reply's flag bit. Unknown codes are skipped, and a list with none known gives a reply
    // holding only the AID_SF byte.
    int flags = 0;
    for (int i = 6; i < len; ++i) {
        switch (f[i]) {
        case 0x80: flags |= 0x20; break;
        case 0x81: flags |= 0x10; break;
        case 0x86: flags |= 0x02; break;
        case 0x87: flags |= 0x04; break;
        case 0x88: flags |= 0x08; break;
        case 0xA6: flags |= 0x01; break;
        default: break;
        }
    }
    DoWSFQueryList(t, flags);
}

void outbound3270DS(te3270* t, const unsigned char* f, int len)
{
    // Only partition 0 and the six write commands are taken, so the nested DataFromNetwork below
    // cannot reach another read or structured field.
    if (len < 5 || f[3] != 0x00)
        return;
    unsigned char cmd = f[4];
    if (cmd != CMD_SNA_W && cmd != CMD_SNA_EW && cmd != CMD_SNA_EWA && cmd != CMD_W && cmd != CMD_EW &&
        cmd != CMD_EWA)
        return;
    int saved = t->LastWasTerminated;
    // Forcing LastWasTerminated makes the nested call read f[4] as the command, and control 1 lets
    // it finish the write; the outer value is put back afterwards.
    t->LastWasTerminated = 1;
    DataFromNetwork(t, f + 4, len - 4, 1);
    t->LastWasTerminated = saved;
}

void setReplyMode(te3270* t, const unsigned char* f, int len)
{
    // Modes above SRM_CHARACTER are ignored without changing the current mode.
    if (len < 5 || f[3] != 0x00 || f[4] > SRM_CHARACTER)
        return;
    t->replyMode = f[4];
    t->replyAttrCount = 0;
    if (t->replyMode != SRM_CHARACTER)
        return;
    // In character mode only highlight, foreground and background types are kept, at most as many
    // as replyAttrs has bytes; any other mode keeps an empty list.
    for (int i = 5; i < len && t->replyAttrCount < static_cast<int>(sizeof t->replyAttrs); ++i)
        if (f[i] == XA_HIGHLIGHT || f[i] == XA_FOREGROUND || f[i] == XA_BACKGROUND)
            t->replyAttrs[t->replyAttrCount++] = f[i];
}

void writeStructuredField(te3270* t, const unsigned char* b, int n)
{
    int i = 0;
    while (i < n) {
        if (n - i < 3) {
            TE_Trace(TRACE_DEBUG, "DoWriteStructuredField: %d bytes left, no header\n", n - i);
            return;
        }
        // Each field starts with its big-endian length, which counts the header: 00 07 ... is a
        // 7-byte field, and the next one starts 7 bytes on.
        int len = (b[i] << 8) | b[i + 1];
        if (len == 0)
            len = n - i;  // the rest of the record
        // A length under the 3-byte header or past the record ends the record; fields already
        // handled stay in effect.
        if (len < 3 || len > n - i) {
            TE_Trace(TRACE_DEBUG, "DoWriteStructuredField: bad length %d at %d\n", len, i);
            return;
        }
        const unsigned char* f = b + i;
        // Unknown ids are skipped by their length.
        switch (f[2]) {
        case SF_READ_PARTITION: readPartition(t, f, len); break;
        case SF_OUTBOUND_3270DS: outbound3270DS(t, f, len); break;
        case SF_SET_REPLY_MODE: setReplyMode(t, f, len); break;
        case SF_ERASE_RESET:  // one partition only: only the reply mode to reset
            t->replyMode = SRM_FIELD;
            t->replyAttrCount = 0;
            break;
        default: break;
        }
        i += len;
    }
}

void traceSpace(te3270* t)
{
    // Skipped unless the dump is both wanted and routed somewhere.
    if (!(TE_Trace_Mask() & TRACE_PS_DUMP) || !TE_Trace_Route())
        return;
    TE_Trace(TRACE_PS_DUMP, "Host buffer:\n");
    for (int p = 0; p < t->ScreenSize; p += 16) {
        char line[128];
        // A line is the 6-character address prefix and at most 16 three-character bytes, 54
        // characters in all, well inside line.
        int k = std::snprintf(line, sizeof line, "%.4X: ", p);
        for (int i = p; i < p + 16 && i < t->ScreenSize; ++i)
            k += std::snprintf(line + k, sizeof line - static_cast<size_t>(k), "%.2X ", t->Host[i]);
        TE_Trace(TRACE_PS_DUMP, "%s\n", line);
    }
    TE_Trace(TRACE_PS_DUMP, "---------\n");
}

} // namespace

int DataFromNetwork(te3270* t, const unsigned char* b, int count, int control)
{
    if (count <= 0)
        return 0;
    int i = 0;
    bool write = false;
    unsigned char wcc = 0;
    // True at the start of a record, whose first byte is a command. Otherwise the bytes continue
    // the orders of a write whose record has not ended.
    if (t->LastWasTerminated) {
        unsigned char cmd = b[0];
        i = 1;
        switch (cmd) {
        case CMD_RB: case CMD_SNA_RB:
            t->oia.ownership |= 0x10;
            DoReadBuffer(t);
            t->LastWasTerminated = 1;
            return count;
        case CMD_RM: case CMD_SNA_RM: case CMD_SNA_RMA:
            t->oia.ownership |= 0x10;
            DoReadModified(t, cmd);
            t->LastWasTerminated = 1;
            return count;
        case CMD_W: case CMD_SNA_W: case CMD_EW: case CMD_SNA_EW: case CMD_EWA: case CMD_SNA_EWA:
            // A write without its WCC does nothing.
            if (count < 2) {
                t->LastWasTerminated = 1;
                return count;
            }
            wcc = b[1];
            i = 2;
            write = true;
            startHostWrite(t);
            if (cmd == CMD_W || cmd == CMD_SNA_W) {
                // A Write starts at the cursor with no character attribute.
                t->BufferAddress = t->CursorAddress;
                t->gCurrentSA = 0;
            } else {
                // The erase commands clear the screen first; the argument is true only for the two
                // EWA commands.
                ErasePartition(t, cmd == CMD_EWA || cmd == CMD_SNA_EWA);
            }
            handleWCC(t, cmd, wcc);
            break;
        case CMD_EAU: case CMD_SNA_EAU:
            eraseAllUnprotected(t);
            t->LastWasTerminated = 1;
            return count;
        case CMD_WSF: case CMD_SNA_WSF:
            writeStructuredField(t, b + 1, count - 1);
            t->LastWasTerminated = 1;
            return count;
        default:
            TE_Trace(TRACE_DEBUG, "DataFromNetwork (1): unknown command 0x%02x; record of %d bytes dropped\n",
                     cmd, count);
            t->LastWasTerminated = 1;
            return count;
        }
        // Cleared so the next chunk of the same record goes straight to orders.
        t->LastWasTerminated = 0;
    }
    runOrders(t, b + i, count - i);
    // Only the call that ends a record advances OutputClock, applies the restore and alarm bits of
    // a WCC read in this call, and readies the next record for a command.
    if (control) {
        ++t->OutputClock;
        if (write && (wcc & WCC_RESTORE)) {
            t->AidByte = 0;
            KeyboardRestore(t);
        }
        if (write && (wcc & WCC_ALARM))
            RingBell(t);
        t->LastWasTerminated = 1;
    }
    traceSpace(t);
    return count;
}

void Init3270(te3270* t)
{
    // ScreenSize must be set before this call, since Lowest is copied from it.
    t->OptNullProcessing = 1;
    t->OptPacing = 1;
    t->OptHome = t->OptLeftMargin = t->OptAPLmode = t->OptZonesMode = t->OptEnterNL = 0;
    t->OptColFieldTab = t->OptAlphaInNumeric = t->OptWordWrap = 0;
    // Column tabs start at every eighth column: 0, 8, 16 and so on.
    for (int c = 0; c < TN_MAX_COLUMNS; ++c)
        t->OptColTabs[c] = (c % 8) == 0;
    std::memset(t->Host, 0, sizeof t->Host);
    std::memset(t->FA, 0, sizeof t->FA);
    std::memset(t->HostAttrs, 0, sizeof t->HostAttrs);
    // An empty span: Lowest past the last position and Highest before the first.
    t->Lowest = t->ScreenSize;
    t->Highest = -1;
    t->BufferAddress = t->CursorAddress = 0;
    t->OutputClock = 1;
    t->oia.ownership |= 0x04;
}

// Clears only the bit Init3270 set.
void Stop3270(te3270* t) { t->oia.ownership &= ~0x04; }

// ---- Query replies ------------------------------------------------------------------

namespace {

void put16(te3270* t, int v)
{
    // Big-endian: 80 goes out as 0x00 0x50.
    unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    for (unsigned char c : b)
        AddChar(t, c);
}

void putBytes(te3270* t, std::initializer_list<unsigned char> bytes)
{
    for (unsigned char c : bytes)
        AddChar(t, c);
}

} // namespace

void DoWSFQueryList(te3270* t, int flags)
{
    int W = t->MaxNumberColumns, H = t->MaxNumberLines;
    BeginInbound(t);
    AddChar(t, AID_SF);
    // Each reply begins with its own length in two bytes: 0x0011 here is 17, the nine fixed bytes
    // and four 16-bit values.
    if (flags & 0x01) {  // Implicit Partition: default 80x24, alternate the model's
        putBytes(t, {0x00, 0x11, 0x81, 0xA6, 0x00, 0x00, 0x0B, 0x01, 0x00});
        put16(t, 80);
        put16(t, 24);
        put16(t, W);
        put16(t, H);
    }
    if (flags & 0x02)  // Color: eight pairs
        putBytes(t, {0x00, 0x16, 0x81, 0x86, 0x00, 0x08, 0x00, 0xF4, 0xF1, 0xF1, 0xF2, 0xF2, 0xF3, 0xF3, 0xF4, 0xF4,
                     0xF5, 0xF5, 0xF6, 0xF6, 0xF7, 0xF7});
    if (flags & 0x04)  // Highlighting
        putBytes(t, {0x00, 0x0D, 0x81, 0x87, 0x04, 0x00, 0xF0, 0xF1, 0xF1, 0xF2, 0xF2, 0xF4, 0xF4});
    if (flags & 0x08)  // Reply Modes
        putBytes(t, {0x00, 0x07, 0x81, 0x88, 0x00, 0x01, 0x02});
    if (flags & 0x10) {
        // Usable Area goes out only when all four metrics are positive; Character Sets goes out
        // under the same flag either way.
        bool metrics = t->dpiX > 0 && t->dpiY > 0 && t->cellWidth > 0 && t->cellHeight > 0;
        if (metrics) {  // Usable Area
            // 0x0017 is 23 bytes: six fixed bytes, W and H, three bytes, two resolutions each
            // after two bytes, the two cell sizes and W * H.
            putBytes(t, {0x00, 0x17, 0x81, 0x81, 0x03, 0x00});
            put16(t, W);
            put16(t, H);
            putBytes(t, {0x00, 0x00, 0x01});
            put16(t, t->dpiX);
            putBytes(t, {0x00, 0x01});
            put16(t, t->dpiY);
            // Cell sizes go out as one byte each, so only their low eight bits are sent.
            AddChar(t, static_cast<unsigned char>(t->cellWidth));
            AddChar(t, static_cast<unsigned char>(t->cellHeight));
            put16(t, W * H);
        }
        // Character Sets
        putBytes(t, {0x00, 0x1B, 0x81, 0x85, 0x82, 0x00, 0x09, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00,
                     0x10, 0x00, 0x02, 0xB9, 0x00, 0x25, 0x01, 0x10, 0xF1, 0x03, 0xC3, 0x01, 0x36});
    }
    if (flags & 0x20)  // Summary: the replies this terminal gives (eleven bytes)
        putBytes(t, {0x00, 0x0B, 0x81, 0x80, 0xA6, 0x86, 0x87, 0x88, 0x81, 0x85, 0x80});
    EndInbound(t);
}
