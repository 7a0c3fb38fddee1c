/*
 * Settles which images a decode writes to, before any sample is stored. In COMPOSITE mode the
 * components become channels of image 0, so they must agree in size and depth; otherwise component
 * c has image c to itself. jp2k_decode_check_images makes the array and the images where the
 * caller gave none, and then checks that each component has room. jp2k_describe_image derives the
 * image that is needed from the handle alone, and jp2k_output_discard undoes the making of an
 * array.
 */
#include "jp2k/decode/images.h"

#include <algorithm>

#include "jp2k/util.h"

namespace {

// range_of in output.cpp shifts a 32-bit one by the precision less one, so a greater precision
// must be refused before any output.
constexpr int MAX_PRECISION = 32;

// In TILE mode every image has the size of a whole tile, edge tiles included.
jpc_rect image_area(const jp2k_decoder& handle, const jp2k_comp_params& component) {
  // The rectangle starts at the origin because each tile is written from the image's corner: tiles
  // 256 wide give an image 128 wide for a component with a step of 2.
  const jpc_rect whole_tile = {0, 0, jpc_grid_value(handle.size.xtsize), jpc_grid_value(handle.size.ytsize)};
  return jp2k_component_rect(component, jp2k_is_tiled(handle) ? whole_tile : jpc_image_rect(handle.size));
}

// Whether every component has the same trait(component) as the first.
bool components_agree_in(const jp2k_decoder& handle, auto trait) {
  const auto agrees = [&](const jp2k_comp_params& other) {
    return trait(other) == trait(handle.comp_params[0]);
  };
  if (std::ranges::all_of(handle.comp_params, agrees)) return true;
  jp2k_report("Unequal components, COMPONENT mode's required.\n");
  return false;
}

// Compares the resulting sizes and not the steps, unlike jp2k_components_are_alike. The depth
// includes the sign flag, so signed and unsigned components of equal precision do not fit
// together.
bool components_fit_one_image(const jp2k_decoder& handle) {
  if (handle.comp_params.size() > PXCR_MAX_CHANNELS) {
    jp2k_report("Too many components, COMPONENT mode's required.\n");
    return false;
  }
  return components_agree_in(handle, [&](const jp2k_comp_params& component) {
    const jpc_rect rect = jp2k_component_rect(component, jpc_image_rect(handle.size));
    return std::tuple(rect.width(), rect.height(), component.depth);
  });
}

bool jp2k_image_array_ensure(jp2k_output& output, int32_t count) {
  // An array from the caller is never enlarged, only checked for enough slots.
  if (!output.images.empty()) return std::ssize(output.images) >= count;
  // Zeroed memory makes each slot null, which is how jp2k_image_check_or_create knows that an
  // image is still to be made.
  auto* slots = static_cast<pxcr_image**>(pxcr_calloc(pxcr_checked_size(count, sizeof(void*))));
  if (!slots) return false;
  output.images = {slots, slots + count};
  output.own_array = true;
  return true;
}

// In TILE mode any image serves that has room for the tile at hand; otherwise it must be the very one
// described.
bool jp2k_image_check_or_create(const jp2k_decoder& handle, pxcr_image*& image, int32_t component) {
  // The size is not compared here; takes_component checks the room for the tile afterwards.
  if (image && jp2k_is_tiled(handle)) return true;
  pxcr_image wanted;
  if (!jp2k_describe_image(&wanted, handle, component)) return false;
  if (!image) image = pxcr_image_create_zeroed(wanted.type, wanted.channels, wanted.width, wanted.height);
  // An image just made goes through the same test, which also catches a failed creation.
  return image && image->type == wanted.type && image->channels == wanted.channels &&
         pxcr_image_same_size(image, &wanted);
}

// The rectangle is moved to the origin, as the image holds the tile or the picture from its corner
// on. An image without data passes if there is a lender, since the data is then lent only when
// samples are stored.
bool takes_component(const jp2k_decoder& handle, const jp2k_output& output, int32_t component, int32_t tile) {
  const pxcr_image* image = output.images[jp2k_is_composite(handle) ? 0 : component];
  const jp2k_comp_params& info = handle.comp_params[component];
  const jpc_rect rect = jp2k_component_rect(
      info, jp2k_is_tiled(handle) ? jpc_tile_rect(handle.size, tile) : jpc_image_rect(handle.size));
  return jp2k_precision(info) <= MAX_PRECISION && (image->data || output.lender) &&
         jp2k_image_has_room(image, jp2k_is_composite(handle) ? component : 0,
                             {0, 0, rect.width(), rect.height()});
}

}  // namespace

