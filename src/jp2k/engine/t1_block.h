// The coding state of one code block, shared by the tier-1 encoder and decoder.
#pragma once

struct jpc_t1_block {};
