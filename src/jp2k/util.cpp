/*
 * Ignores its arguments and returns 0, so nothing is formatted.
 */
#include "jp2k/util.h"

int jp2k_report(const char* /*format*/, ...) { return 0; }