// COMPOSITE mode takes size and type from component 0 for all channels, which holds only if the
// components agree. Both sides are tested against INT32_MAX before they are narrowed.
bool jp2k_describe_image(pxcr_image* header, const jp2k_decoder& handle, int32_t component) {
  const jp2k_comp_params& info = handle.comp_params[jp2k_is_composite(handle) ? 0 : component];
  const jpc_rect area = image_area(handle, info);
  if (area.width() > INT32_MAX || area.height() > INT32_MAX) return false;
  const auto width = static_cast<int32_t>(area.width());
  const int32_t channels = jp2k_is_composite(handle) ? handle.comp_params.size() : 1;
  const pxcr_type type = jp2k_component_type(info);
  const int32_t stride = pxcr_packed_row_size(type, channels, width);
  return stride > 0 && pxcr_image_fill_header(header, type, channels, width,
                                              static_cast<int32_t>(area.height()), stride, nullptr);
}

// Images of 2 or 4 channels keep the format as stored.
void jp2k_image_set_format(pxcr_image* image) {
  image->format = PXCR_FORMAT_AS_STORED;
  if (image->channels == 1) image->format = PXCR_FORMAT_GREY;
  if (image->channels == 3) image->format = PXCR_FORMAT_RGB;
}

bool jp2k_components_are_alike(const jp2k_decoder& handle) {
  return !jp2k_is_composite(handle) || components_agree_in(handle, [](const jp2k_comp_params& component) {
    return std::tuple(component.xstep, component.ystep, component.depth);
  });
}

// The order matters: the slots must exist before the images, and the images before takes_component
// looks into them. After -1, images already made stay in the output for jp2k_output_discard.
int jp2k_decode_check_images(const jp2k_decoder& handle, jp2k_output& output, int32_t tile) {
  if (jp2k_is_composite(handle) && !components_fit_one_image(handle)) return -1;
  const int32_t count = jp2k_is_composite(handle) ? 1 : handle.comp_params.size();
  if (!jp2k_image_array_ensure(output, count)) return -1;
  for (int32_t i = 0; i < count; ++i) {
    if (!jp2k_image_check_or_create(handle, output.images[i], i)) return -1;
    jp2k_image_set_format(output.images[i]);
  }
  for (int32_t c = 0; c < handle.comp_params.size(); ++c) {
    if (!takes_component(handle, output, c, tile)) return -1;
  }
  return 0;
}

// The rectangle's far edges are exclusive, so one that ends exactly at the image's width or height
// still fits.
bool jp2k_image_has_room(const pxcr_image* image, int32_t channel, const jpc_rect& rect) {
  return pxcr_type_is_valid(image->type) && image->type != PXCR_TYPE_F32 && image->type != PXCR_TYPE_F64 &&
         channel < image->channels && rect.x1 <= image->width && rect.y1 <= image->height;
}

void jp2k_output_discard(jp2k_output& output) {
  // A caller's array is left alone, together with any images that were put into its empty slots.
  if (!output.own_array) return;
  for (pxcr_image* image : output.images) pxcr_image_delete(image);
  jp2k_free(output.images.data());
  // The reset drops the freed array, so a second call does nothing.
  output = {};
}
