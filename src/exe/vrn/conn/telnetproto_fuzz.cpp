// Random host bytes in random chunks: the protocol core must never write
// more data than it read, never hold more replies than its bound, and
// always stay in a known receive state.
#include "telnetproto.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    KelTelnetProtocol tp;
    tp.setTerminalName("vt220");
    tp.setLUName("LU1");
    // The first byte picks the modes, so every combination is explored.
    tp.setUseSSL(data[0] & 1);
    tp.setTN3270Mode(data[0] & 2);
    tp.setWindowSize(80 + data[0], 24);
    size_t pos = 1;
    while (pos < size) {
        size_t chunk = 1 + data[pos] % 64;
        pos++;
        if (chunk > size - pos)
            chunk = size - pos;
        std::vector<unsigned char> in(data + pos, data + pos + chunk);
        // Read record by record, as the connection does: every call must
        // make progress, or a host could stall the session for ever.
        int at = 0;
        while (at < static_cast<int>(chunk)) {
            std::vector<unsigned char> out(chunk - at);
            int used = 0;
            int n = tp.receiveRecord(in.data() + at, static_cast<int>(chunk) - at, out.data(), &used);
            if (used <= 0 || n < 0 || n > used)
                abort();
            at += used;
            tp.setEOR(false);
            tp.takeStartTLS();
        }
        if (tp.pendingReplies() > KelTelnetProtocol::kMaxReplies)
            abort();
        if (tp.state().tnstate < 0 || tp.state().tnstate > 8)
            abort();
        if (tp.subCount() < 0 || tp.subCount() > KelTelnetProtocol::kSubparamsSize)
            abort();
        // Only every other chunk takes the replies, so the queue also fills.
        if (pos & 1)
            tp.takeReplies();
        pos += chunk;
    }
    return 0;
}
