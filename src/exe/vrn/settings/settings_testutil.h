// Helpers shared by the settings tests: private temporary directories,
// whole-file reads and writes, and environment variables restored on exit.
#pragma once

#include "dict.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Creates a private directory under /tmp with mkdtemp and, on destruction, removes it with all its
// contents.
class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/kestrel-settings-XXXXXX";
        const char* p = ::mkdtemp(tmpl);
        path_ = p ? p : "";
    }
    ~TempDir()
    {
        std::error_code ec;
        // Owner permissions are added back first so that remove_all can enter and delete from
        // directories a test made read-only. The error_code overloads keep the destructor from
        // throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path)
{
    // Binary mode returns the bytes without newline translation.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

inline unsigned fileMode(const std::string& path)
{
    // lstat examines the path itself, not a symlink's target. 07777 keeps the permission, setuid,
    // setgid and sticky bits, and 0xFFFFFFFF marks a failed lstat, a value those bits cannot form.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFFFFFu;
}

inline std::string dictText(const DICT* dict)
{
    return std::string(dict->rb->buf, dict->rb->size);
}

// A dictionary holding exactly `text` (NUL-free).
inline DICT* dictFromText(const std::string& text, int maxsize = 0)
{
    DICT* dict = DictCreate(maxsize);
    if (dict) {
        RAMfputs(text.c_str(), dict->rb);
        // Rewound so that reading starts at the beginning of the text.
        RAMrewind(dict->rb);
    }
    return dict;
}

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name passed in must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};
