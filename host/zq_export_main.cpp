// zq-export: exports enhanced metafiles (or the built-in sample) to PDF
// through the filter, as the host word processor would.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/byte_writer.h"
#include "host/global_memory.h"
#include "host/metafile_handle.h"
#include "host/sample_document.h"
#include "host/settings_builder.h"
#include "host/utf16.h"
#include "zq_pdf.h"

namespace {

using zq::host::Bytes;
using zq::host::MetafileHandle;

constexpr const char* kUsage =
    "usage: zq-export [options] [METAFILE...]\n"
    "Exports enhanced metafiles (logical unit: the twip) to PDF; without a\n"
    "metafile, the built-in three-page sample. Several metafiles are delivered\n"
    "one after another through the page callback.\n"
    "\n"
    "  -o FILE              output file (default out.pdf)\n"
    "  --memory             export into a memory block, then write it to FILE\n"
    "  --page-size WxH      document page size in twips (default 11906x16837)\n"
    "  --background COLOUR  RRGGBB, none or window\n"
    "  --title TEXT         document title\n"
    "  --author TEXT        document author\n"
    "  --subject TEXT       document subject\n"
    "  --creator TEXT       creating application\n"
    "  --keywords TEXT      keywords\n"
    "  --created DATE       creation date, ISO 8601 (e.g. 2024-05-01T12:00:00Z)\n"
    "  --modified DATE      modification date, ISO 8601\n"
    "  -h, --help           this text\n";

// A usage or input error: reported in one line, exit code 2 for usage.
struct CliError : std::runtime_error {
  CliError(const std::string& what, int code) : std::runtime_error(what), exitCode(code) {}
  int exitCode;
};

struct Options {
  std::string output = "out.pdf";
  bool memory = false;
  bool help = false;
  std::optional<std::pair<int32_t, int32_t>> pageSize;
  std::optional<uint32_t> background;
  std::optional<std::u16string> title;
  zq::host::DocumentInformation info;
  bool hasInfo = false;
  std::vector<std::string> inputs;
};

std::u16string Wide(std::string_view option, std::string_view text) {
  auto wide = zq::host::Utf8ToUtf16(text);
  if (!wide) throw CliError(std::string(option) + ": the text is not valid UTF-8", 2);
  return *wide;
}

int32_t PositiveTwips(std::string_view text, std::string_view option) {
  int64_t value = 0;
  if (text.empty() || text.size() > 9) throw CliError(std::string(option) + ": bad size", 2);
  for (char c : text) {
    if (c < '0' || c > '9') throw CliError(std::string(option) + ": bad size", 2);
    value = value * 10 + (c - '0');
  }
  if (value == 0) throw CliError(std::string(option) + ": the size must be above 0", 2);
  return static_cast<int32_t>(value);
}

std::pair<int32_t, int32_t> ParsePageSize(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) throw CliError("--page-size: expected WxH in twips", 2);
  return {PositiveTwips(text.substr(0, x), "--page-size"),
          PositiveTwips(text.substr(x + 1), "--page-size")};
}

uint32_t ParseBackground(std::string_view text) {
  if (text == "none") return ZQ_BACKGROUND_NONE;
  if (text == "window") return ZQ_BACKGROUND_WINDOW;
  if (text.size() != 6) throw CliError("--background: expected RRGGBB, none or window", 2);
  uint32_t rgb = 0;
  for (char c : text) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      throw CliError("--background: expected RRGGBB, none or window", 2);
    }
    rgb = rgb << 4 | digit;
  }
  // A COLORREF keeps red in the low byte.
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string_view> inlineValue;
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string_view::npos) {
      inlineValue = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
    }
    auto value = [&]() -> std::string_view {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) throw CliError(std::string(arg) + ": a value is missing", 2);
      return argv[++i];
    };
    auto text = [&](std::u16string& field) {
      field = Wide(arg, value());
      o.hasInfo = true;
    };
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "-o") {
      o.output = std::string(value());
    } else if (arg == "--memory") {
      o.memory = true;
    } else if (arg == "--page-size") {
      o.pageSize = ParsePageSize(value());
    } else if (arg == "--background") {
      o.background = ParseBackground(value());
    } else if (arg == "--title") {
      o.title = Wide(arg, value());
    } else if (arg == "--author") {
      text(o.info.author);
    } else if (arg == "--subject") {
      text(o.info.subject);
    } else if (arg == "--creator") {
      text(o.info.creator);
    } else if (arg == "--keywords") {
      text(o.info.keywords);
    } else if (arg == "--created") {
      text(o.info.created);
    } else if (arg == "--modified") {
      text(o.info.modified);
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw CliError("unknown option " + std::string(arg) + " (see --help)", 2);
    } else {
      o.inputs.emplace_back(arg);
    }
  }
  if (o.output.empty()) throw CliError("-o: the output name is empty", 2);
  return o;
}

