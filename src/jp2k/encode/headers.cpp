/*
 * Builds the marker segments of the main header and of each tile-part header, and counts their
 * bytes as it goes. Writing the main header also records the quantisation announced for each
 * component. Tile headers are compared with that record and repeat only what differs, so the main
 * header must come first. A tile header can be measured without a stream, which gives its size
 * before anything is written.
 */
#include "jp2k/encode/headers.h"

#include <algorithm>
#include <string_view>

#include "jp2k/markers.h"
#include "jp2k/util.h"

namespace {

// After a failure it writes no more.
struct segment_writer {
  jpc_stream* out;  // null to measure only
  jpc_component_count count;
  int64_t bytes = 0;  // -1 after a failure
};

// The size is added whether or not there is a stream, so measuring and writing give the same
// count. A failure sticks at -1 and turns later calls into no-ops, so callers need to look only at
// the final count.
void put(segment_writer& writer, jpc_marker code, jpc_marker_params params = {}) {
  if (writer.bytes < 0) return;
  const jpc_marker_segment segment{code, std::move(params)};
  writer.bytes += jpc_marker_segment_measure(writer.count, segment);
  if (writer.out && jpc_marker_segment_write(writer.out, writer.count, segment) < 0) {
    jp2k_report("cannot write %s marker\n", jpc_marker_kind_lookup(code).name);
    writer.bytes = -1;
  }
}

// The components are null when memory runs out.
jpc_siz_params make_siz(const jp2k_picture& picture) {
  const jp2k_size_params& size = picture.size;
  // The array is sized by csize but filled from the picture's components, so the two counts must
  // agree.
  jpc_siz_params siz{.components = heap_array_new<jpc_siz_component>(size.csize)};
  siz.image_x1 = size.xsize;
  siz.image_y1 = size.ysize;
  siz.image_x0 = size.xosize;
  siz.image_y0 = size.yosize;
  siz.tile_width = size.xtsize;
  siz.tile_height = size.ytsize;
  siz.tile_x0 = size.xtosize;
  siz.tile_y0 = size.ytosize;
  if (siz.components) std::ranges::copy(picture.components, siz.components.begin());
  return siz;
}

// The data is null when memory runs out. Irreversible files say that they take the standard's 9/7 constants,
// which tells them apart from this library's earlier ones; reversible files keep the comment that they always
// had.
jpc_com_params make_comment(bool integer_mode) {
  constexpr uint16_t LATIN_TEXT = 1;
  const std::string_view text =
      integer_mode ? "Creator: JP2K codec" : "Creator: JP2K codec (ISO/IEC 15444-1 9/7)";
  // The text is stored without a terminating zero, as the segment carries its own length.
  jpc_com_params comment{LATIN_TEXT, heap_array_new<uint8_t>(text.size())};
  if (comment.data) std::ranges::copy(text, comment.data.begin());
  return comment;
}

jpc_cod_params make_cod(const jpc_encoder_tile_config& tiles) {
  // The style byte joins the SOP and EPH flags of the tiles with the precinct flag of the default
  // coding. The layer count fits 16 bits because the configuration allows at most 16384. The
  // transform is only a yes or no here, since the wavelet tells the decoder whether it is
  // reversible.
  return {.style = static_cast<uint8_t>(tiles.coding_style | tiles.defaults.coding.style),
          .progression = tiles.progression,
          .layer_count = static_cast<uint16_t>(tiles.layer_count()),
          .mct = tiles.mct != JPC_MCT_NONE,
          .coding = tiles.defaults.coding};
}

// The steps of a tile in which every band is at least two samples each way, as most are.
bool plan_main_steps(jpc_header_state& state, const jpc_encoder_config& config) {
  const jpc_encoder_component_config& defaults = config.tiles.defaults;
  // The side is chosen so that the lowest band still has two samples each way: with 5 levels it is
  // 64, and 64 / 32 = 2.
  const int64_t side = int64_t{2} << defaults.coding.levels;
  state.quantisations = heap_array_new<jpc_quantisation>(config.picture.components.size());
  for (int32_t index = 0; index < state.quantisations.size(); ++index) {
    jpc_band_plan plan;
    const int32_t precision = config.picture.components[index].precision;
    const jpc_band_weighting weighting =
        config.tiles.integer_mode ? JPC_UNWEIGHTED : JPC_LONE_SAMPLES_BY_NORM;
    if (!jpc_enc_plan_bands(plan, defaults, config.tiles.norms, precision, {0, 0, side, side}, weighting))
      return false;
    // Only the quantisation is kept. The rest of the plan belongs to the imagined tile and is
    // dropped.
    state.quantisations[index] = plan.quantisation;
  }
  return static_cast<bool>(state.quantisations);
}

}  // namespace

int64_t jpc_enc_write_main_header(jpc_stream* out, jpc_header_state& state,
                                  const jpc_encoder_config& config) {
  jpc_siz_params siz = make_siz(config.picture);
  jpc_com_params comment = make_comment(config.tiles.integer_mode);
  // All memory is obtained before the first marker, so running out of it leaves the stream
  // untouched.
  if (!siz.components || !comment.data || !plan_main_steps(state, config)) return -1;

  segment_writer writer{out, {}};
  put(writer, JPC_MARKER_SOC);
  put(writer, JPC_MARKER_SIZ, std::move(siz));
  put(writer, JPC_MARKER_COM, std::move(comment));
  put(writer, JPC_MARKER_COD, make_cod(config.tiles));
  // The first component's steps serve as the default, and every other component gets a QCC of its
  // own, even if its steps are the same.
  put(writer, JPC_MARKER_QCD, state.quantisations[0]);
  for (int32_t index = 1; index < state.quantisations.size(); ++index) {
    put(writer, JPC_MARKER_QCC, jpc_qcc_params{static_cast<uint16_t>(index), state.quantisations[index]});
  }
  return writer.bytes;
}

int64_t jpc_enc_write_tile_header(jpc_stream* out, const jpc_header_state& state,
                                  const jpc_encoder_config& config, const jpc_encoding_tile& tile) {
  const auto component_count = static_cast<uint16_t>(tile.components.size());
  segment_writer writer{out, {component_count}};
  // The tile goes out as a single part. Its length is not known yet and is patched in once the
  // packets have been written.
  put(writer, JPC_MARKER_SOT,
      jpc_sot_params{.tile = static_cast<uint16_t>(tile.tile_number), .part_count = 1});
  // A COD in a tile header outranks the main header's, and a COC outranks the COD beside it, so
  // overridden components still keep their own coding.
  if (state.cod_in_tile) put(writer, JPC_MARKER_COD, make_cod(config.tiles));
  for (uint16_t index = 0; index < component_count; ++index) {
    const jpc_encoding_tile_component& component = tile.components[index];
    if (component.overridden) put(writer, JPC_MARKER_COC, jpc_coc_params{index, component.config.coding});
  }
  for (uint16_t index = 0; index < component_count; ++index) {
    const jpc_quantisation& quantisation = tile.components[index].plan.quantisation;
    // Small tiles or overrides can lead to other steps than the main header gave. Component 0 is
    // included, as a QCC here outranks the main QCD.
    if (quantisation != state.quantisations[index])
      put(writer, JPC_MARKER_QCC, jpc_qcc_params{index, quantisation});
  }
  // SOD ends the header, and the packets must follow it directly.
  put(writer, JPC_MARKER_SOD);
  return writer.bytes;
}
