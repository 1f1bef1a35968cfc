/*
 * Checks that the cross-reference data of a PDF agrees with the objects, streams and trailers
 * found by scanning its bytes, and builds the model that tests query. Checker::Run indexes the
 * scanned sections and objects by file offset, and the checks look offsets up there, adding a
 * problem and going on rather than stopping. Their order matters: CheckSection records which
 * objects are listed, MergeEntries reports the rest and fills the model's objects, and the length
 * and trailer checks then resolve references against that model.
 */
#include "tests/support/pdf_checker.h"

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/pdf_lexer.h"
#include "tests/support/pdf_scan.h"

namespace zq::test {
namespace {

// A badly broken file could yield a problem per byte; the first ones say it.
constexpr size_t kMaxProblems = 200;

// Streams the parts in argument order, so text and numbers can be mixed in a message.
template <typename... Parts>
std::string Cat(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

// Good for one Run, which moves the scan and the result out. It keeps only a view of the bytes, so
// they must outlive it.
class Checker {
 public:
  explicit Checker(std::string_view bytes) : b_(bytes), scan_(pdf::ScanPdf(bytes)) {}

  PdfCheckResult Run() {
    // The scanner's problems come first, so they are also the first to survive the cut at
    // kMaxProblems.
    result_.problems = std::move(scan_.problems);
    for (size_t i = 0; i < scan_.sections.size(); ++i) sectionAt_[scan_.sections[i].offset] = i;
    for (size_t i = 0; i < scan_.objects.size(); ++i) objectAt_[scan_.objects[i].offset] = i;

    CheckHeaderAndEnd();
    CheckStartxrefs();
    std::vector<size_t> chain = FollowChain();
    if (chain.empty()) {
      // Without a usable startxref the model still shows what the file holds:
      // the sections in file order, the last one taken as the newest.
      for (size_t i = scan_.sections.size(); i-- > 0;) chain.push_back(i);
    }
    // Sections outside the chain are checked too, so that objects listed only there still count as
    // listed.
    for (const auto& section : scan_.sections) CheckSection(section);
    MergeEntries(chain);
    CheckStreamLengths();
    CheckTrailerTargets();

    auto& model = result_.model;
    // Moved only now, since the checks above read scan_. The chain holds indexes, not pointers, so
    // it still fits the moved sections.
    model.allObjects = std::move(scan_.objects);
    model.sections = std::move(scan_.sections);
    if (!chain.empty()) {
      model.trailer = model.sections[chain.front()].trailer;
    } else if (!model.sections.empty()) {
      model.trailer = model.sections.back().trailer;
    }
    for (const auto& s : scan_.startxrefs) model.startxrefs.push_back(s.value);

    // With 250 problems, the first 200 stay and one line saying "... and 50 more problems"
    // follows.
    if (result_.problems.size() > kMaxProblems) {
      const size_t more = result_.problems.size() - kMaxProblems;
      result_.problems.resize(kMaxProblems);
      result_.problems.push_back(Cat("... and ", more, " more problems"));
    }
    // A member is not moved implicitly on return; without std::move the whole model would be
    // copied.
    return std::move(result_);
  }

 private:
  void Problem(std::string text) { result_.problems.push_back(std::move(text)); }

  void CheckHeaderAndEnd() {
    if (b_.substr(0, 8) != "%PDF-1.7") {
      Problem(Cat("the file does not begin with \"%PDF-1.7\" but \"", pdf::Excerpt(b_, 0, 8), "\""));
    }
    // The size test must come first: on a shorter file the subtraction would wrap and substr would
    // throw.
    if (b_.size() < 6 || b_.substr(b_.size() - 6) != "%%EOF\n") {
      Problem(Cat("the file does not end with \"%%EOF\\n\" but \"",
                  pdf::Excerpt(b_, b_.size() < 8 ? 0 : b_.size() - 8), "\""));
    }
  }

  void CheckStartxrefs() {
    if (scan_.startxrefs.empty()) Problem("the file has no startxref");
    for (const auto& s : scan_.startxrefs) {
      if (!s.followedByEof) Problem(Cat("startxref at offset ", s.at, " is not followed by %%EOF"));
      if (!sectionAt_.count(s.value)) {
        Problem(Cat("startxref ", s.value, " (at offset ", s.at, ") does not point at \"xref\" but at \"",
                    pdf::Excerpt(b_, static_cast<size_t>(s.value)), "\""));
        continue;
      }
      // Each startxref belongs to the section written just before it.
      const auto before = sectionAt_.lower_bound(s.at);
      // lower_bound finds the first section at or after this startxref, so the one before it is
      // the nearest preceding section. With sections at 900 and 2000, a startxref at 2300 must say
      // 2000; saying 900 is a problem although a section is there.
      if (before != sectionAt_.begin() && std::prev(before)->first != s.value) {
        Problem(Cat("startxref ", s.value, " (at offset ", s.at,
                    ") names another section than the one before it, at offset ",
                    std::prev(before)->first));
      }
    }
  }

  // The sections from the newest (the last startxref) back along /Prev.
  std::vector<size_t> FollowChain() {
    std::vector<size_t> chain;
    // An empty chain makes Run fall back to file order. It also results when the last startxref
    // names no section, and then each section is reported below as not reached.
    if (scan_.startxrefs.empty()) return chain;
    auto current = sectionAt_.find(scan_.startxrefs.back().value);
    std::set<size_t> visited;
    while (current != sectionAt_.end()) {
      // insert fails on a section already seen, for example one whose /Prev names itself; without
      // this the walk would not end.
      if (!visited.insert(current->second).second) {
        Problem(Cat("the /Prev chain loops at offset ", current->first));
        break;
      }
      chain.push_back(current->second);
      const auto& section = scan_.sections[current->second];
      const auto prevText = pdf::DictEntry(section.trailer, "/Prev");
      if (!prevText) break;
      const auto prev = pdf::ParseInteger(*prevText);
      // A negative /Prev becomes a huge offset where no section lies, so it is reported like any
      // other wrong one, as is a value that is not an integer.
      current = prev ? sectionAt_.find(static_cast<size_t>(*prev)) : sectionAt_.end();
      if (current == sectionAt_.end()) {
        Problem(Cat("the /Prev ", *prevText, " of the trailer of the section at offset ",
                    section.offset, " does not point at \"xref\""));
      }
    }
    for (size_t i = 0; i < scan_.sections.size(); ++i) {
      if (!visited.count(i)) {
        Problem(Cat("the cross-reference section at offset ", scan_.sections[i].offset,
                    " is not reached from the last startxref"));
      }
    }
    return chain;
  }

  void CheckSection(const XrefSection& section) {
    const std::string name = Cat("the cross-reference section at offset ", section.offset);
    for (const char* key : {"/Size", "/Root", "/Info"}) {
      if (!pdf::DictEntry(section.trailer, key)) Problem(Cat(name, ": its trailer has no ", key));
    }
    const auto sizeText = pdf::DictEntry(section.trailer, "/Size");
    // A missing or non-integer /Size leaves this empty, and the range test below is skipped.
    const auto size = sizeText ? pdf::ParseInteger(*sizeText) : std::nullopt;
    for (const auto& e : section.entries) {
      // /Size is one more than the highest number allowed: with /Size 5, objects 0 to 4 pass.
      if (size && e.number >= *size) {
        Problem(Cat(name, " lists object ", e.number, ", not below its /Size ", *size));
      }
      // In a free entry the offset field holds the next free object's number, not a file position.
      if (!e.inUse) continue;
      if (e.offset == 0) {
        Problem(Cat(name, " gives object ", e.number, " offset 0"));
        continue;
      }
      const auto at = objectAt_.find(static_cast<size_t>(e.offset));
      if (at == objectAt_.end()) {
        Problem(Cat(name, ": the entry of object ", e.number, " points at offset ", e.offset,
                    ", where no object begins (\"", pdf::Excerpt(b_, static_cast<size_t>(e.offset)),
                    "\")"));
        continue;
      }
      const PdfObject& object = scan_.objects[at->second];
      // An object beginning at the offset is not enough; it must also carry the number and
      // generation the entry claims.
      if (object.number != e.number || object.generation != e.generation) {
        Problem(Cat(name, ": the entry of object ", e.number, " ", e.generation, " points at offset ",
                    e.offset, ", where object ", object.number, " ", object.generation, " begins"));
        continue;
      }
      // Reached only by entries that match fully, so an object whose sole entry is wrong is later
      // reported as unlisted too.
      listed_.insert(at->second);
    }
  }

  // Newer sections override older ones; the result is the file's object set.
  void MergeEntries(const std::vector<size_t>& chain) {
    // Given Run's fallback, the chain is empty only when the file has no section at all.
    if (chain.empty()) return;
    std::map<uint32_t, XrefEntry> merged;
    // Walks from oldest to newest so that later assignments win: object 7 at 300 in the first
    // section and at 1200 in an update ends up at 1200.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      for (const auto& e : scan_.sections[*it].entries) merged[e.number] = e;
    }
    const auto zero = merged.find(0);
    if (zero == merged.end() || zero->second.inUse || zero->second.generation != 65535) {
      Problem("object 0 is not the free-list head \"0000000000 65535 f\"");
    }
    const auto sizeText = pdf::DictEntry(scan_.sections[chain.front()].trailer, "/Size");
    const auto size = sizeText ? pdf::ParseInteger(*sizeText) : std::nullopt;
    if (size) {
      // Stricter than the format: gaps and freed objects below /Size count as problems too.
      for (int64_t n = 1; n < *size; ++n) {
        const auto it = merged.find(static_cast<uint32_t>(n));
        if (it == merged.end()) {
          Problem(Cat("object ", n, " is missing from the cross-reference table"));
        } else if (!it->second.inUse) {
          Problem(Cat("object ", n, " is not in use in the cross-reference table"));
        }
      }
    }
    // Bad entries are skipped silently here because CheckSection has reported them. Such an object
    // is left out of the model; an older version does not take its place.
    for (const auto& [number, e] : merged) {
      if (!e.inUse || e.offset == 0) continue;
      const auto at = objectAt_.find(static_cast<size_t>(e.offset));
      if (at == objectAt_.end()) continue;
      const PdfObject& object = scan_.objects[at->second];
      if (object.number == number && object.generation == e.generation) {
        result_.model.objects[number] = object;
      }
    }
    // listed_ spans all sections, so a superseded version passes as long as an older section
    // points at it.
    for (size_t i = 0; i < scan_.objects.size(); ++i) {
      if (!listed_.count(i)) {
        Problem(Cat("object ", scan_.objects[i].number, " at offset ", scan_.objects[i].offset,
                    " is not listed in any cross-reference section"));
      }
    }
  }

  void CheckStreamLengths() {
    // Covers superseded objects as well, though an indirect /Length is resolved against the
    // current object set.
    for (const auto& object : scan_.objects) {
      if (!object.hasStream) continue;
      const std::string name = Cat("object ", object.number, " at offset ", object.offset);
      const auto lengthText = pdf::DictEntry(object.dictionary, "/Length");
      if (!lengthText) {
        Problem(Cat(name, ": its stream has no /Length"));
        continue;
      }
      // Fails on a reference such as "12 0 R" because of its inner spaces, which leads to the
      // lookup below.
      auto length = pdf::ParseInteger(*lengthText);
      if (!length) {
        const PdfObject* target = result_.model.Resolve(*lengthText);
        if (!target) {
          Problem(Cat(name, ": its /Length ", *lengthText, " refers to no object"));
          continue;
        }
        length = pdf::ParseInteger(target->Value());
        if (!length) {
          Problem(Cat(name, ": its /Length ", *lengthText, " is not an integer but \"",
                      target->Value(), "\""));
          continue;
        }
      }
      // The sign is tested first, since a negative length would turn into a huge unsigned one in
      // the cast.
      if (*length < 0 || static_cast<uint64_t>(*length) != object.streamData.size()) {
        Problem(Cat(name, ": /Length ", *length, " but the stream holds ", object.streamData.size(),
                    " bytes"));
      }
    }
  }

  // Looks at the newest trailer only. A missing startxref, section or key is passed over quietly,
  // as earlier checks have reported it.
  void CheckTrailerTargets() {
    if (scan_.startxrefs.empty()) return;
    const auto newest = sectionAt_.find(scan_.startxrefs.back().value);
    if (newest == sectionAt_.end()) return;
    const std::string& trailer = scan_.sections[newest->second].trailer;
    for (const char* key : {"/Root", "/Info"}) {
      const auto value = pdf::DictEntry(trailer, key);
      if (value && !result_.model.Resolve(*value)) {
        Problem(Cat("the trailer's ", key, " ", *value, " refers to no object"));
      }
    }
  }

  std::string_view b_;
  pdf::ScanResult scan_;
  std::map<size_t, size_t> sectionAt_;  // file offset → index in scan_.sections
  std::map<size_t, size_t> objectAt_;   // file offset → index in scan_.objects
  std::set<size_t> listed_;             // objects some in-use entry points at
  PdfCheckResult result_;
};

}  // namespace

// The result owns its strings, so the caller's bytes need not outlive this call.
PdfCheckResult CheckPdf(std::string_view bytes) { return Checker(bytes).Run(); }

PdfCheckResult CheckPdfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file becomes a problem instead of an exception, so ok() is false and the report
  // names the path.
  if (!in) {
    PdfCheckResult result;
    result.problems.push_back("cannot read " + path);
    return result;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return CheckPdf(bytes);
}

}  // namespace zq::test