MetafileHandle MetafileFromBytes(const Bytes& bits, const std::string& name) {
  if (bits.size() > UINT32_MAX) throw CliError(name + ": too large", 1);
  MetafileHandle handle(SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data()));
  if (!handle) throw CliError(name + ": not an enhanced metafile", 1);
  return handle;
}

MetafileHandle LoadMetafile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CliError(path + ": " + std::strerror(errno), 1);
  const Bytes bits((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw CliError(path + ": read error", 1);
  return MetafileFromBytes(bits, path);
}

// The metafiles still to be delivered by the page callback. Each one it
// hands over belongs to the filter from then on.
struct PageSource {
  std::vector<MetafileHandle> metafiles;
  size_t next = 0;
};

extern "C" void* NextMetafile(uint32_t /*nextPage*/, void* userValue) {
  auto* source = static_cast<PageSource*>(userValue);
  if (source->next >= source->metafiles.size()) return nullptr;
  return source->metafiles[source->next++].release();
}

zq::host::SettingsBuilder MakeSettings(const Options& o) {
  zq::host::SettingsBuilder settings;
  if (o.pageSize) settings.SetPageSize(o.pageSize->first, o.pageSize->second);
  if (o.background) settings.SetBackground(*o.background);
  if (o.title) settings.SetTitle(*o.title);
  if (o.hasInfo) settings.SetInformation(o.info);
  return settings;
}

const char* StatusName(uint16_t status) {
  switch (status) {
    case ZQ_ERR_NO_PAGES: return "no pages";
    case ZQ_ERR_ATTACHMENTS: return "bad attachments or font data";
    case ZQ_ERR_NO_MEMORY: return "out of memory";
    case ZQ_ERR_READ: return "read error";
    case ZQ_ERR_WRITE: return "write error";
    case ZQ_ERR_INTERNAL: return "internal or format error";
    case ZQ_ERR_EMBEDDING: return "a font cannot be embedded";
    case ZQ_ERR_SIGNING: return "signing failed";
    case ZQ_ERR_TIMESTAMP: return "no time stamp";
    default: return "error";
  }
}

// Closes the output on every path; Close() reports a failing close.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path)
      : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    if (fd_ < 0) throw CliError(path + ": " + std::strerror(errno), 1);
  }
  ~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int fd() const { return fd_; }

  void WriteAll(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw CliError(path_ + ": " + std::strerror(errno), 1);
      done += static_cast<size_t>(n);
    }
  }

  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw CliError(path_ + ": " + std::strerror(errno), 1);
  }

 private:
  std::string path_;
  int fd_;
};

int Run(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  // One metafile is passed as the handle and stays ours; several go through
  // the callback, which hands each one over to the filter.
  MetafileHandle single;
  PageSource source;
  if (o.inputs.empty()) {
    single = MetafileFromBytes(zq::host::BuildSampleDocument(), "the built-in sample");
  } else if (o.inputs.size() == 1) {
    single = LoadMetafile(o.inputs.front());
  } else {
    for (const auto& path : o.inputs) source.metafiles.push_back(LoadMetafile(path));
  }

  zq::host::SettingsBuilder settings = MakeSettings(o);
  if (!single) settings.SetMetafileCallback(&NextMetafile, &source);

  OutputFile out(o.output);
  uint32_t byteCount = 0;
  uint16_t status = 0;
  if (o.memory) {
    void* block = nullptr;
    status = ZQ_Export(single.get(), ZQ_OUTPUT_TO_MEMORY, &block, settings.data(), &byteCount);
    const auto pdf = zq::host::GlobalMemory::Adopt(block);
    if (status == ZQ_OK) {
      if (!pdf) throw CliError("the filter handed over no memory block", 1);
      out.WriteAll(pdf.Read(byteCount));
    }
  } else {
    void* handle = reinterpret_cast<void*>(static_cast<intptr_t>(out.fd()));
    status = ZQ_Export(single.get(), handle, nullptr, settings.data(), &byteCount);
  }
  out.Close();

  if (status != ZQ_OK) {
    std::fprintf(stderr, "zq-export: export failed with status %u (%s)\n", static_cast<unsigned>(status),
                 StatusName(status));
    return 1;
  }
  std::printf("%s: %u bytes\n", o.output.c_str(), static_cast<unsigned>(byteCount));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const CliError& e) {
    std::fprintf(stderr, "zq-export: %s\n", e.what());
    return e.exitCode;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zq-export: %s\n", e.what());
    return 1;
  }
}
