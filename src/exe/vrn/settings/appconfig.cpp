/*
 * Keeps the user's session files and finds the application's paths. app_get_config_directory
 * resolves the home directory. Only when it creates the configuration directory does it fill it
 * with the shipped session files, through app_copy_default_kcf and copyOne.
 * app_load_default_config scans that directory for a default session or writes one, and
 * app_create_unique_config_path reserves a fresh name by creating an empty file.
 * app_import_kcf_file chains both of these to store an imported session, with session contents
 * read and written through KelDict.
 */
#include "appconfig.h"

#include "osfile.h"
#include "paths.h"
#include "trace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <openssl/evp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Both names are appended straight to a directory path, so each carries its leading slash.
constexpr const char* kConfigDirName = "/.Kestrel-VRN";
constexpr const char* kDefaultName = "/default.kcf";
// A user directory with more session files than this is not scanned further.
constexpr size_t kMaxSessionFiles = 4096;
constexpr int kMaxNameTries = 100;

bool endsWithKcf(const char* name)
{
    size_t n = std::strlen(name);
    return n > 4 && std::strcmp(name + n - 4, ".kcf") == 0;
}

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    // Only an absolute HOME is used. Otherwise the password database entry for the real user id is
    // tried.
    if (home && home[0] == '/')
        return home;
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    // A lookup that fails, including one whose entry does not fit the 16384-byte buffer, falls
    // through to the empty result.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return found->pw_dir;
    TE_Trace(TRACE_ERROR, "settings: no home directory (HOME unset, empty or relative, and "
                          "none in the password database)\n");
    return std::string();
}

// Copies one shipped file. The copy is created with O_EXCL so a session the
// user already has (perhaps edited) is never replaced; an incomplete copy is
// removed so that a later start can make it again.
bool copyOne(const std::string& from, const std::string& to)
{
    // O_NOFOLLOW makes a symbolic link fail with ELOOP. O_NONBLOCK keeps the open of a FIFO from
    // blocking before fstat can reject it.
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (in < 0) {
        TE_Trace(TRACE_ERROR, "settings: %s skipped: %s\n", from.c_str(),
                 errno == ELOOP ? "symbolic link" : std::strerror(errno));
        return false;
    }
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        TE_Trace(TRACE_ERROR, "settings: %s skipped: not a regular file\n", from.c_str());
        ::close(in);
        return false;
    }
    int out = os_open_write(to.c_str(), OS_OPEN_NEW, 0600);
    if (out < 0) {
        TE_Trace(TRACE_ERROR, "settings: %s not copied: %s\n", to.c_str(),
                 errno == EEXIST ? "the user's file is kept" : std::strerror(errno));
        ::close(in);
        return false;
    }
    char block[512];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, block, sizeof block);
        // An interrupted read is retried. A count of 0 is the end of the file, and a negative
        // count is an error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (os_write_all(out, block, n) != 0) {
            ok = false;
            break;
        }
    }
    // errno is saved before the closes, which may change it.
    int saved = errno;
    ::close(in);
    // A failed close of the copy counts as a failure, since buffered write errors can surface
    // there.
    if (::close(out) != 0)
        ok = false;
    if (!ok) {
        ::unlink(to.c_str());
        TE_Trace(TRACE_ERROR, "settings: copying %s failed: %s\n", from.c_str(), std::strerror(saved));
    }
    return ok;
}

