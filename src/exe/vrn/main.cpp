// Until the terminal window exists, kestrel-vrn is a console program that
// does what the window's start-up will do with the parts built so far: set
// up the user's configuration directory, load the default session and the
// character-set tables of its host code page, and report what it found.
#include "appconfig.h"
#include "keldict.h"
#include "tcs.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

void putUtf8(unsigned u)
{
    if (u < 0x80)
        std::putchar(static_cast<int>(u));
    else if (u < 0x800)
        std::printf("%c%c", 0xC0 | (u >> 6), 0x80 | (u & 0x3F));
    else
        std::printf("%c%c%c", 0xE0 | (u >> 12), 0x80 | ((u >> 6) & 0x3F), 0x80 | (u & 0x3F));
}

// Shows host bytes the way the screen will: code page -> TCS -> Unicode.
void showHostBytes(const TCS* cpin, const unsigned short* tcs2uni, const unsigned char* bytes, int n)
{
    std::printf("  ");
    for (int i = 0; i < n; ++i) {
        int t = cpin[bytes[i]];
        unsigned u = isTCS(t) ? tcs2uni[t - TCS_CHAR_FIRST] : 0;
        putUtf8(u ? u : '?');
    }
    std::printf("\n");
}

} // namespace

int main()
{
    std::printf("Kestrel VRN for Linux v%s (32)\n", KESTREL_VERSION);
    std::printf("The terminal window is not built yet; this run shows the parts that exist.\n\n");

    std::string conf = app_get_config_directory();
    std::unique_ptr<KelDict> dict(app_load_default_config());
    if (!dict || !dict->isValid()) {
        std::printf("No default session could be loaded (configuration directory: %s).\n",
                    conf.empty() ? "none" : conf.c_str());
        return 1;
    }
    std::printf("Configuration directory: %s\n", conf.c_str());
    std::printf("Default session: %s\n", dict->stringValueForKey("Filename").c_str());
    std::printf("  title \"%s\", connection kind %d, emulation %d, %d x %d\n",
                dict->stringValueForKey("ConfigTitle").c_str(), dict->intValueForKey("commtype"),
                dict->intValueForKey("emulate"), dict->intValueForKey("lines"),
                dict->intValueForKey("col"));

    std::string cpfile = app_codepage_file_path();
    std::string cp = dict->stringValueForKey("cptrxin");
    std::printf("Code page file: %s\n", cpfile.empty() ? "none (built-in tables)" : cpfile.c_str());
    std::printf("Host code page: %s\n", cp.c_str());

    auto* cpin = static_cast<TCS*>(TCSLoadTbl(0, cpfile.c_str(), cp.c_str()));
    auto* uni = static_cast<TCS*>(TCSLoadTbl(8, cpfile.c_str(), "Unicode2TCS"));
    if (!cpin || !uni) {
        std::printf("The character-set tables could not be loaded.\n");
        return 1;
    }
    unsigned short tcs2uni[TCS_UNICODE_INVERSE_SIZE];
    TCSBuildUnicodeInverse(uni, tcs2uni);
    std::printf("Host bytes 0xC9 0xCD 0xBB 'K' 0x82 0x9C 0xE1 0xBA 0xC8 0xCD 0xBC shown through it:\n");
    const unsigned char sample[] = {0xC9, 0xCD, 0xBB, 'K', 0x82, 0x9C, 0xE1, 0xBA, 0xC8, 0xCD, 0xBC};
    showHostBytes(cpin, tcs2uni, sample, 3);
    showHostBytes(cpin, tcs2uni, sample + 3, 5);
    showHostBytes(cpin, tcs2uni, sample + 8, 3);
    TCSFreeTbl(cpin);
    TCSFreeTbl(uni);
    return 0;
}
