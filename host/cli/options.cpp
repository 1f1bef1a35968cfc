/*
 * Turns the argument vector into an Options value and refuses, with a usage error naming the
 * option, whatever could not take effect as written. One pass over the arguments fills the fields,
 * with small lambdas sharing the current argument, its index and any value after '='. Options for
 * attachments and signature fields apply to the latest one named, so their order matters.
 * Combinations are checked only after the pass, because the options concerned may come in either
 * order.
 */
#include "host/cli/options.h"

#include <cctype>
#include <set>
#include <string_view>

#include "host/utf16.h"
#include "platform/kernel.h"
#include "support/date_time.h"
#include "zq_pdf.h"

namespace zq::cli {
namespace {

CliError Usage(std::string_view option, const std::string& what) {
  return CliError(std::string(option) + ": " + what, kExitUsage);
}

std::u16string Wide(std::string_view option, std::string_view text) {
  auto wide = zq::host::Utf8ToUtf16(text);
  if (!wide) throw Usage(option, "the text is not valid UTF-8");
  return *wide;
}

// A time-stamp server is spoken to over http or https only, and the URL
// must name it: anything else would leave the signature without its stamp.
std::string ParseTimestampUrl(std::string_view option, std::string_view text) {
  const auto scheme = [&](std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
  };
  // The result is the offset where the host begins, and 0 stands for no known scheme.
  const size_t host = scheme("http://") ? 7 : scheme("https://") ? 8 : 0;
  if (host == 0) throw Usage(option, "'" + std::string(text) + "' is not an http:// or https:// URL");
  if (host == text.size() || text[host] == '/' || text[host] == ':' || text[host] == '?' || text[host] == '#')
    throw Usage(option, "'" + std::string(text) + "' names no server");
  // Called only for its UTF-8 check; the text itself is returned unconverted.
  Wide(option, text);
  return std::string(text);
}

// Reads an unsigned decimal number, or a hexadecimal one after 0x, and gives nothing for signs,
// spaces, stray characters or values above the limit.
std::optional<uint64_t> Number(std::string_view text, uint64_t limit) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  // Sixteen digits at most keep the sum below from overflowing: 16 hexadecimal digits fill 64 bits
  // exactly, and 16 decimal ones stay under them. Leading zeros count as digits.
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    uint64_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint64_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<uint64_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint64_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + digit;
    if (value > limit) return std::nullopt;
  }
  return value;
}

std::pair<int32_t, int32_t> ParsePageSize(std::string_view text) {
  // The first 'x' separates the two, so the width is always decimal. Without an 'x' the height is
  // empty and the text is refused.
  const size_t x = text.find('x');
  const auto width = Number(text.substr(0, x), 14400 * 20);
  const auto height = x == std::string_view::npos ? std::nullopt : Number(text.substr(x + 1), 14400 * 20);
  if (!width || !height || *width == 0 || *height == 0)
    throw Usage("--page-size", "expected WxH in twips, each from 1 to 288000 (200 inches), e.g. 11906x16837");
  return {static_cast<int32_t>(*width), static_cast<int32_t>(*height)};
}

uint32_t ParseBackground(std::string_view text) {
  if (text == "none") return ZQ_BACKGROUND_NONE;
  if (text == "window") return ZQ_BACKGROUND_WINDOW;
  // The added "0x" makes Number read the six digits as hexadecimal; a text bringing its own prefix
  // then fails on the second 'x'.
  const auto rgb = text.size() == 6 ? Number("0x" + std::string(text), 0xFFFFFF) : std::nullopt;
  if (!rgb) throw Usage("--background", "expected RRGGBB (hexadecimal), none or window");
  const auto value = static_cast<uint32_t>(*rgb);
  // A COLORREF keeps red in the low byte.
  return (value >> 16 & 0xFF) | (value & 0xFF00) | (value & 0xFF) << 16;
}

std::u16string ParseDate(std::string_view option, std::string_view text) {
  // The parsed date serves only as a check; the caller gets the text as the user wrote it.
  std::u16string wide = Wide(option, text);
  DateTime date;
  // The filter reads the host's dates this way: no zone designator is UTC.
  if (!date.Parse(wide, DateTime::kAssumeUtc))
    throw Usage(option, "'" + std::string(text) +
                            "' is not a date; use YYYY, YYYY-MM, YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss[.fff]] followed by Z, "
                            "+hh:mm, -hh:mm or nothing (UTC), e.g. 2024-05-01T12:00:00Z");
  return wide;
}

