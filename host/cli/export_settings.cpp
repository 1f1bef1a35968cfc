/*
 * Turns parsed options into the settings record and keeps the objects that record refers to. Plain
 * values go straight into the builder, while scripts, attachments and signers are loaded first and
 * any failure ends the construction. Attachment files and certificate contexts stay in members
 * because the settings receive only handles and pointers to them. The object must therefore
 * outlive the export that reads its data.
 */
#include "host/cli/export_settings.h"

#include <stdexcept>

#include "host/attachment_block.h"
#include "host/cli/input_file.h"
#include "host/sample_document.h"
#include "host/utf16.h"
#include "zq_pdf.h"

namespace zq::cli {
namespace {

std::u16string Wide(const std::string& text, const std::string& what) {
  auto wide = zq::host::Utf8ToUtf16(text);
  if (!wide) throw CliError(what + ": not valid UTF-8", kExitFailed);
  return *wide;
}

std::u16string ReadScript(const std::string& path) {
  const std::string named = "--javascript " + path;
  const InputFile file(path, named);
  const auto bytes = file.bytes();
  if (bytes.empty()) throw CliError(named + ": the script is empty", kExitFailed);
  // The bytes are a view into the local InputFile, so they are copied and converted before it goes
  // out of scope.
  return Wide(std::string(bytes.begin(), bytes.end()), named);
}

}  // namespace

ExportSettings::ExportSettings(const Options& o, bool sample) {
  if (o.pageSize) settings_.SetPageSize(o.pageSize->first, o.pageSize->second);
  // A zero field would be a black page.
  settings_.SetBackground(o.background.value_or(sample ? zq::host::kSampleBackground : ZQ_BACKGROUND_NONE));
  if (o.title) settings_.SetTitle(*o.title);
  if (o.hasInfo) settings_.SetInformation(o.info);
  if (o.pdfa) settings_.AddFlags(ZQ_FLAG_PDFA);
  if (o.location) settings_.SetDocumentLocation(*o.location);
  if (o.userPassword) settings_.SetUserPassword(*o.userPassword);
  if (o.ownerPassword) {
    settings_.SetOwnerPassword(*o.ownerPassword);
    // Without a word from the user, nothing is withheld; 0 would withhold
    // everything, printing included.
    settings_.SetPermissions(o.permissions.value_or(0xFF));
  }

  std::vector<std::u16string> scripts;
  for (const std::string& path : o.scripts) scripts.push_back(ReadScript(path));
  if (!scripts.empty()) settings_.SetJavaScript(scripts);

  std::vector<zq::host::AttachmentEntry> entries;
  for (const AttachmentOption& a : o.attachments) {
    try {
      // The open file goes into the member, not a local: the entry built below carries only its
      // descriptor number, which stays the same when the vector grows and moves its elements.
      attachments_.emplace_back(a.path);
    } catch (const std::runtime_error& e) {
      // The caught text already starts with the path, so only the option is put before it.
      throw CliError(std::string("--attach ") + e.what(), kExitFailed);
    }
    zq::host::AttachmentEntry entry = attachments_.back().Entry();
    entry.mimeType = a.mimeType;
    entry.relationship = a.relationship;
    entry.description = a.description;
    entries.push_back(std::move(entry));
  }
  if (!entries.empty()) settings_.SetAttachmentBlock(zq::host::BuildAttachmentBlock(entries));

  if (!o.signCertificate.empty()) {
    signer_ = LoadSigner(o.signCertificate, o.signKey, "--sign-cert", "--sign-key");
    settings_.SetSigningCertificate(signer_.get());
  }
  // All signers are loaded before the entries are built, and in the order of the options, so index
  // i below pairs each field with its own signer.
  for (const SignatureFieldOption& field : o.signFields)
    fieldSigners_.push_back(LoadSigner(field.certificate, field.key, "--sign-field-cert", "--sign-field-key"));
  // The server is passed on only with a document signer; the fields bring their own servers.
  if (signer_ && !o.tsa.empty()) settings_.SetTimestampServer(Wide(o.tsa, "--tsa"));
  std::vector<zq::host::SignatureEntry> signatures;
  for (size_t i = 0; i < o.signFields.size(); ++i) {
    const SignatureFieldOption& field = o.signFields[i];
    signatures.push_back(
        {fieldSigners_[i].get(), Wide(field.name, "--sign-field"), Wide(field.tsa, "--sign-field-tsa")});
  }
  settings_.SetSignatureEntries(signatures);
  // Without --tsa-required a signature whose server gives no time stamp
  // goes without one; the command then says why.
  if (!o.tsaRequired) settings_.AddFlags(ZQ_FLAG_TIMESTAMP_OPTIONAL);
}

}  // namespace zq::cli
