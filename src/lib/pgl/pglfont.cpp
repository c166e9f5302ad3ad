// Fonts: finding the file behind a face name or an X logical font
// description (XLFD) through the font directories' fonts.dir and
// fonts.alias files, and creating a font at an exact pixel height.
//
// The files are X11's: fonts.dir starts with a count, then one
// "file XLFD" line per font; fonts.alias maps a name to another name (which
// may be an alias again, or a wildcard XLFD). Both are outside input: lines
// longer than the fixed buffers the formats were read with are skipped
// whole, never split, and reading stops at a size limit.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontfile.h"
#include "osfile.h"
#include "paths.h"
#include "pgl.h"
#include "pglint.h"
#include "trace.h"

namespace {

constexpr size_t kFontsDirLine = 128;    // buffer size of a fonts.dir line, newline included
constexpr size_t kFontsAliasLine = 256;  // buffer size of a fonts.alias line
constexpr long kFileLimit = 8L << 20;    // bytes read from one fonts.dir/fonts.alias
constexpr int kAliasDepth = 16;          // alias chains longer than this are loops
constexpr int kFitSteps = 256;           // bound of the height and width fitting loops
constexpr long kMatchBudget = 200000;    // steps of one wildcard match
constexpr int kWildcardNames = 10000;
constexpr size_t kPathMax = 4096;
constexpr int kProbeHeight = 16, kProbeWidth = 8;  // the size font_available looks a face up at

// ---- Font directories ---------------------------------------------------------

std::vector<std::string> g_dirs;
std::vector<const char*> g_dirptrs;
bool g_dirsSet = false;
PglFontCreateHook g_createHook = nullptr;

// Only absolute directories: a relative one would be searched from
// wherever the program happens to run.
void addDir(std::vector<std::string>* dirs, const std::string& dir)
{
    if (dir.empty() || dir[0] != '/' || dir.size() >= kPathMax)
        return;
    if (std::find(dirs->begin(), dirs->end(), dir) == dirs->end())
        dirs->push_back(dir);
}

// A directory named relative to the program is looked up beside the
// resources and beside the executable, never in the working directory.
void addRelative(std::vector<std::string>* dirs, const std::string& resdir, const std::string& exedir,
                 const char* rel)
{
    if (!resdir.empty())
        addDir(dirs, resdir + "/" + rel);
    if (!exedir.empty())
        addDir(dirs, exedir + "/" + rel);
}

void installBuiltinDirs()
{
    std::string res = kestrel_resource_dir();
    std::string exe = kestrel_executable_dir();
    std::vector<std::string> d;
    addDir(&d, res);  // stands for the installed "/usr/local/share/harrowgate"
    addRelative(&d, res, exe, "Kestrel.app/fonts");
    addRelative(&d, res, exe, "fonts");
    addDir(&d, "/usr/share/fonts/X11/misc");
    addDir(&d, "/usr/share/fonts/X11/100dpi");
    addDir(&d, "/usr/share/fonts/truetype/freefont");
    addDir(&d, "/usr/share/fonts/truetype/ttf-dejavu");
    addDir(&d, "/usr/share/fonts/truetype/dejavu");  // where Debian keeps DejaVu today
    addDir(&d, "/usr/share/fonts/truetype/openoffice");
    addDir(&d, "/var/lib/defoma/x-ttcidfont-conf.d/dirs/TrueType");
    addDir(&d, "/usr/share/fonts/X11/Type1");
    addRelative(&d, res, exe, "../fonts");
    addRelative(&d, res, exe, "resources/fonts");
    g_dirs = std::move(d);
}

void refreshDirPointers()
{
    g_dirptrs.clear();
    for (const std::string& d : g_dirs)
        g_dirptrs.push_back(d.c_str());
}

const std::vector<std::string>& fontDirs()
{
    if (!g_dirsSet) {
        installBuiltinDirs();
        refreshDirPointers();
        g_dirsSet = true;
    }
    return g_dirs;
}

// ---- Bounded line reading -------------------------------------------------------

class LineReader {
public:
    LineReader(const std::string& path, size_t bufsize) : path_(path), bufsize_(bufsize)
    {
        if (os_is_file(path.c_str()))
            f_ = fopen(path.c_str(), "re");
    }
    ~LineReader()
    {
        if (f_)
            fclose(f_);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool open() const { return f_ != nullptr; }

    // The next line without its line end. A line that would not have fitted
    // the format's buffer comes back with *toolong set and must be skipped.
    bool next(std::string* line, bool* toolong)
    {
        line->clear();
        *toolong = false;
        if (!f_ || done_)
            return false;
        int c;
        bool any = false;
        while ((c = getc(f_)) != EOF) {
            any = true;
            if (++total_ > kFileLimit) {
                TE_Trace(PGL_TRACE_FONT, "font: %s: stopped reading after %ld bytes\n", path_.c_str(), kFileLimit);
                done_ = true;
                return false;
            }
            if (c == '\n')
                break;
            if (line->size() + 2 < bufsize_)
                line->push_back(static_cast<char>(c));
            else
                *toolong = true;
        }
        if (!any)
            return false;
        if (!line->empty() && line->back() == '\r')
            line->pop_back();
        if (*toolong) {
            TE_Trace(PGL_TRACE_FONT, "font: %s: line longer than %zu bytes skipped\n", path_.c_str(), bufsize_ - 2);
            line->clear();
        }
        return true;
    }

private:
    std::string path_;
    size_t bufsize_;
    FILE* f_ = nullptr;
    long total_ = 0;
    bool done_ = false;
};

struct DirEntry {
    std::string file;
    std::string xlfd;
};

enum class DirState { Missing, Empty, Listed };

// Reads dir/fonts.dir: the count line, then at most that many entry lines.
DirState readFontsDir(const std::string& dir, std::vector<DirEntry>* out)
{
    out->clear();
    LineReader in(dir + "/fonts.dir", kFontsDirLine);
    if (!in.open())
        return DirState::Missing;
    std::string line;
    bool toolong;
    if (!in.next(&line, &toolong))
        return DirState::Empty;
    long count = strtol(line.c_str(), nullptr, 10);
    if (count <= 0)
        return DirState::Empty;
    for (long i = 0; i < count && in.next(&line, &toolong); ++i) {
        size_t sp = line.find(' ');
        if (toolong || sp == std::string::npos || sp == 0)
            continue;
        out->push_back(DirEntry{line.substr(0, sp), line.substr(sp + 1)});
    }
    return DirState::Listed;
}

// Looks `name` up in dir/fonts.alias; true with the target when it is there.
bool lookupAlias(const std::string& dir, const char* name, std::string* target)
{
    LineReader in(dir + "/fonts.alias", kFontsAliasLine);
    std::string line;
    bool toolong;
    while (in.next(&line, &toolong)) {
        if (line.empty() || line[0] == '!')
            continue;
        size_t sep = line.find(' ');
        if (sep == std::string::npos)
            sep = line.find('\t');
        if (sep == std::string::npos || line.compare(0, sep, name) != 0)
            continue;
        size_t t = line.find_first_not_of(" \t", sep);
        if (t == std::string::npos)
            continue;
        *target = line.substr(t);
        return true;
    }
    return false;
}

char* dupPath(const std::string& dir, const std::string& file)
{
    std::string p = dir + "/" + file;
    return p.size() < kPathMax ? strdup(p.c_str()) : nullptr;
}

// ---- XLFD matching -------------------------------------------------------------------

int countDashes(const char* s)
{
    int n = 0;
    for (; *s; ++s)
        n += *s == '-';
    return n;
}

int dashesBetween(const char* from, const char* to)
{
    int n = 0;
    for (; from < to; ++from)
        n += *from == '-';
    return n;
}

bool patternmatch(const char* p, int pd, const char* s, int sd, long* budget);

// "*" followed by "-": end the star at one of the string's dashes.
bool starDash(const char* p, int pd, const char* s, int sd, long* budget)
{
    for (const char* q = s; *q; ++q) {
        if (*q != '-')
            continue;
        int srest = sd - dashesBetween(s, q + 1);
        if (patternmatch(p + 2, pd - 1, q + 1, srest, budget))
            return true;
        if (srest <= pd - 1)  // a later dash would leave too few
            return false;
    }
    return false;
}

// "*" followed by any other character c: end the star before some c.
bool starChar(const char* p, int pd, const char* s, int sd, long* budget)
{
    char c = p[1];
    int skipped = 0;
    for (const char* q = s; *q; ++q) {
        if ((c == '?' || *q == c) && patternmatch(p + 1, pd, q, sd - skipped, budget))
            return true;
        if (*q == '-' && sd - ++skipped < pd)
            return false;
    }
    return false;
}

// pd, sd: the dashes left in the pattern and in the string.
bool patternmatch(const char* p, int pd, const char* s, int sd, long* budget)
{
    for (;;) {
        if (--*budget < 0 || sd < pd)
            return false;
        if (*p == '\0')
            return *s == '\0';
        if (*p == '*') {
            while (p[1] == '*')
                ++p;
            if (p[1] == '\0')
                return true;
            return p[1] == '-' ? starDash(p, pd, s, sd, budget) : starChar(p, pd, s, sd, budget);
        }
        if (*s == '\0')
            return false;
        if (*p == '-') {
            if (*s != '-')
                return false;
            --pd;
            --sd;
        } else if (*p == '?') {
            sd -= *s == '-';
        } else if (*p != *s) {
            return false;
        }
        ++p;
        ++s;
    }
}

// A scalable entry (pixel size "0") stands for every pixel size: the name
// may carry a number where the entry has "0", all else equal.
bool scalableMatch(const char* xlfd, const char* name)
{
    int dashes = 0;
    size_t i = 0;
    while (xlfd[i] && xlfd[i] == name[i]) {
        if (xlfd[i] == '-' && ++dashes > 8)
            return false;
        ++i;
    }
    if (dashes != 7 || xlfd[i] != '0' || !isdigit(static_cast<unsigned char>(name[i])))
        return false;
    size_t j = i;
    while (isdigit(static_cast<unsigned char>(name[j])))
        ++j;
    return strcmp(xlfd + i + 1, name + j) == 0;
}

// ---- Name lists ----------------------------------------------------------------------

std::vector<char**> g_lists;  // lists handed out by font_enumfonts

char** publishList(std::vector<char*>* names)
{
    char** list = static_cast<char**>(malloc((names->size() + 1) * sizeof(char*)));
    if (!list) {
        for (char* n : *names)
            free(n);
        return nullptr;
    }
    std::copy(names->begin(), names->end(), list);
    list[names->size()] = nullptr;
    g_lists.push_back(list);
    return list;
}

char* findfont(const char* name, int height, int width, int* outheight, int depth);

char* findWildcard(const char* name, int height, int* outheight)
{
    int n = 0;
    char** list = font_enumfonts(name, kWildcardNames, &n);
    if (!list)
        return nullptr;
    // The largest size not above the request; the smallest when all are.
    int pick = 0;
    for (int i = 0; i < n; ++i)
        if (xlfdheight(list[i]) <= height)
            pick = i;
    char* path = findfont_nowildcard(list[pick], outheight);
    font_freefontnames(list);
    return path;
}

char* findfont(const char* name, int height, int width, int* outheight, int depth)
{
    if (!name || !*name)
        return nullptr;
    if (depth > kAliasDepth) {
        TE_Trace(PGL_TRACE_FONT, "font_findfont: alias chain of '%s' longer than %d, given up\n", name, kAliasDepth);
        return nullptr;
    }
    std::string target;
    for (const std::string& dir : fontDirs())
        if (lookupAlias(dir, name, &target))
            return findfont(target.c_str(), height, width, outheight, depth + 1);
    if (name[0] == '-' && strpbrk(name, "*?"))
        return findWildcard(name, height, outheight);
    return findfont_nowildcard(name, outheight);
}

// ---- Creating fonts ---------------------------------------------------------------

RasterFont* createOne(const char* name, int height, int width, int flags)
{
    TE_Trace(PGL_TRACE_FONT, "%s: loading w=%d h=%d flags=%x '%s'\n", "font_createfont", width, height,
             static_cast<unsigned>(flags), name);
    if (height <= 0 || width < 0)
        return nullptr;
    char* path = font_findfont(name, height, width, nullptr);
    if (!path)
        return nullptr;
    RasterFont* f = g_createHook ? g_createHook(path, height, width) : raster_font_create(path, height, width);
    if (f)
        raster_font_set_attributes(f, flags);
    free(path);
    return f;
}

// Width and height of an ASCII sample in the font's own encoding.
void measure(RasterFont* f, const char* sample, int* width, int* height)
{
    int n = static_cast<int>(strlen(sample)), b = 0;
    if (raster_font_encoding(f) == RASTER_TEXT_16BIT) {
        uint16_t wide[16];
        for (int i = 0; i < n; ++i)
            wide[i] = static_cast<unsigned char>(sample[i]);
        raster_text_size(f, wide, n, RASTER_TEXT_16BIT, width, height, &b);
    } else {
        raster_text_size(f, sample, n, RASTER_TEXT_8BIT, width, height, &b);
    }
}

// Replaces *f by a font at (height, width) when that can be created; the
// old font is kept when it cannot (the font file may have gone meanwhile).
bool recreate(RasterFont** f, const char* name, int height, int width, int flags)
{
    RasterFont* n = createOne(name, height, width, flags);
    if (!n) {
        TE_Trace(PGL_TRACE_FONT, "font_createfont: '%s' at w=%d h=%d failed, keeping the last size\n", name, width,
                 height);
        return false;
    }
    raster_font_destroy(*f);
    *f = n;
    return true;
}

// Finds the height at which "Alppg_" is exactly `target` pixels tall. A
// height that measures shorter grows one by one; when the first
// measurement is already taller, one height less is taken, and when a
// grown height overshoots, the last one that measured shorter. The raster
// engine sizes scalable faces to the line height asked for, so this mostly
// measures once; the steps serve faces that cannot meet a height exactly.
int fitHeight(RasterFont** f, const char* name, int target, int width, int flags)
{
    int cur = target, shorter = 0;  // shorter: the last height that measured less
    for (int step = 0; step < kFitSteps; ++step) {
        int w = 0, h = 0;
        measure(*f, "Alppg_", &w, &h);
        if (h == target)
            break;
        if (h > target) {
            int next = step == 0 ? cur - 1 : shorter;
            if (next > 0 && recreate(f, name, next, width, flags))
                cur = next;
            break;
        }
        if (!recreate(f, name, cur + 1, width, flags))
            break;
        shorter = cur++;
    }
    return cur;
}

// Grows the width until "$" is exactly `target` pixels wide; when a width
// overshoots, the last width that did not is taken.
void fitWidth(RasterFont** f, const char* name, int height, int target, int flags)
{
    int cur = target, lastgood = target;
    for (int step = 0; step < kFitSteps && target != 0; ++step) {
        int w = 0, h = 0;
        measure(*f, "$", &w, &h);
        if (w == target)
            break;
        if (w > target) {
            if (lastgood != cur)
                recreate(f, name, height, lastgood, flags);
            break;
        }
        if (!recreate(f, name, height, cur + 1, flags))
            break;
        lastgood = cur++;
    }
}

} // namespace

// ---- Public entry points ----------------------------------------------------------

void font_setdirectories(const char* const* dirs, int count)
{
    if (!dirs) {
        g_dirsSet = false;
        fontDirs();
        return;
    }
    g_dirs.clear();
    for (int i = 0; i < count; ++i)
        if (dirs[i])
            addDir(&g_dirs, dirs[i]);
    refreshDirPointers();
    g_dirsSet = true;
}

int font_getdirectories(const char*** dirs)
{
    fontDirs();
    if (dirs)
        *dirs = g_dirptrs.data();
    return static_cast<int>(g_dirptrs.size());
}

void font_setcreatehook(PglFontCreateHook hook) { g_createHook = hook; }

bool font_available(const char* name)
{
    // Looked for, not opened: the check runs at start-up, and the first
    // paint opens the fonts anyway (and says so when one cannot be used).
    char* path = name ? font_findfont(name, kProbeHeight, kProbeWidth, nullptr) : nullptr;
    if (!path)
        return false;
    bool ok = os_is_file(path);
    if (ok && fontfile_is_kfe(path)) {
        // An encoding file serves while one of its fonts is there.
        FontFile ff;
        ok = fontfile_load(path, &ff) == 0;
        bool any = false;
        for (int i = 0; ok && i < ff.fontCount; ++i)
            any = any || os_is_file(ff.fonts[i]);
        ok = ok && any;
    }
    free(path);
    return ok;
}

int xlfdheight(const char* xlfd)
{
    if (!xlfd)
        return 0;
    int dashes = 0;
    const char* p = xlfd;
    for (; *p && dashes < 7; ++p)
        dashes += *p == '-';
    if (dashes < 7)
        return 0;
    int v = 0;
    for (; isdigit(static_cast<unsigned char>(*p)) && v < 100000; ++p)
        v = v * 10 + (*p - '0');
    return v;
}

int match(const char* pattern, const char* string)
{
    if (!pattern || !string)
        return 0;
    int pd = countDashes(pattern), sd = countDashes(string);
    if (sd < pd)
        return 0;
    long budget = kMatchBudget;
    bool ok = patternmatch(pattern, pd, string, sd, &budget);
    if (budget < 0)
        TE_Trace(PGL_TRACE_FONT, "match: pattern '%s' too costly, taken as no match\n", pattern);
    return ok ? 1 : 0;
}

int strcmpn(const char* a, const char* b)
{
    auto digit = [](char c) { return isdigit(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0;; ++i) {
        char ca = a[i], cb = b[i];
        if (digit(ca) && digit(cb) && !(i > 0 && digit(a[i - 1]) && digit(b[i - 1]))) {
            size_t la = i, lb = i;
            while (digit(a[la]))
                ++la;
            while (digit(b[lb]))
                ++lb;
            if (la != lb)
                return la < lb ? -1 : 1;
        }
        if (ca != cb)
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        if (ca == '\0')
            return 0;
    }
}

char* font_findfont(const char* name, int height, int width, int* outheight)
{
    return findfont(name, height, width, outheight, 0);
}

char* findfont_nowildcard(const char* name, int* outheight)
{
    if (!name || !*name)
        return nullptr;
    if (name[0] == '/')
        return strdup(name);
    std::vector<DirEntry> entries;
    for (const std::string& dir : fontDirs()) {
        DirState st = readFontsDir(dir, &entries);
        if (st == DirState::Missing) {
            std::string p = dir + "/" + name;
            if (p.size() < kPathMax && os_is_file(p.c_str()))
                return strdup(p.c_str());
            continue;
        }
        for (const DirEntry& e : entries) {
            if (name[0] == '-') {
                bool exact = e.xlfd == name;
                if (exact || (xlfdheight(e.xlfd.c_str()) == 0 && scalableMatch(e.xlfd.c_str(), name))) {
                    if (outheight)
                        *outheight = exact ? xlfdheight(e.xlfd.c_str()) : 0;
                    return dupPath(dir, e.file);
                }
            } else if (e.file == name || e.file.compare(0, e.file.find('.'), name) == 0) {
                return dupPath(dir, e.file);
            }
        }
    }
    return strchr(name, '/') ? strdup(name) : nullptr;
}

char** font_enumfonts(const char* pattern, int maxnames, int* count)
{
    if (count)
        *count = 0;
    if (!pattern || maxnames <= 0)
        return nullptr;
    std::vector<char*> names;
    std::vector<DirEntry> entries;
    for (const std::string& dir : fontDirs()) {
        if (readFontsDir(dir, &entries) != DirState::Listed)
            continue;
        for (const DirEntry& e : entries) {
            if (static_cast<int>(names.size()) >= maxnames)
                break;
            if (match(pattern, e.xlfd.c_str()))
                if (char* copy = strdup(e.xlfd.c_str()))
                    names.push_back(copy);
        }
    }
    if (names.empty())
        return nullptr;
    std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return strcmpn(a, b) < 0; });
    if (count)
        *count = static_cast<int>(names.size());
    return publishList(&names);
}

void font_freefontnames(char** list)
{
    if (!list)
        return;
    auto it = std::find(g_lists.begin(), g_lists.end(), list);
    if (it == g_lists.end()) {
        TE_Trace(PGL_TRACE_FONT, "font_freefontnames: not a list of font names\n");
        return;
    }
    g_lists.erase(it);
    for (char** p = list; *p; ++p)
        free(*p);
    free(list);
}

RasterFont* font_createfont(pgl_t* pgl, const char* name, int height, int width, int flags)
{
    if (pgl)
        pgl_contextswap(pgl);
    if (!name || height == INT_MIN)
        return nullptr;
    RasterFont* f = createOne(name, std::abs(height), width, flags);
    if (!f || height >= 0 || !(raster_font_capabilities(f) & RASTER_CAP_SCALE_HEIGHT))
        return f;
    int h = fitHeight(&f, name, -height, width, flags);
    if (raster_font_capabilities(f) & RASTER_CAP_SCALE_WIDTH)
        fitWidth(&f, name, h, width, flags);
    return f;
}
