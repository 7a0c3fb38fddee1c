// Runs of input whose length the input itself declares. Memory is taken as the bytes arrive, so a length that
// lies costs nothing.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jp2k/stream.h"

// The next `count` bytes, or all that are left. Null without memory.
heap_array<uint8_t> jpc_dec_read_bytes(jpc_stream* stream, int64_t count);

// The packet data up to the EOC marker, which is left as the next thing in the stream; all that is left when
// there is none. Null without memory.
heap_array<uint8_t> jpc_dec_scan_to_eoc(jpc_stream* stream, bool* found);

// The same, holding no more than a piece of the data at a time: the bytes passed over, or -1 without memory.
int64_t jpc_dec_pass_to_eoc(jpc_stream* stream, bool* found);

// False when the medium cannot go there. A skip forward moves the medium only forward.
bool jpc_dec_skip_bytes(jpc_stream* stream, int64_t count);
