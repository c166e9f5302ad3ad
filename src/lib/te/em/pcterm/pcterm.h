// PC terminal: a Wyse-style terminal ("pcterm", announcing "wyse60") with
// the current-attribute model, protect mode, block transmission, monitor
// mode and a print controller. Its parser is table-driven: one table per
// parser state lists the bytes that state knows.
#pragma once

#include "te/te.h"

extern const TEPROC pcproc;
