// zq-export: exports enhanced metafiles (or the built-in sample) to PDF
// through the filter, as the host word processor would.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/attachment_file.h"
#include "host/byte_writer.h"
#include "host/global_memory.h"
#include "host/metafile_handle.h"
#include "host/sample_document.h"
#include "host/settings_builder.h"
#include "host/utf16.h"
#include "platform/certificates.h"
#include "zq_pdf.h"

namespace {

using zq::host::Bytes;
using zq::host::MetafileHandle;

constexpr const char* kUsage =
    "usage: zq-export [options] [METAFILE|DIRECTORY...]\n"
    "Exports enhanced metafiles (logical unit: the twip) to PDF; without a\n"
    "metafile, the built-in sample. Several metafiles, or the *.emf files of a\n"
    "directory in name order, are delivered one after another through the page\n"
    "callback, with progress shown when stderr is a terminal.\n"
    "\n"
    "  -o FILE              output file (default out.pdf)\n"
    "  --memory             export into a memory block, then write it to FILE\n"
    "  --page-size WxH      document page size in twips (default 11906x16837)\n"
    "  --background COLOUR  RRGGBB, none or window (default none; the sample has its own)\n"
    "  --title TEXT         document title\n"
    "  --author TEXT        document author\n"
    "  --subject TEXT       document subject\n"
    "  --creator TEXT       creating application\n"
    "  --keywords TEXT      keywords\n"
    "  --created DATE       creation date, ISO 8601 (e.g. 2024-05-01T12:00:00Z)\n"
    "  --modified DATE      modification date, ISO 8601\n"
    "  --location PATH|URL  the document's folder (a URL becomes the base URI)\n"
    "  --pdfa               PDF/A-1b, or PDF/A-3b with attachments\n"
    "  --javascript FILE    a document-level script (UTF-8 text); repeatable\n"
    "  --attach FILE        embed a file; repeatable; the next three apply to it\n"
    "  --attach-type MIME   its MIME type (default application/octet-stream)\n"
    "  --attach-relationship NAME  its PDF/A-3 relationship (Data, Source, ...)\n"
    "  --attach-description TEXT   its description (default: its name)\n"
    "  --user-password TEXT  password that opens the document (encrypts it)\n"
    "  --owner-password TEXT password that grants every permission (encrypts it)\n"
    "  --permissions BITS   what the user password grants (decimal or 0x hex):\n"
    "                       0x01 annotate, 0x02 fill forms, 0x04 extract for\n"
    "                       accessibility, 0x08 assemble, 0x10 copy, 0x20 modify,\n"
    "                       0x40 print in high quality, 0x80 print; 0x400 or\n"
    "                       0x800 leaves the owner password unused\n"
    "  --sign-cert FILE     sign with this PEM or DER certificate (a PEM file may\n"
    "                       carry its issuers after it)\n"
    "  --sign-key FILE      the certificate's private key (PEM or DER, unencrypted)\n"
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
  // Document-level objects.
  bool pdfa = false;
  std::optional<std::u16string> location;
  std::vector<std::string> scripts;  // files, one script each
  struct Attachment {
    std::string path;
    std::u16string mimeType, relationship, description;
  };
  std::vector<Attachment> attachments;
  // Encryption.
  std::optional<std::u16string> userPassword;
  std::optional<std::u16string> ownerPassword;
  std::optional<uint32_t> permissions;
  std::string signCertificate, signKey;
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

uint32_t ParsePermissions(std::string_view text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (text.empty()) throw CliError("--permissions: expected a number", 2);
  uint64_t value = 0;
  for (char c : text) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      throw CliError("--permissions: expected a number", 2);
    }
    value = value * (hex ? 16 : 10) + digit;
    if (value > UINT32_MAX) throw CliError("--permissions: the number does not fit 32 bits", 2);
  }
  return static_cast<uint32_t>(value);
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
    } else if (arg == "--user-password") {
      o.userPassword = Wide(arg, value());
    } else if (arg == "--owner-password") {
      o.ownerPassword = Wide(arg, value());
    } else if (arg == "--sign-cert") {
      o.signCertificate = value();
    } else if (arg == "--sign-key") {
      o.signKey = value();
    } else if (arg == "--permissions") {
      o.permissions = ParsePermissions(value());
    } else if (arg == "--location") {
      o.location = Wide(arg, value());
    } else if (arg == "--pdfa") {
      o.pdfa = true;
    } else if (arg == "--javascript") {
      o.scripts.emplace_back(value());
    } else if (arg == "--attach") {
      o.attachments.push_back({std::string(value()), {}, {}, {}});
    } else if (arg == "--attach-type" || arg == "--attach-relationship" || arg == "--attach-description") {
      if (o.attachments.empty()) throw CliError(std::string(arg) + ": no --attach before it", 2);
      Options::Attachment& last = o.attachments.back();
      (arg == "--attach-type" ? last.mimeType : arg == "--attach-relationship" ? last.relationship : last.description) =
          Wide(arg, value());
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

// The *.emf files of a directory, in name order.
std::vector<std::string> DirectoryMetafiles(const std::string& directory) {
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".emf" && entry.is_regular_file(error)) paths.push_back(entry.path().string());
  }
  if (error) throw CliError(directory + ": " + error.message(), 1);
  if (paths.empty()) throw CliError(directory + ": no .emf files", 1);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The metafiles still to be delivered by the page callback, read when the
