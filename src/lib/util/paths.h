// Where the program finds its installed data.
#pragma once

#include <string>

// The resource directory: $RDROOT/src/lib/pgl/vrn/resources when RDROOT is
// an absolute path and that directory exists (a development tree), else the installed
// directory when it exists, else "" (no resources).
std::string kestrel_resource_dir();

// The directory of the running executable ("" when it cannot be read).
std::string kestrel_executable_dir();
