// The per-user set of session files and the application's paths.
//
// Session files live in the configuration directory "$HOME/.Kestrel-VRN",
// created private (0700) on first use and filled with the session files
// shipped in the resource directory. Every file written there is 0600:
// session files hold host names, user names and pass phrases.
//
// Paths are returned as strings; an empty string means "none".
#pragma once

#include "keldict.h"

#include <string>

// The dictionary the system creates for a user without session files:
// node, commtype, sshport, port, user ($USER), teltermtype, hka, useAuth,
// usePub, bsdel, TE3270EnExAtt, default, lines, col, emulate, colorfg0,
// colorbg0, colorfg4, MBMode, CursorColor, cptrxin, cptrxout, ConfigTitle,
// sshConfigDir ($HOME/.ssh), in that order. The caller owns the result.
KelDict* app_create_default_dictionary();

// The user's default session: the first "*.kcf" in the configuration
// directory (by name) whose `default` is non-zero, as read. When none
// qualifies, the default dictionary is saved as "default.kcf" there and
// returned with `Filename` set to that path. Without a configuration
// directory the default dictionary is returned unsaved. Never null unless
// memory is short; the caller owns the result.
KelDict* app_load_default_config();

// Copies every shipped "*.kcf" of the resource directory into `path`, never
// replacing a file the user already has. Symbolic links and anything but
// regular files are skipped. Returns the number of files copied, or -1 when
// the resource directory cannot be listed.
int app_copy_default_kcf(const char* path);

// A new, empty, private file in the configuration directory under a name no
// other file has (the MD5 of the time, a counter and the process id, plus
// ".kcf"), or "" on failure. The file exists when this returns, so two
// callers never get the same name.
std::string app_create_unique_config_path();

// The part of `path` after its last "/" (all of it when there is none).
std::string app_get_filename_from_path(const char* path);

// The resource directory (paths.h): "$RDROOT/src/lib/pgl/vrn/resources"
// when RDROOT is an absolute path and that exists (without RDROOT, a program
// run from its build tree uses its source tree's), else the installed
// resource directory when it exists, else "".
std::string app_resource_path();

// "$HOME/.Kestrel-VRN" (home from the password database when HOME is unset,
// empty or relative), created 0700 and filled with the shipped session files
// when missing. "" when there is no home directory, the path exists but is
// not a directory or is a symbolic link, or it cannot be created.
std::string app_get_config_directory();

// The resource directory's "vrn.kskeyboard" when that file exists, else "".
std::string app_get_keyboard_path();

// "$RDROOT/src/lib/tcs/codepage.dat" when RDROOT is an absolute path and the
// file exists (without RDROOT, a program run from its build tree uses its
// source tree's), else the resource directory's "codepage.dat" when it
// exists, else "". Never a file of the working directory.
std::string app_codepage_file_path();

// The storage half of "Import Settings": makes sure the configuration
// directory and the default session exist, reads `filename`, sets
// `filename` to that path and `ConfigTitle` to its last component, mends
// a `CursorColor` of 0 (takes `colorfg0`) and a `colorfg4` of 0 (takes 13),
// then stores it under a new unique name with `Filename` set to that name.
// Returns the new dictionary (caller owns it), or null when `filename` could
// not be read. *savedPath receives the stored copy's path, or "" when it
// could not be stored. The application then applies the settings to the
// session, makes this dictionary the session's and opens the settings
// editor on it.
KelDict* app_import_kcf_file(const char* filename, std::string* savedPath);
