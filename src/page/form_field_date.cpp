// The two JavaScript actions of a date field: formatting and keystroke
// checking with the field's date format, or the system's short date format.
#include <vector>

#include "core/pdf_exporter.h"
#include "platform/kernel.h"

namespace {

constexpr uint32_t kFormatSkip = 8;        // bytes of the date data before the format
constexpr uint32_t kMinimumDateData = 11;
constexpr int kLocaleBufferUnits = 256;

// The scripts name months with "m"; the system pattern with "M".
std::string AnsiFormat(std::u16string format) {
  while (!format.empty() && format.back() == 0) format.pop_back();
  for (char16_t& unit : format)
    if (unit == u'M') unit = u'm';
  if (format.empty() || format.size() > INT32_MAX / 2) return {};
  std::string out(format.size() * 2, '\0');
  const int n = WideCharToMultiByte(CP_ACP, 0, format.data(), static_cast<int>(format.size()), out.data(),
                                    static_cast<int>(out.size()), "?", nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// The format as a JavaScript string literal: no format can end the string
// or change what the script does.
std::string JavaScriptString(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"' || c == '\'') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

uint32_t PdfExporter::WriteDateActions() {
  FormFieldState& f = field_;
  std::string format;
  if (f.dataBytes >= kMinimumDateData) {
    // The format is read only within the field's data.
    std::u16string given;
    for (uint64_t at = kFormatSkip; at + 2 <= f.dataBytes; at += 2) {
      char16_t unit;
      std::memcpy(&unit, f.data + at, sizeof unit);
      if (unit == 0) break;
      given.push_back(unit);
    }
    format = AnsiFormat(given);
  }
  if (format.empty()) {
    if (!f.defaultDateFormatRead) {
      f.defaultDateFormatRead = true;
      std::vector<WCHAR> buffer(kLocaleBufferUnits, 0);
      const int n = GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SSHORTDATE, buffer.data(), kLocaleBufferUnits);
      if (n > 0) f.defaultDateFormat = AnsiFormat(std::u16string(buffer.data(), static_cast<size_t>(n)));
    }
    format = f.defaultDateFormat;
  }
  if (format.empty()) return 0;

  const std::string argument = "(" + JavaScriptString(format) + ");";
  uint32_t first = 0;
  for (const char* name : {"AFDate_FormatEx", "AFDate_KeystrokeEx"}) {
    const std::string script = name + argument;
    const uint32_t object = BeginNewObject();
    if (first == 0) first = object;
    WriteDictBegin();
    WriteName(PdfName::JS);
    WriteStringLiteral(script.data(), script.size(), 0);
    WriteNewline();
    WriteKeyName(PdfName::S, PdfName::JavaScript);
    WriteDictEnd();
    EndObject();
  }
  return first;
}