// The filter takes passwords in the ANSI code page (1252) and only their
// first 32 bytes count: anything else would be changed without a word.
std::u16string ParsePassword(std::string_view option, std::string_view text) {
  std::u16string wide = Wide(option, text);
  BOOL usedDefault = FALSE;
  char converted[128];
  // An empty password skips the conversion, because WideCharToMultiByte reports a length of 0 as a
  // failure.
  const int bytes = wide.empty() ? 0
                                 : WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), converted,
                                                       sizeof converted, nullptr, &usedDefault);
  if (!wide.empty() && (bytes <= 0 || usedDefault))
    throw Usage(option, "a password may hold only characters of code page 1252 (Western European)");
  // Code page 1252 has one byte per character, so the byte count is also the character count named
  // in the message.
  if (bytes > 32) throw Usage(option, "only the first 32 characters of a password would count; use at most 32");
  return wide;
}

struct PermissionName {
  std::string_view name;
  uint32_t bit;
};
// The eight bits together make 0xFF, the value of "all" below; a new name needs both changed, and
// the numeric limit with them.
constexpr PermissionName kPermissionNames[] = {
    {"annotate", 0x01}, {"fill", 0x02}, {"extract", 0x04},    {"assemble", 0x08},
    {"copy", 0x10},     {"modify", 0x20}, {"print-high", 0x40}, {"print", 0x80},
};

}  // namespace

uint32_t ParsePermissions(std::string_view text) {
  // A number is tried first, so 0x90 and "copy,print" give the same bits. A number too large for
  // 32 bits falls through and is refused as an unknown name.
  if (const auto number = Number(text, UINT32_MAX)) {
    if (*number > 0xFF)
      throw Usage("--permissions", "bits above 0x80 are not permissions (they would leave the owner password unused)");
    return static_cast<uint32_t>(*number);
  }
  if (text == "all") return 0xFF;
  if (text == "none") return 0;
  uint32_t bits = 0;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    bool known = false;
    for (const PermissionName& p : kPermissionNames) {
      if (p.name == name) {
        bits |= p.bit;
        known = true;
      }
    }
    if (!known)
      throw Usage("--permissions", "unknown permission '" + std::string(name) +
                                       "'; use print, print-high, modify, copy, annotate, fill, extract, assemble, "
                                       "all, none or a number");
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // Without this check the loop would simply end after "print," and accept it. An empty name
    // between two commas is already refused as unknown.
    if (comma != std::string_view::npos && text.empty()) throw Usage("--permissions", "a name is missing after ','");
  }
  return bits;
}

