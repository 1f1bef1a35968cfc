// The settings record of one export, made from the command line, with
// everything it points to: scripts, attachment files kept open until the
// export has read them, and the signers' certificate contexts.
#pragma once

#include <vector>

#include "host/attachment_file.h"
#include "host/cli/options.h"
#include "host/cli/signer.h"
#include "host/settings_builder.h"

namespace zq::cli {

class ExportSettings {
 public:
  // Reads scripts and attachments and loads the signers; throws CliError.
  // `sample`: the built-in sample is exported (it brings its background).
  ExportSettings(const Options& options, bool sample);

  zq::host::SettingsBuilder& builder() { return settings_; }
  const uint8_t* data() const { return settings_.data(); }

 private:
  zq::host::SettingsBuilder settings_;
  std::vector<zq::host::AttachmentFile> attachments_;
  CertificateContext signer_;
  std::vector<CertificateContext> fieldSigners_;
};

}  // namespace zq::cli
