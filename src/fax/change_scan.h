#pragma once

#include <cstdint>

// Fills a fax_change_list from a packed row. Bits past the width are ignored.
void fax_find_changes(int32_t* list, const uint8_t* row, int32_t width);
