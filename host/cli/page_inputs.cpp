#include "host/cli/page_inputs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>

#include "host/byte_writer.h"
#include "host/cli/input_file.h"
#include "host/cli/options.h"
#include "host/file_reason.h"
#include "host/metafile_scan.h"
#include "host/picture_page.h"
#include "host/record_limits.h"
#include "host/utf16.h"
#include "platform/kernel.h"
#include "platform/metafile.h"

namespace zq::cli {
namespace {

namespace fs = std::filesystem;

CliError Failure(const std::string& path, const std::string& what) { return CliError(path + ": " + what, kExitFailed); }

// The *.emf files of a directory, in name order.
std::vector<std::string> DirectoryMetafiles(const std::string& directory) {
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".emf" && entry.is_regular_file(error)) paths.push_back(entry.path().string());
  }
  if (error) throw Failure(directory, zq::host::FileReason(error.value()));
  if (paths.empty()) throw Failure(directory, "no .emf files in this directory");
  std::sort(paths.begin(), paths.end());
  return paths;
}

// One line for the records that a limit of the filter leaves out.
std::string LimitNote(const std::string& path, const std::vector<zq::host::RecordOverLimit>& over, bool pixels) {
  size_t count = 0;
  const zq::host::RecordOverLimit* first = nullptr;
  for (const auto& record : over) {
    if (record.pixels != pixels) continue;
    if (count++ == 0) first = &record;
  }
  if (first == nullptr) return {};
  const std::string amount = std::to_string(first->amount);
  std::string text = path + ": ";
  text += count == 1 ? "a record is" : std::to_string(count) + " records are";
  text += pixels ? " left out: a bitmap may have at most " + std::to_string(zq::host::kMaxBitmapPixels) + " pixels"
                 : " left out: a shape in a picture may have at most " + std::to_string(zq::host::kMaxPicturePoints) +
                       " points";
  const std::string record = std::string(zq::host::RecordTypeName(first->type)) + " at byte " +
                             std::to_string(first->offset);
  return text + (count == 1 ? ", and " + record + " has " : ", and the first, " + record + ", has ") + amount;
}

// The file read by the platform into a handle of its own; none when the
// platform refuses it (its last error says why).
zq::host::MetafileHandle ReadIntoHandle(const std::string& path) {
  const std::optional<std::u16string> wide = zq::host::Utf8ToUtf16(path);
  if (!wide) {
    SetLastError(ERROR_INVALID_DATA);  // a name the platform cannot take: mapped instead
    return {};
  }
  return zq::host::MetafileHandle(GetEnhMetaFileW(reinterpret_cast<const WCHAR*>(wide->c_str())));
}

}  // namespace

PageInputs::PageInputs(const std::vector<std::string>& arguments) {
  for (const std::string& input : arguments) {
    std::error_code error;
    const fs::file_status status = fs::status(input, error);
    if (!fs::exists(status)) throw Failure(input, zq::host::FileReason(error ? error.value() : ENOENT));
    if (fs::is_directory(status)) {
      const std::vector<std::string> found = DirectoryMetafiles(input);
      paths_.insert(paths_.end(), found.begin(), found.end());
      fromDirectory_ = true;
    } else {
      paths_.push_back(input);
    }
  }
}

zq::host::MetafileHandle PageInputs::Load(size_t index) {
  const std::string& path = paths_.at(index);
  // Read straight into the handle, which holds the one copy of the file;
  // a file the platform refuses is mapped, so that the scan says why.
  zq::host::MetafileHandle handle = ReadIntoHandle(path);
  std::optional<InputFile> file;
  std::span<const uint8_t> bits;
  if (handle) {
    UINT size = 0;
    const BYTE* view = ZqEnhMetaFileView(handle.get(), &size);
    if (view == nullptr) throw Failure(path, "not an enhanced metafile");
    bits = {view, size};
  } else {
    if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) throw Failure(path, OutOfMemoryText());
    bits = file.emplace(path).bytes();
  }
  zq::host::MetafileScan scan;
  zq::host::Bytes wrapped;
  try {
    scan = zq::host::ScanMetafile(bits);
    const std::vector<zq::host::RecordOverLimit> over = zq::host::FindRecordsOverLimits(bits, scan);
    for (bool pixels : {false, true})
      if (std::string note = LimitNote(path, over, pixels); !note.empty()) notes_.push_back(std::move(note));
    if (!scan.hostComments) {
      wrapped = zq::host::WrapAsPicturePage(bits, scan);
      pictures_.push_back(path);
      bits = wrapped;
      handle = zq::host::MetafileHandle();  // the file's own records are in the page now
      file.reset();
    }
  } catch (const std::runtime_error& e) {
    throw Failure(path, e.what());
  }
  if (scan.hostComments && scan.pageStarts == 0)
    throw Failure(path, "its host comments mark no page start, so it would give no page");
  for (const std::u16string& name : scan.signatureFields) signatureFields_.insert(name);
  if (handle) return handle;
  if (bits.size() > UINT32_MAX) throw Failure(path, "too large for a metafile (4 GiB at most)");
  handle = zq::host::MetafileHandle(SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data()));
  if (!handle)
    throw Failure(path, GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? OutOfMemoryText() : "not an enhanced metafile");
  return handle;
}

FailedInput PageInputs::Playing(bool single) const {
  if (paths_.empty()) return {};
  const size_t index = single ? 0 : next_ - 1;
  if (!single && (next_ == 0 || ended_)) return {};
  const std::string& path = paths_[index];
  return {path, std::find(pictures_.begin(), pictures_.end(), path) != pictures_.end()};
}

void* PageInputs::Next(uint32_t nextPage, void* self) {
  auto* inputs = static_cast<PageInputs*>(self);
  if (!inputs->error_.empty()) return nullptr;
  if (inputs->next_ >= inputs->paths_.size()) {
    inputs->ended_ = true;
    return nullptr;
  }
  if (inputs->progress_) {
    std::fprintf(stderr, "\rzq-export: page %u, metafile %zu of %zu", static_cast<unsigned>(nextPage),
                 inputs->next_ + 1, inputs->paths_.size());
    std::fflush(stderr);
  }
  try {
    return inputs->Load(inputs->next_++).release();
  } catch (const std::bad_alloc&) {
    inputs->error_ = inputs->paths_[inputs->next_ - 1] + ": " + OutOfMemoryText();
  } catch (const std::exception& e) {
    inputs->error_ = e.what();
  }
  return nullptr;
}

void PageInputs::Rewind() {
  next_ = 0;
  ended_ = false;
  error_.clear();
  notes_.clear();
  pictures_.clear();
  signatureFields_.clear();
}

}  // namespace zq::cli
