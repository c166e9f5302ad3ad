// Where the program finds its data: the resource directory (fonts, shipped
// session files, keyboard layouts, icons) and the code page data file.
//
// Three places can hold them, tried in this order:
//  1. a development tree named by RDROOT (an absolute path; a relative one
//     is ignored, it would mean reading from the working directory);
//  2. without RDROOT, the source tree a build tree was made from, when the
//     running executable lives in that build tree (so a program run
//     straight from its build directory shows what its sources ship);
//  3. the installed resource directory.
// Nothing is ever looked up in the working directory.
#pragma once

#include <string>
#include <vector>

// The facts the lookup depends on; kestrel_places() gives this process's.
struct KestrelPlaces {
    std::string rdroot;      // the value of RDROOT, "" when unset
    std::string executable;  // the running program's file (/proc/self/exe)
    std::string buildTree;   // the build tree the program was compiled in
    std::string sourceTree;  // the source tree of that build
    std::string installed;   // the installed resource directory
};
KestrelPlaces kestrel_places();

// The development tree whose data is used: RDROOT when it is an absolute
// path; else the source tree when the executable lies inside the build
// tree; else "" (an installed program).
std::string kestrel_dev_root(const KestrelPlaces& places);
std::string kestrel_dev_root();

// The resource directories looked at, in order: the development tree's
// "src/lib/pgl/vrn/resources" (when there is a development tree), then the
// installed directory.
std::vector<std::string> kestrel_resource_dirs_tried(const KestrelPlaces& places);

// The first of those that is a directory, or "" (no resources).
std::string kestrel_resource_dir(const KestrelPlaces& places);
std::string kestrel_resource_dir();

// The code page files looked at, in order: the development tree's
// "src/lib/tcs/codepage.dat", then "codepage.dat" of the resource
// directory found (when one is).
std::vector<std::string> kestrel_codepage_files_tried(const KestrelPlaces& places);

// The first of those that is a regular file, or "" (built-in tables only).
std::string kestrel_codepage_file(const KestrelPlaces& places);
std::string kestrel_codepage_file();

// The directory of the running executable ("" when it cannot be read).
std::string kestrel_executable_dir();
