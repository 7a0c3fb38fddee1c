// Files and other programs. Whatever goes wrong here is a fault of the test set-up, and throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using byte_string = std::vector<uint8_t>;

byte_string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const byte_string& bytes);

struct command_result {
  int status;
  std::string output;  // standard output and standard error together
};

// A folder that goes with its scope, in which other codecs' programs are run.
class scratch_folder {
 public:
  scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  ~scratch_folder();

  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Runs a shell command with this folder as its working directory.
  command_result run(const std::string& command) const;

 private:
  std::filesystem::path path_;
};
