// Fuzz target: a 3270 session driven by arbitrary host records, key presses,
// model changes and reconnects. The terminal must never read or write
// outside its buffers, and its addresses must stay on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "te3270.h"

namespace {

// Claims all n bytes as sent and discards them.
int sendNothing(void*, const unsigned char*, int n) { return n; }
// Reads the flag that case 6 sets, so the fuzzer can report the link as down and hold sends back.
bool online(void* ctx) { return *static_cast<bool*>(ctx); }

// 31 entries: named keys mixed with plain bytes, a large code and a negative one, picked by the
// top five bits of an op byte.
const int kKeys[] = {TK_UP, TK_DOWN, TK_RIGHT, TK_LEFT, TK_HOME, TK_INS, TK_DEL, TK_BS, TK_PF1, TK_PF1 + 23,
                     TK_PA1, TK_PA1 + 2, TK_BACKTAB, TK_CLEAR, TK_EINP, TK_EEOF, TK_NEWLINE, TK_FLDMARK,
                     TK_DUP, TK_RESET, TK_ENTER, TK_TAB, 0x1B, 0x10, 'A', '5', ' ', 0xE9, 0x80, 1200, -1};

// Aborts on any broken bound so the fuzzer keeps the input. The screen size must match the
// geometry and stay within the limit, and both addresses must lie on the screen. The inbound,
// type-ahead and network counts must stay within their buffers.
void check(const te3270* t)
{
    if (t->ScreenSize != t->NumberLines * t->NumberColumns || t->ScreenSize > TN_MAX_POSITIONS ||
        t->CursorAddress < 0 || t->CursorAddress >= t->ScreenSize || t->BufferAddress < 0 ||
        t->BufferAddress >= t->ScreenSize || t->InHead > TN_INBUF_SIZE || t->InTail > t->InHead ||
        t->taCount > TN_TYPEAHEAD || t->netbufLen > TN_NETBUF_SIZE)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool connected = true;
    te3270* t = TE3270Init(nullptr);
    t->host.ctx = &connected;
    t->host.send = sendNothing;
    t->host.connected = online;
    size_t i = 0;
    while (i < size) {
        uint8_t op = data[i++];
        // The low three bits pick the action, so host records get values 0 to 2, three eighths of
        // op bytes; the high bits carry parameters.
        switch (op & 7) {
        case 0: case 1: case 2: {  // a host record of up to 4095 bytes
            size_t n = 0;
            if (i + 2 <= size) {
                // Big-endian length cut to 12 bits: bytes 0x12 0x34 give 0x234, 564 bytes.
                n = (data[i] << 8 | data[i + 1]) & 0xFFF;
                i += 2;
            } else {
                i = size;
            }
            if (n > size - i)
                n = size - i;
            // Top bit set clears the end-of-record flag for this record.
            t->rxEOR = (op & 0x80) ? 0 : 1;  // sometimes a record in parts
            tn3270_output(t, data + i, static_cast<int>(n));
            i += n;
            break;
        }
        case 3:
            // Bits 3 to 7 give 0 to 31; with 31 keys, 31 wraps to the first.
            tn3270_input(t, kKeys[(op >> 3) % (sizeof kKeys / sizeof kKeys[0])]);
            break;
        case 4:
            tn3270_type_char(t, i < size ? data[i++] : 'x');
            break;
        case 5:
            TE3270SetModel(t, (op >> 3) & 7);
            break;
        case 6:
            TE3270Connected(t, op & 0x08);
            // Bit 4 set makes online report false until a later case 6 clears it.
            connected = !(op & 0x10);
            break;
        default:
            ScreenHash(t);
            for (int r = 0; r < t->NumberLines; ++r)
                TE3270RowText(t, r);
            break;
        }
        // Each step ends with a send attempt, so held records go out once online, and then the
        // bounds are checked.
        TN3270_tx_send_attempt(t);
        check(t);
    }
    TE3270Destroy(t);
    return 0;
}
