/*
 * Reads and writes whole files, and runs shell commands in a temporary folder that lives as long
 * as its scratch_folder object.
 */
#include "support/files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

byte_string read_file(const std::filesystem::path& path) {
  byte_string bytes(std::filesystem::file_size(path));
  std::ifstream file(path, std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return bytes;
}

void write_file(const std::filesystem::path& path, const byte_string& bytes) {
  std::ofstream file(path, std::ios::binary);
  // The flush brings a failed write to light here, as the stream's destructor could not report it.
  if (!file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size()).flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

scratch_folder::scratch_folder() {
  std::string name = std::filesystem::temp_directory_path() / "tkit_vazu.XXXXXX";
  // mkdtemp puts the final name in place of the X's, in the string itself.
  if (!mkdtemp(name.data())) throw std::runtime_error("cannot make " + name);
  path_ = name;
}

scratch_folder::~scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

command_result scratch_folder::run(const std::string& command) const {
  FILE* pipe = popen(("cd '" + path_.string() + "' && (" + command + ") 2>&1 </dev/null").c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
  // This is a wait status, so an exit code of 1 usually arrives as 256; compare it with 0 only.
  return {pclose(pipe), output};
}
