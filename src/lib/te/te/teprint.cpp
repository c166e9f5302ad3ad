#include "teprint.h"
