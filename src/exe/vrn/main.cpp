// Kestrel VRN: a terminal emulator with tabs, one session per tab.
#include <csignal>

#include "app.h"
#include "qt/pglqt.h"

int main(int argc, char** argv)
{
    // A host that goes away while we write to it is reported by the write,
    // not by a signal that ends the program.
    signal(SIGPIPE, SIG_IGN);
    winsetargs(argc, argv);
    app_set_debug_options(nullptr);
    if (!app_create(nullptr, 0, 0)) return 1;
    return winmainloop();
}
