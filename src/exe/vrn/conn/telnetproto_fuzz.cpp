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
    bool inData = data[0] & 4;
    tp.setEORInData(inData);
    size_t pos = 1;
    while (pos < size) {
        size_t chunk = 1 + data[pos] % 64;
        pos++;
        if (chunk > size - pos)
            chunk = size - pos;
        std::vector<unsigned char> in(data + pos, data + pos + chunk);
        std::vector<unsigned char> out(chunk + 1);
        int n = tp.receive(in.data(), static_cast<int>(chunk), out.data(), nullptr);
        size_t limit = inData ? chunk + 1 : chunk;
        if (n < 0 || static_cast<size_t>(n) > limit)
            abort();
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