Options ParseOptions(int argc, const char* const* argv) {
  Options o;
  // Holds the names without their "=value" part, so "--title=a" and "--title b" count as the same
  // option.
  std::set<std::string, std::less<>> seen;  // options that take effect once
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone "-" and an empty argument count as inputs, as does everything after "--".
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      o.inputs.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string_view> inlineValue;
    // Only long options are split, and at the first '=', so "--title=a=b" gives the value "a=b".
    // The value must be taken before the name is cut.
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string_view::npos) {
      inlineValue = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
    }
    // Without an inline value this consumes the next argument, even one that starts with '-', and
    // advances the loop index. It must therefore be called just once for an option.
    auto value = [&]() -> std::string_view {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) throw Usage(arg, "a value is missing");
      return argv[++i];
    };
    auto once = [&] {
      if (!seen.emplace(arg).second) throw Usage(arg, "given twice");
    };
    // Repeating a flag is harmless, so once() is not involved; a value such as "--pdfa=no" is
    // refused instead of being read as yes.
    auto flag = [&](bool& field) {
      if (inlineValue) throw Usage(arg, "takes no value");
      field = true;
    };
    // An empty text still sets hasInfo, so the information is passed on to the settings.
    auto info = [&](std::u16string& field, bool date) {
      once();
      field = date ? ParseDate(arg, value()) : Wide(arg, value());
      o.hasInfo = true;
    };
    // The reference points into the vector and holds only until another field is added.
    auto lastField = [&]() -> SignatureFieldOption& {
      if (o.signFields.empty()) throw Usage(arg, "no --sign-field before it");
      return o.signFields.back();
    };
    // An empty member means "not given yet". That is why an empty value is refused: a second use
    // could not be told from the first.
    auto fieldValue = [&](std::string SignatureFieldOption::*member) {
      SignatureFieldOption& field = lastField();
      if (!(field.*member).empty()) throw Usage(arg, "given twice for the field " + field.name);
      field.*member = std::string(value());
      if ((field.*member).empty()) throw Usage(arg, "the value is empty");
    };

    if (arg == "-h" || arg == "--help") {
      flag(o.help);
    } else if (arg == "--version") {
      flag(o.version);
    } else if (arg == "-q" || arg == "--quiet") {
      flag(o.quiet);
    } else if (arg == "-o") {
      once();
      o.output = std::string(value());
      if (o.output.empty()) throw Usage("-o", "the output name is empty");
    } else if (arg == "--memory") {
      flag(o.memory);
    } else if (arg == "--page-size") {
      once();
      o.pageSize = ParsePageSize(value());
    } else if (arg == "--background") {
      once();
      o.background = ParseBackground(value());
    } else if (arg == "--title") {
      once();
      o.title = Wide(arg, value());
    } else if (arg == "--author") {
      info(o.info.author, false);
    } else if (arg == "--subject") {
      info(o.info.subject, false);
    } else if (arg == "--creator") {
      info(o.info.creator, false);
    } else if (arg == "--keywords") {
      info(o.info.keywords, false);
    } else if (arg == "--created") {
      info(o.info.created, true);
    } else if (arg == "--modified") {
      info(o.info.modified, true);
    } else if (arg == "--location") {
      once();
      o.location = Wide(arg, value());
    } else if (arg == "--pdfa") {
      flag(o.pdfa);
    } else if (arg == "--javascript") {
      o.scripts.emplace_back(value());
    } else if (arg == "--attach") {
      o.attachments.push_back({std::string(value()), {}, {}, {}});
    } else if (arg == "--attach-type" || arg == "--attach-relationship" || arg == "--attach-description") {
      if (o.attachments.empty()) throw Usage(arg, "no --attach before it");
      AttachmentOption& last = o.attachments.back();
      std::u16string& field =
          arg == "--attach-type" ? last.mimeType : arg == "--attach-relationship" ? last.relationship : last.description;
      // Here too a non-empty field marks the option as used, for the latest attachment only.
      if (!field.empty()) throw Usage(arg, "given twice for " + last.path);
      field = Wide(arg, value());
    } else if (arg == "--user-password") {
      once();
      o.userPassword = ParsePassword(arg, value());
    } else if (arg == "--owner-password") {
      once();
      o.ownerPassword = ParsePassword(arg, value());
    } else if (arg == "--permissions") {
      once();
      o.permissions = ParsePermissions(value());
    } else if (arg == "--sign-cert") {
      once();
      o.signCertificate = value();
    } else if (arg == "--sign-key") {
      once();
      o.signKey = value();
    } else if (arg == "--tsa") {
      once();
      o.tsa = ParseTimestampUrl(arg, value());
    } else if (arg == "--tsa-required") {
      flag(o.tsaRequired);
    } else if (arg == "--sign-field") {
      const std::string name(value());
      if (name.empty()) throw Usage(arg, "the field name is empty");
      Wide(arg, name);
      // Names are compared as their UTF-8 bytes, so only identical spellings count as duplicates.
      for (const SignatureFieldOption& field : o.signFields)
        if (field.name == name) throw Usage(arg, "the field " + name + " is given twice");
      o.signFields.push_back({name, {}, {}, {}});
    } else if (arg == "--sign-field-cert") {
      fieldValue(&SignatureFieldOption::certificate);
    } else if (arg == "--sign-field-key") {
      fieldValue(&SignatureFieldOption::key);
    } else if (arg == "--sign-field-tsa") {
      fieldValue(&SignatureFieldOption::tsa);
      // Checked after storing, as the parser returns the text unchanged; the exception discards
      // the options anyway.
      ParseTimestampUrl(arg, lastField().tsa);
    } else {
      throw Usage(arg, "unknown option (see --help)");
    }
  }
  // Asking for help or the version skips the combination checks, though errors within single
  // arguments have already been thrown.
  if (o.help || o.version) return o;

  // Combinations the filter would drop without a word.
  if (o.pdfa && !o.scripts.empty())
    throw Usage("--pdfa", "PDF/A documents carry no JavaScript; leave out --javascript or --pdfa");
  if (o.pdfa && (o.encrypted() || o.permissions))
    throw Usage("--pdfa", "PDF/A documents are never encrypted; leave out the password options or --pdfa");
  if (o.permissions && !o.ownerPassword)
    throw Usage("--permissions", "takes effect only with --owner-password (without one, whoever opens the document "
                                 "may do everything)");
  // The two must be both empty or both set; the error names the one that was given.
  if (o.signCertificate.empty() != o.signKey.empty())
    throw Usage(o.signKey.empty() ? "--sign-cert" : "--sign-key", "--sign-cert and --sign-key go together");
  if (!o.tsa.empty() && o.signCertificate.empty())
    throw Usage("--tsa", "time-stamps the document's signature: give --sign-cert and --sign-key too");
  for (const SignatureFieldOption& field : o.signFields) {
    if (field.certificate.empty() || field.key.empty())
      throw Usage("--sign-field", field.name + ": give --sign-field-cert and --sign-field-key after it");
  }
  // One server anywhere is enough, be it the document's or a single field's.
  bool anyTsa = !o.tsa.empty();
  for (const SignatureFieldOption& field : o.signFields) anyTsa = anyTsa || !field.tsa.empty();
  if (o.tsaRequired && !anyTsa) throw Usage("--tsa-required", "no --tsa or --sign-field-tsa to require");
  return o;
}

}  // namespace zq::cli
