#include <cstdio>

int main()
{
    std::printf("Kestrel VRN %s: foundation build; the terminal window is not built yet.\n", KESTREL_VERSION);
    return 0;
}