bool md5Hex(const std::string& text, char hex[33])
{
    EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The providers loaded may not offer MD5; md is then null and no name can be made.
    bool ok = md && EVP_Digest(text.data(), text.size(), digest, &len, md, nullptr) == 1 && len == 16;
    EVP_MD_free(md);
    if (!ok)
        return false;
    for (unsigned i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return true;
}

// The text that names a new session file: the local time as ctime writes it
// (with its LF), the process-wide counter and the process id, so names made
// within one second, or by two processes, still differ.
std::string uniqueText(unsigned counter)
{
    time_t now = std::time(nullptr);
    char when[64] = "";
    // If ctime_r fails, the time part is left empty, and the counter and process id still make up
    // the text.
    if (!ctime_r(&now, when))
        when[0] = '\0';
    char tail[48];
    std::snprintf(tail, sizeof tail, " %u %ld", counter, static_cast<long>(getpid()));
    return std::string(when) + tail;
}

std::vector<std::string> sessionFiles(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        TE_Trace(TRACE_ERROR, "settings: cannot list %s: %s\n", dir.c_str(), std::strerror(errno));
        return names;
    }
    while (struct dirent* e = ::readdir(d)) {
        // "*.kcf" as a shell pattern: hidden files do not match.
        if (e->d_name[0] != '.' && endsWithKcf(e->d_name))
            names.emplace_back(e->d_name);
        if (names.size() >= kMaxSessionFiles) {
            TE_Trace(TRACE_ERROR, "settings: more than %zu session files in %s; the rest ignored\n",
                     kMaxSessionFiles, dir.c_str());
            break;
        }
    }
    ::closedir(d);
    // readdir returns entries in no set order; sorting makes "first by name" in
    // app_load_default_config hold.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

KelDict* app_create_default_dictionary()
{
    KelDict* dict = new (std::nothrow) KelDict();
    if (!dict)
        return nullptr;
    const char* user = std::getenv("USER");
    std::string ssh = homeDirectory();
    // Without a home directory, sshConfigDir is stored as an empty string.
    if (!ssh.empty())
        ssh += "/.ssh";
    static const char* const kFixed[][2] = {
        {"node", ""},       {"commtype", "7"}, {"sshport", "22"}, {"port", "23"},
        {"user", nullptr},  {"teltermtype", ""}, {"hka", "1"}, {"useAuth", "1"},
        {"usePub", "1"},    {"bsdel", "0"},    {"TE3270EnExAtt", "1"}, {"default", "1"},
        {"lines", "25"},    {"col", "80"},     {"emulate", "11"}, {"colorfg0", "1"},
        {"colorbg0", "16"}, {"colorfg4", "15"}, {"MBMode", "1"}, {"CursorColor", "1"},
        {"cptrxin", "STD 437 MS-DOS Latin US"}, {"cptrxout", "STD 437 MS-DOS Latin US"},
        {"ConfigTitle", "Black on White"}, {"sshConfigDir", nullptr},
    };
    for (const auto& kv : kFixed) {
        const char* value = kv[1];
        // The two entries with a null value are filled at run time. ssh.c_str() stays valid
        // because ssh outlives the loop.
        if (std::strcmp(kv[0], "user") == 0)
            value = user ? user : "";
        else if (std::strcmp(kv[0], "sshConfigDir") == 0)
            value = ssh.c_str();
        dict->setStringForKey(kv[0], value);
    }
    return dict;
}

KelDict* app_load_default_config()
{
    std::string dir = app_get_config_directory();
    if (dir.empty()) {
        TE_Trace(TRACE_ERROR, "settings: no configuration directory; default settings not stored\n");
        return app_create_default_dictionary();
    }
    for (const std::string& name : sessionFiles(dir)) {
        KelDict* dict = new (std::nothrow) KelDict((dir + "/" + name).c_str());
        // A file that fails to read, is invalid or is not marked default is freed, and the next
        // name is tried. Deleting the null from a failed allocation does nothing.
        if (dict && dict->isValid() && dict->boolValueForKey("default"))
            return dict;
        delete dict;
    }
    KelDict* dict = app_create_default_dictionary();
    if (!dict)
        return nullptr;
    std::string path = dir + kDefaultName;
    // The result of the save is not checked; Filename is set on the in-memory dictionary after the
    // save either way.
    dict->saveDict(path.c_str());
    dict->setStringForKey("Filename", path.c_str());
    return dict;
}

int app_copy_default_kcf(const char* path)
{
    std::string res = app_resource_path();
    if (res.empty() || !path || !*path) {
        TE_Trace(TRACE_ERROR, "settings: no resource directory; no session files copied\n");
        return -1;
    }
    struct dirent** list = nullptr;
    int n = ::scandir(res.c_str(), &list, nullptr, alphasort);
    if (n < 0) {
        TE_Trace(TRACE_ERROR, "scandir: %s\n", std::strerror(errno));
        return -1;
    }
    int copied = 0;
    // Entries are taken from last to first, and each one, matching or not, is freed in the same
    // pass. The return counts only the files actually copied.
    for (int i = n - 1; i >= 0; --i) {
        const char* name = list[i]->d_name;
        if (endsWithKcf(name) && copyOne(res + "/" + name, std::string(path) + "/" + name))
            ++copied;
        std::free(list[i]);
    }
    std::free(list);
    return copied;
}

std::string app_create_unique_config_path()
{
    static std::atomic<unsigned> counter{0};
    std::string dir = app_get_config_directory();
    if (dir.empty())
        return std::string();
    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        char hex[33];
        // The atomic counter gives each attempt, in any thread, a different number, so a clash
        // with an existing name leads to a new name on the next try.
        if (!md5Hex(uniqueText(++counter), hex)) {
            TE_Trace(TRACE_ERROR, "settings: MD5 not available; no new session file name\n");
            return std::string();
        }
        std::string path = dir + "/" + hex + ".kcf";
        // Creating the file claims the name. EEXIST moves on to another attempt, and any other
        // error ends the search.
        int fd = os_open_write(path.c_str(), OS_OPEN_NEW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            TE_Trace(TRACE_ERROR, "settings: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
            return std::string();
        }
    }
    TE_Trace(TRACE_ERROR, "settings: no unused session file name in %s\n", dir.c_str());
    return std::string();
}

std::string app_get_filename_from_path(const char* path)
{
    if (!path)
        return std::string();
    const char* slash = std::strrchr(path, '/');
    // Example: "/a/b.kcf" gives "b.kcf", and a path ending in "/" gives "".
    return slash ? slash + 1 : path;
}

std::string app_resource_path()
{
    return kestrel_resource_dir();
}

std::string app_get_config_directory()
{
    std::string home = homeDirectory();
    if (home.empty())
        return std::string();
    std::string dir = home + kConfigDirName;
    struct stat st;
    // A symbolic link the user made to a directory is followed (dotfile
    // repositories do that); anything else that is not a directory is refused.
    bool existed = ::stat(dir.c_str(), &st) == 0;
    if (existed && !S_ISDIR(st.st_mode)) {
        TE_Trace(TRACE_ERROR, "settings: %s is not a directory; nothing is stored there\n", dir.c_str());
        return std::string();
    }
    // A stat failure other than ENOENT, such as EACCES, refuses the path instead of trying to
    // create it.
    if (!existed && errno != ENOENT) {
        TE_Trace(TRACE_ERROR, "settings: %s: %s\n", dir.c_str(), std::strerror(errno));
        return std::string();
    }
    if (existed)
        return dir;
    // Session files hold host names and pass phrases: the directory is
    // private to the user.
    if (os_mkdir_private(dir.c_str()) != 0) {
        TE_Trace(TRACE_ERROR, "settings: cannot create %s: %s\n", dir.c_str(), std::strerror(errno));
        return std::string();
    }
    // Shipped files are copied only into a newly made directory. The copy's result is ignored, so
    // the directory is returned even if nothing was copied.
    app_copy_default_kcf(dir.c_str());
    return dir;
}

std::string app_get_keyboard_path()
{
    std::string res = app_resource_path();
    if (res.empty())
        return std::string();
    std::string path = res + "/vrn.kskeyboard";
    return os_is_file(path.c_str()) ? path : std::string();
}

std::string app_codepage_file_path()
{
    return kestrel_codepage_file();
}

KelDict* app_import_kcf_file(const char* filename, std::string* savedPath)
{
    if (savedPath)
        savedPath->clear();
    // The default session is loaded and freed only for its side effects: the configuration
    // directory is created and a default session stored when they can be.
    delete app_load_default_config();
    KelDict* dict = new (std::nothrow) KelDict(filename);
    if (!dict || !dict->isValid()) {
        TE_Trace(TRACE_ERROR, "settings: cannot import %s\n", filename ? filename : "(null)");
        delete dict;
        return nullptr;
    }
    // "filename" records the source path; the stored copy's path goes under "Filename" below.
    dict->setStringForKey("filename", filename);
    dict->setStringForKey("ConfigTitle", app_get_filename_from_path(filename).c_str());
    // Palette entries are numbered from 1: a colour of 0 names none.
    if (dict->intValueForKey("CursorColor") == 0)
        dict->setIntForKey("CursorColor", dict->intValueForKey("colorfg0"));
    if (dict->intValueForKey("colorfg4") == 0)
        dict->setIntForKey("colorfg4", 13);
    std::string path = app_create_unique_config_path();
    // Without a reserved name, the dictionary is returned unsaved and *savedPath stays empty.
    if (path.empty())
        return dict;
    dict->setStringForKey("Filename", path.c_str());
    // When saving fails, the empty reserved file is removed and *savedPath stays empty.
    if (!dict->saveDict(path.c_str())) {
        ::unlink(path.c_str());
        return dict;
    }
    if (savedPath)
        *savedPath = path;
    return dict;
}
