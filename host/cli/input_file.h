// The bytes of one input file, read-only: a regular file is mapped, so that
// what the command reads is not held twice; a pipe or a device is read into
// memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zq::cli {

class InputFile {
 public:
  // Throws CliError (exit 1) naming the file as `shown` (the path, or the
  // option and the path), with the system's reason.
  explicit InputFile(const std::string& path) : InputFile(path, path) {}
  InputFile(const std::string& path, const std::string& shown);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::span<const uint8_t> bytes() const;

 private:
  void* mapping_ = nullptr;
  size_t mappedSize_ = 0;
  std::vector<uint8_t> read_;  // what is not mapped
};

}  // namespace zq::cli
