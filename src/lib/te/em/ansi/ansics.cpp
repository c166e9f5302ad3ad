#include "ansi.h"