// filter asks for them. Each one it hands over belongs to the filter from
// then on. A file that cannot be read ends the document; the error is
// reported after the export.
struct PageSource {
  std::vector<std::string> paths;
  size_t next = 0;
  std::string error;
  bool progress = false;
};

extern "C" void* NextMetafile(uint32_t nextPage, void* userValue) {
  auto* source = static_cast<PageSource*>(userValue);
  if (source->next >= source->paths.size() || !source->error.empty()) return nullptr;
  if (source->progress) {
    std::fprintf(stderr, "\rzq-export: page %u, metafile %zu of %zu", static_cast<unsigned>(nextPage),
                 source->next + 1, source->paths.size());
    std::fflush(stderr);
  }
  try {
    return LoadMetafile(source->paths[source->next++]).release();
  } catch (const std::exception& e) {
    source->error = e.what();
    return nullptr;
  }
}

zq::host::SettingsBuilder MakeSettings(const Options& o) {
  zq::host::SettingsBuilder settings;
  if (o.pageSize) settings.SetPageSize(o.pageSize->first, o.pageSize->second);
  // A zero field would be a black page.
  settings.SetBackground(o.background.value_or(o.inputs.empty() ? zq::host::kSampleBackground : ZQ_BACKGROUND_NONE));
  if (o.title) settings.SetTitle(*o.title);
  if (o.hasInfo) settings.SetInformation(o.info);
  if (o.pdfa) settings.AddFlags(ZQ_FLAG_PDFA);
  if (o.location) settings.SetDocumentLocation(*o.location);
  if (o.userPassword) settings.SetUserPassword(*o.userPassword);
  if (o.ownerPassword) settings.SetOwnerPassword(*o.ownerPassword);
  if (o.permissions) settings.SetPermissions(*o.permissions);
  std::vector<std::u16string> scripts;
  for (const std::string& path : o.scripts) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CliError(path + ": " + std::strerror(errno), 1);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) throw CliError(path + ": the script is empty", 1);
    scripts.push_back(Wide("--javascript", text));
  }
  if (!scripts.empty()) settings.SetJavaScript(scripts);
  return settings;
}

// The files to embed stay open until the export has read them.
std::vector<zq::host::AttachmentFile> AddAttachments(const Options& o, zq::host::SettingsBuilder& settings) {
  std::vector<zq::host::AttachmentFile> files;
  std::vector<zq::host::AttachmentEntry> entries;
  for (const Options::Attachment& a : o.attachments) {
    try {
      files.emplace_back(a.path);
    } catch (const std::runtime_error& e) {
      throw CliError(e.what(), 1);
    }
    zq::host::AttachmentEntry entry = files.back().Entry();
    entry.mimeType = a.mimeType;
    entry.relationship = a.relationship;
    entry.description = a.description;
    entries.push_back(std::move(entry));
  }
  if (!entries.empty()) settings.SetAttachmentBlock(zq::host::BuildAttachmentBlock(entries));
  return files;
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

  // One metafile is passed as the handle and stays ours; several, or those
  // of a directory, go through the callback, which hands each one over to
  // the filter.
  MetafileHandle single;
  PageSource source;
  bool fromDirectory = false;
  for (const auto& input : o.inputs) {
    if (std::filesystem::is_directory(input)) {
      const std::vector<std::string> paths = DirectoryMetafiles(input);
      source.paths.insert(source.paths.end(), paths.begin(), paths.end());
      fromDirectory = true;
    } else {
      source.paths.push_back(input);
    }
  }
  if (o.inputs.empty()) {
    single = MetafileFromBytes(zq::host::BuildSampleDocument(), "the built-in sample");
  } else if (source.paths.size() == 1 && !fromDirectory) {
    single = LoadMetafile(source.paths.front());
  } else {
    source.progress = isatty(STDERR_FILENO) == 1;
  }

  zq::host::SettingsBuilder settings = MakeSettings(o);
  const std::vector<zq::host::AttachmentFile> attachments = AddAttachments(o, settings);
  if (!single) settings.SetMetafileCallback(&NextMetafile, &source);
  // The signer's context lives until the export is done.
  if (o.signCertificate.empty() != o.signKey.empty()) throw CliError("--sign-cert and --sign-key go together", 2);
  const std::unique_ptr<const CERT_CONTEXT, BOOL (*)(PCCERT_CONTEXT)> signer(
      o.signCertificate.empty() ? nullptr : ZqCreateCertificateContext(o.signCertificate.c_str(), o.signKey.c_str()),
      &CertFreeCertificateContext);
  if (!o.signCertificate.empty() && !signer) throw CliError(o.signCertificate + ": no certificate with that key", 1);
  if (signer) settings.SetSigningCertificate(signer.get());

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
  if (source.progress) std::fputc('\n', stderr);
  if (!source.error.empty()) {
    // The document would lack the pages after the one that failed.
    ::unlink(o.output.c_str());
    throw CliError(source.error, 1);
  }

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
