// The imaging library: the image header, memory, and the pixel kernels that the codecs stand on.
//
// Operations take the destination first. None keeps state between calls, so all may run on any number of
// threads over distinct images.
#pragma once

#include "imaging/channels_to_mono.h"
#include "imaging/colour.h"
#include "imaging/convert.h"
#include "imaging/copy.h"
#include "imaging/dct.h"
#include "imaging/image.h"
#include "imaging/interleave.h"
#include "imaging/isa.h"
#include "imaging/lookup.h"
#include "imaging/memory.h"
#include "imaging/numeric.h"
#include "imaging/pixel32.h"
#include "imaging/quantise.h"
#include "imaging/reformat.h"
#include "imaging/resample.h"
#include "imaging/signal.h"
#include "imaging/vector.h"

constexpr const char* pxcr_get_version() { return "pixCraft:0220:20040506:win32"; }
