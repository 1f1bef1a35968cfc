// zq-export: exports enhanced metafiles (or the built-in sample) to PDF
// through the filter, as the host word processor would.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "api/module_version.h"
#include "host/cli/export_settings.h"
#include "host/cli/options.h"
#include "host/cli/output_target.h"
#include "host/cli/page_inputs.h"
#include "host/cli/status_text.h"
#include "host/cli/timestamp_text.h"
#include "host/cli/usage.h"
#include "host/global_memory.h"
#include "host/metafile_handle.h"
#include "host/sample_document.h"
#include "host/utf16.h"
#include "platform/kernel.h"
#include "zq_pdf.h"

namespace {

using namespace zq::cli;

int PrintVersion() {
  HMODULE filter = nullptr;
  uint32_t version[4];
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<const WCHAR*>(&ZQ_Export), &filter) ||
      !GetModuleFileVersion(filter, version)) {
    std::fputs("zq-export: the filter library carries no version resource\n", stderr);
    return kExitFailed;
  }
  std::printf("zq-export (zq_pdf) %u.%u.%u.%u\n", version[0], version[1], version[2], version[3]);
  return 0;
}

// Renaming the PDF over a file the command reads would lose that file.
void RefuseOutputAmongInputs(const Options& o, const std::vector<std::string>& metafiles) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (o.toStdout() || !fs::exists(o.output, error)) return;
  std::vector<std::string> read = metafiles;
  read.insert(read.end(), o.scripts.begin(), o.scripts.end());
  for (const AttachmentOption& a : o.attachments) read.push_back(a.path);
  for (const std::string& file : {o.signCertificate, o.signKey})
    if (!file.empty()) read.push_back(file);
  for (const SignatureFieldOption& field : o.signFields) read.insert(read.end(), {field.certificate, field.key});
  for (const std::string& file : read) {
    if (fs::equivalent(o.output, file, error))
      throw CliError("-o " + o.output + ": is also an input (" + file + "); choose another output file", kExitUsage);
  }
}

struct Attempt {
  uint16_t status = 0;
  uint32_t lastError = 0;  // says why a time stamp was not obtained (zq_pdf.h)
  uint32_t byteCount = 0;
  zq::host::Bytes pdf;  // of a memory export, kept until the output is committed
};

Attempt ExportOnce(const Options& o, ExportSettings& settings, HENHMETAFILE single, PageInputs& inputs,
                   OutputTarget& out) {
  Attempt result;
  if (!single) inputs.Rewind();
  if (o.memory || out.needsMemory()) {
    void* block = nullptr;
    SetLastError(0);
    result.status = ZQ_Export(single, ZQ_OUTPUT_TO_MEMORY, &block, settings.data(), &result.byteCount);
    result.lastError = GetLastError();
    const auto pdf = zq::host::GlobalMemory::Adopt(block);
    if (result.status == ZQ_OK) {
      if (!pdf) throw CliError("the filter handed over no memory block", kExitFailed);
      result.pdf = pdf.Read(result.byteCount);
      out.Write(result.pdf);
    }
  } else {
    void* handle = reinterpret_cast<void*>(static_cast<intptr_t>(out.fd()));
    SetLastError(0);
    result.status = ZQ_Export(single, handle, nullptr, settings.data(), &result.byteCount);
    result.lastError = GetLastError();
  }
  return result;
}

void Note(const Options& o, const std::string& text) {
  if (!o.quiet) std::fprintf(stderr, "zq-export: %s\n", text.c_str());
}

int Run(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (o.version) return PrintVersion();

  PageInputs inputs(o.inputs);
  RefuseOutputAmongInputs(o, inputs.paths());
  ExportSettings settings(o, o.inputs.empty());

  // One metafile is passed as the handle and stays ours; several, or those
  // of a directory, go through the callback, which hands each one over to
  // the filter.
  zq::host::MetafileHandle single;
  if (o.inputs.empty()) {
    const zq::host::Bytes sample = zq::host::BuildSampleDocument();
    single = zq::host::MetafileHandle(SetEnhMetaFileBits(static_cast<UINT>(sample.size()), sample.data()));
    if (!single) throw CliError("the built-in sample is not a valid metafile", kExitFailed);
  } else if (inputs.paths().size() == 1 && !inputs.fromDirectory()) {
    single = inputs.Load(0);
  } else {
    settings.builder().SetMetafileCallback(&PageInputs::Next, &inputs);
    inputs.ShowProgress(!o.quiet && isatty(STDERR_FILENO) == 1);
  }

  std::optional<OutputTarget> out(std::in_place, o.output);
  const Attempt result = ExportOnce(o, settings, single.get(), inputs, *out);
  const std::optional<std::string> timestampCause =
      TimestampServers(o).empty() ? std::nullopt : TimestampCause(result.lastError);
  if (inputs.delivered() > 0 && !o.quiet && isatty(STDERR_FILENO) == 1 && !single) std::fputc('\n', stderr);
  // A failed input would leave the document without its pages.
  if (!inputs.error().empty()) throw CliError(inputs.error(), kExitFailed);
  if (result.status == ZQ_ERR_TIMESTAMP && timestampCause) {
    throw CliError("export failed with status " + std::to_string(ZQ_ERR_TIMESTAMP) + ": no time stamp from " +
                       TimestampServers(o) + ": " + *timestampCause + "; leave out --tsa-required to sign without one",
                   kExitFailed);
  }
  if (result.status != ZQ_OK)
    throw CliError(StatusMessage(result.status, inputs.Playing(single && !o.inputs.empty()), inputs.pictures()),
                   kExitFailed);
  for (const SignatureFieldOption& field : o.signFields) {
    if (!inputs.signatureFields().count(*zq::host::Utf8ToUtf16(field.name)))
      throw CliError("--sign-field " + field.name + ": the document announces no signature field of that name",
                     kExitFailed);
  }
  out->Commit();
  for (const std::string& note : inputs.notes()) Note(o, note);
  if (timestampCause) {
    Note(o, "signed without a time stamp: none from " + TimestampServers(o) + ": " + *timestampCause +
                "; --tsa-required makes this an error");
  }
  // On standard error, so that it never joins a PDF written to standard
  // output under another name (-o /dev/stdout).
  if (!o.quiet) {
    std::fprintf(stderr, "%s: %u bytes\n", o.toStdout() ? "standard output" : o.output.c_str(),
                 static_cast<unsigned>(result.byteCount));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const CliError& e) {
    std::fprintf(stderr, "zq-export: %s\n", e.what());
    return e.exitCode;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "zq-export: %s\n", OutOfMemoryText().c_str());
    return kExitFailed;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zq-export: %s\n", e.what());
    return kExitFailed;
  }
}
