// Files that may hold a user's secrets (session files, traces, captures).
#pragma once

enum OsOpenHow {
    OS_OPEN_TRUNCATE,  // create or truncate
    OS_OPEN_APPEND,    // create or append
    OS_OPEN_NEW,       // create; fail with EEXIST when the file exists
};

// Opens `path` for writing. A new file gets mode `mode` (0600 for anything
// private); the last path component is never followed when it is a
// symbolic link (ELOOP). Returns a descriptor (close-on-exec) or -1 with
// errno set.
int os_open_write(const char* path, OsOpenHow how, unsigned mode = 0600);

// Writes all `len` bytes, retrying short writes and EINTR. 0 or -1.
int os_write_all(int fd, const void* buf, long len);

// Creates directory `path` with mode 0700 when it does not exist. 0 when it
// exists as a directory afterwards (an existing one may be reached through a
// symbolic link), -1 otherwise (errno set).
int os_mkdir_private(const char* path);

bool os_is_file(const char* path);
bool os_is_dir(const char* path);
