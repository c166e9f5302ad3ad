/*
 * Opens and writes files and creates private directories through POSIX calls, retrying interrupted
 * calls and returning -1 with errno set on failure. os_open_write never follows a symbolic link at
 * the last path component. os_mkdir_private accepts an existing directory even when it is reached
 * through a link.
 */
#include "osfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int os_open_write(const char* path, OsOpenHow how, unsigned mode)
{
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    switch (how) {
    case OS_OPEN_TRUNCATE: flags |= O_TRUNC; break;
    case OS_OPEN_APPEND: flags |= O_APPEND; break;
    case OS_OPEN_NEW: flags |= O_EXCL; break;
    }
    int fd;
    do {
        fd = ::open(path, flags, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A short write moves the pointer past the bytes taken and loops for the rest, so 0 is returned
// only when all len bytes are written.
int os_write_all(int fd, const void* buf, long len)
{
    const char* p = static_cast<const char*>(buf);
    while (len > 0) {
        ssize_t n = ::write(fd, p, static_cast<size_t>(len));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        p += n;
        len -= n;
    }
    return 0;
}

int os_mkdir_private(const char* path)
{
    if (::mkdir(path, 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return -1;
    // An existing directory is used as it is, also through a symbolic link
    // the user made (dotfile repositories do that).
    struct stat st;
    // stat follows links, unlike the open above, so a link to a directory is accepted. A link to a
    // file gives ENOTDIR, and a dangling link fails here.
    if (::stat(path, &st) != 0)
        return -1;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    return 0;
}

bool os_is_file(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool os_is_dir(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
