// The metafiles of one export, in page order: files as given, directories
// as their *.emf files in name order. Each is read when the filter asks for
// it, checked, and handed over: a page metafile as it is, a metafile
// without host comments wrapped as a picture page. An input that gives no
// page fails the export with its name.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/cli/status_text.h"
#include "host/metafile_handle.h"

namespace zq::cli {

class PageInputs {
 public:
  // Throws CliError (exit 1) for an input that does not exist or a
  // directory without metafiles.
  explicit PageInputs(const std::vector<std::string>& arguments);

  const std::vector<std::string>& paths() const { return paths_; }
  bool fromDirectory() const { return fromDirectory_; }

  // Reads, checks and converts one input; throws CliError naming it.
  zq::host::MetafileHandle Load(size_t index);

  // The page callback: the next input, or null when all were given or one
  // failed (its error is kept for after the export).
  static void* Next(uint32_t nextPage, void* self);
  size_t delivered() const { return next_; }
  const std::string& error() const { return error_; }
  void ShowProgress(bool on) { progress_ = on; }
  // Makes the callback start again from the first input.
  void Rewind();

  // Inputs that were wrapped as pictures, and the signature fields that
  // the page metafiles announce.
  const std::vector<std::string>& pictures() const { return pictures_; }
  const std::set<std::u16string>& signatureFields() const { return signatureFields_; }

  // The input the filter was playing: the one metafile, or the one the
  // callback gave last while the filter had not asked past the end.
  FailedInput Playing(bool single) const;
  // What the inputs lose to the filter's limits, one line each.
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  std::vector<std::string> paths_;
  bool fromDirectory_ = false;
  size_t next_ = 0;
  bool ended_ = false;  // the callback was asked past the last input
  std::string error_;
  std::vector<std::string> notes_;
  bool progress_ = false;
  std::vector<std::string> pictures_;
  std::set<std::u16string> signatureFields_;
};

}  // namespace zq::cli
