#include "jp2k/decode/blocks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "jp2k/util.h"

namespace {

constexpr int MAX_BIT_PLANES = 31;

// What the blocks of one band have in common.
struct band_job {
  jpc_block_decoder& decoder;
  const jpc_decoding_tile& tile;
  const jpc_decoding_tile_component& component;
  const jpc_decoding_band& band;
  int style;
  jpc_sample_matrix samples;
  double step;
};

// Visits a block's pieces, as far as they hold passes that tier-1 can use.
void for_each_piece(const jpc_decoding_tile& tile, const jpc_decoding_code_block& block, auto visit) {
  for (int32_t i = block.first_piece; i != JPC_NO_PIECE && tile.pieces[i].first_pass < JPC_MAX_SEGMENT_PASSES;
       i = tile.pieces[i].next)
    visit(tile.pieces[i]);
}

// The bytes of all the block's pieces in one run; null without memory.
const uint8_t* join_pieces(const band_job& job, const jpc_decoding_code_block& block) {
  if (block.first_piece == block.last_piece) return job.tile.pieces[block.first_piece].bytes;

  int64_t length = 0;
  for_each_piece(job.tile, block, [&](const jpc_code_block_piece& piece) { length += piece.length; });
  heap_array<uint8_t>& joined = job.decoder.joined;
  if (!joined || joined.size() < length) joined = heap_array_new<uint8_t>(length);
  if (!joined) return nullptr;
  uint8_t* end = joined.data();
  for_each_piece(job.tile, block,
                 [&](const auto& piece) { end = std::copy_n(piece.bytes, piece.length, end); });
  return joined.data();
}

// Groups the pieces into the codeword segments that the style prescribes.
std::span<const jpc_t1_segment> cut_segments(const band_job& job, const jpc_decoding_code_block& block,
                                             const uint8_t* bytes) {
  std::span<jpc_t1_segment> segments = job.decoder.segments;
  size_t count = 0;
  int32_t passes_left = 0;  // in the last segment
  for_each_piece(job.tile, block, [&](const jpc_code_block_piece& piece) {
    if (passes_left <= 0) {
      segments[count++] = {{bytes, bytes}};
      passes_left = jpc_dec_segment_passes(piece.first_pass, INT32_MAX, job.style);
    }
    bytes += piece.length;
    passes_left -= piece.pass_count;
    jpc_t1_segment& segment = segments[count - 1];
    segment = {{segment.bytes.data(), bytes}, segment.pass_count + piece.pass_count};
  });
  return segments.first(count);
}

int decode_block(const band_job& job, const jpc_decoding_code_block& block, const jpc_rect& rect) {
  const int roi_shift = job.component.roi_shift;
  const int bit_planes = roi_shift + job.band.magnitude_bits - block.zero_planes;
  if (bit_planes < 0) jp2k_report("warning: corrupt code stream\n");
  // Planes that do not fit a sample are dropped from the bottom, where only the background of an ROI loses
  // them.
  const int dropped_planes = std::max(bit_planes - MAX_BIT_PLANES, 0);
  if (dropped_planes > roi_shift) return -1;
  // A 9/7 coefficient of other encoders and of this one's newer files stands in the middle of its interval
  // down to bit-plane 0 too (the standard's r = 1/2), wherever a cell has room for the bit below.
  const jpc_wavelet_tree& wavelet = job.component.wavelet;
  const bool real = wavelet.transform == JPC_WAVELET_97;
  const int fraction_bits =
      real && wavelet.constants == JPC_97_STANDARD && bit_planes > 0 && bit_planes < MAX_BIT_PLANES;

  const uint8_t* bytes = join_pieces(job, block);
  if (!bytes) return -1;
  const jpc_t1_block_data data = {cut_segments(job, block, bytes), bit_planes - dropped_planes,
                                  job.band.place.orientation, job.style, fraction_bits};
  const jpc_sample_matrix samples = jpc_matrix_view(job.samples, rect.x0, rect.y0, rect.x1, rect.y1);
  if (jpc_t1_dec_code_block(&job.decoder.t1, samples, data) < 0) return -1;

  jpc_dec_roi_descale(samples, roi_shift - dropped_planes, dropped_planes, job.band.magnitude_bits,
                      fraction_bits);
  if (real) jpc_dec_dequantize(samples, std::ldexp(job.step, -fraction_bits));
  return 0;
}

// A block without passes stays as the cleared matrix has it, which reads 0 as an integer and as a float.
int decode_precinct(const band_job& job, const jpc_decoding_precinct& precinct) {
  for (int32_t i = 0; i < precinct.blocks.size(); ++i) {
    if (precinct.blocks[i].passes_attached == 0) continue;
    if (decode_block(job, precinct.blocks[i], jpc_code_block_rect(precinct.layout, i)) < 0) return -1;
  }
  return 0;
}

PXCR_INLINE void dequantize_rows(const jpc_sample_matrix& samples, double step) {
  const int32_t columns = samples.cols;
  for (int32_t y = 0; y < samples.rows; ++y) {
    int32_t* row = jpc_matrix_row(samples, y);
    for (int32_t x = 0; x < columns; ++x) row[x] = std::bit_cast<int32_t>(static_cast<float>(row[x] * step));
  }
}

}  // namespace

