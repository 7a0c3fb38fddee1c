/*
 * Runs the external jpeg program in a fresh scratch folder for each call: the input is written
 * there as "in", and the result is read back from "out". Encoding goes from PNM to JPEG, decoding
 * from JPEG to PNM.
 */
#include "support/peer_jpeg_program.h"

#include <stdexcept>

#include "support/pictures.h"

namespace {

// Its status does not always show a failure, but its messages do.
void run_from_in_to_out(const scratch_folder& folder, const std::string& options) {
  const command_result result = folder.run("jpeg " + options + " in out");
  const auto says = [&](const char* word) { return result.output.find(word) != std::string::npos; };
  // "arning" matches both "Warning" and "warning", so a warning throws even when the status is 0.
  if (result.status != 0 || says("failed") || says("arning"))
    throw std::runtime_error("jpeg " + options + ": " + result.output);
}

}  // namespace

byte_string jpeg_program_encode(const pxcr_image* image, int depth, const std::string& options) {
  const scratch_folder folder;
  write_pnm(folder / "in", image, depth);
  run_from_in_to_out(folder, options);
  return read_file(folder / "out");
}

pxcr_image_ptr jpeg_program_decode(const byte_string& file, const std::string& options) {
  const scratch_folder folder;
  write_file(folder / "in", file);
  run_from_in_to_out(folder, options);
  return read_pnm(folder / "out");
}
