// Helpers of the macro tests and the fuzzer: private temporary directories
// and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class MacroTempDir {
public:
    MacroTempDir()
    {
        char tmpl[] = "/tmp/kestrel-macro-XXXXXX";
        const char* p = ::mkdtemp(tmpl);
        path_ = p ? p : "";
    }
    ~MacroTempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    MacroTempDir(const MacroTempDir&) = delete;
    MacroTempDir& operator=(const MacroTempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string macroReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool macroWriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

inline unsigned macroFileMode(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFFFFFu;
}