void jpc_dec_roi_descale(const jpc_sample_matrix& samples, int shift, int extra_shift, int magnitude_bits,
                         int fraction_bits) {
  if (shift == 0 && extra_shift == 0) return;
  // Magnitudes have at most 31 bits, so longer shifts all act alike.
  shift = std::min(shift, MAX_BIT_PLANES);
  extra_shift = std::min(extra_shift, MAX_BIT_PLANES);
  const int64_t largest = (int64_t{1} << std::clamp(magnitude_bits + fraction_bits, 0, MAX_BIT_PLANES)) - 1;

  bool corrupt = false;
  for (int32_t y = 0; y < samples.rows; ++y) {
    for (int32_t& sample : std::span(jpc_matrix_row(samples, y), samples.cols)) {
      const int64_t scaled = std::abs(int64_t{sample});
      int64_t magnitude = scaled >> std::min(shift + fraction_bits, MAX_BIT_PLANES) ? scaled >> shift : 0;
      if (magnitude == 0) {
        corrupt |= scaled << extra_shift > largest;
        magnitude = scaled << extra_shift & largest;
      }
      sample = static_cast<int32_t>(sample < 0 ? -magnitude : magnitude);
    }
  }
  if (corrupt) jp2k_report("warning: possibly corrupt code stream\n");
}

void jpc_dec_dequantize(const jpc_sample_matrix& samples, double step) {
  PXCR_VECTORISED(dequantize_rows(samples, step));
}

int jpc_dec_decodecblks(jpc_block_decoder& decoder, const jpc_decoding_tile& tile,
                        const jpc_decoding_tile_component& component, const jpc_sample_matrix& samples,
                        int fraction_bits) {
  for (int32_t r = 0; r < component.resolution_count; ++r) {
    const jpc_decoding_resolution& resolution = tile.resolutions[component.first_resolution + r];
    for (int32_t b = 0; b < resolution.bands.size(); ++b) {
      const jpc_decoding_band& band = resolution.bands[b];
      const band_job job = {decoder,
                            tile,
                            component,
                            band,
                            resolution.code_block_style,
                            jpc_subband_view(samples, band.place),
                            std::ldexp(band.step, fraction_bits)};
      const auto decode_part = [&](const heap_array<jpc_decoding_precinct>& parts) {
        return decode_precinct(job, parts[b]);
      };
      if (jpc_dec_visit_precincts(resolution.precincts, decode_part) < 0) return -1;
    }
  }
  return 0;
}
