/*
 * Builds name trees of chosen sizes through the exporter, finishes the PDF, parses it back, and
 * compares the tree found there with a compact text of its nodes. Generated keys sort in index
 * order, so the names collected by the walk must come out as k0000, k0001 and so on, which shows
 * loss, duplication and misplacement at once. The walk follows object references from the root, so
 * it sees what a reader of the file would see rather than the writer's own bookkeeping. The last
 * test skips the parser and compares raw bytes, since there the encoding of the keys is the point.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "document/name_tree.h"
#include "exporter_fixture.h"
#include "tests/support/pdf_checker.h"

namespace {

using zq::test::PdfModel;

// Four padded digits make text order equal number order up to 9999, and the patterns in Describe
// accept exactly four. The buffer holds 'k', the 20 digits of the largest 64-bit value and the
// terminator.
std::string KeyText(size_t i) {
  char text[24];
  std::snprintf(text, sizeof text, "k%04zu", i);
  return text;
}

std::u16string Key(size_t i) {
  const std::string text = KeyText(i);
  return std::u16string(text.begin(), text.end());
}

// The tree's shape: "{first..last}" for /Limits, "N<count>" for a leaf's
// names, "K(...)" for kids, walking from the root object.
std::string Describe(const PdfModel& model, uint32_t number, std::vector<std::string>& keys) {
  // A reference to an object that the model lacks shows up as "?" in the shape, so a dangling kid
  // fails the comparison instead of crashing the walk.
  const zq::test::PdfObject* object = model.Find(number);
  if (object == nullptr) return "?";
  std::string out;
  std::smatch match;
  // A root is expected without /Limits, so no braces appear for it: "N32" is a root that holds its
  // names itself, "{k0000..k0031}N32" a leaf below another node.
  if (std::regex_search(object->text, match, std::regex(R"(/Limits \[\((k\d{4})\)\((k\d{4})\)\])")))
    out += "{" + match[1].str() + ".." + match[2].str() + "}";
  const size_t names = object->text.find("/Names [");
  const size_t kids = object->text.find("/Kids [");
  if (names != std::string::npos) {
    // Cutting at the first closing bracket keeps the pattern from counting entries outside this
    // array.
    const std::string array = object->text.substr(names, object->text.find(']', names) - names);
    const std::regex entry(R"(\((k\d{4})\) (\d+) 0 R)");
    size_t count = 0;
    for (auto it = std::sregex_iterator(array.begin(), array.end(), entry); it != std::sregex_iterator(); ++it) {
      keys.push_back((*it)[1].str());
      ++count;
    }
    out += "N" + std::to_string(count);
  } else if (kids != std::string::npos) {
    const std::string array = object->text.substr(kids, object->text.find(']', kids) - kids);
    const std::regex reference(R"((\d+) 0 R)");
    out += "K(";
    bool first = true;
    for (auto it = std::sregex_iterator(array.begin(), array.end(), reference); it != std::sregex_iterator(); ++it) {
      if (!first) out += ",";
      first = false;
      // Kids are visited left to right and depth first, and all calls share one key list, so the
      // list ends up in the order of the tree.
      out += Describe(model, static_cast<uint32_t>(std::stoul((*it)[1].str())), keys);
    }
    out += ")";
  }
  return out;
}

struct TreeResult {
  std::string shape;
  std::vector<std::string> keys;
  uint32_t root = 0;
  std::string pdf;
};

// Runs one tree through the whole path: sorted entries, writer, finished file, checker,
// description. The root's last index must be n - 1, with 0 standing in for an empty tree, where n
// - 1 would wrap around.
TreeResult WriteTree(size_t n, uint32_t mode = 0) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  fixture.AddPage();
  std::vector<NameTreeEntry> entries(n);
  for (size_t i = 0; i < n; ++i) {
    entries[i].key = Key(i);
    entries[i].object = 1;  // every key names the graphics state: any object serves
  }
  NameTreeNode root;
  EXPECT_TRUE(e.WriteNameTree(root, entries, mode));
  TreeResult result;
  result.root = root.object;
  EXPECT_EQ(root.last, n == 0 ? 0 : n - 1);
  result.pdf = fixture.Finish();
  const zq::test::PdfCheckResult checked = zq::test::CheckPdf(result.pdf);
  EXPECT_TRUE(checked.ok()) << checked.Report();
  result.shape = Describe(checked.model, root.object, result.keys);
  return result;
}

// Both ends are inclusive: Leaf(32, 33) gives "{k0032..k0033}N2".
std::string Leaf(size_t first, size_t last) {
  return "{" + KeyText(first) + ".." + KeyText(last) + "}N" + std::to_string(last - first + 1);
}

// The sizes sit around the limit of 32 names. Up to 32 the root holds the names itself. A single
// name left over joins the leaf before it, so 33 gives one leaf of 33 and 65 gives leaves of 32
// and 33. Two left over are enough for a leaf of their own, as 34 and 66 show. From two leaves on,
// a node with limits stands between them and the root.
TEST(NameTree, ShapesByEntryCount) {
  const std::pair<size_t, std::string> cases[] = {
      {0, "N0"},
      {1, "N1"},
      {32, "N32"},
      {33, "K(" + Leaf(0, 32) + ")"},
      {34, "K({k0000..k0033}K(" + Leaf(0, 31) + "," + Leaf(32, 33) + "))"},
      {64, "K({k0000..k0063}K(" + Leaf(0, 31) + "," + Leaf(32, 63) + "))"},
      {65, "K({k0000..k0064}K(" + Leaf(0, 31) + "," + Leaf(32, 64) + "))"},
      {66, "K({k0000..k0065}K(" + Leaf(0, 31) + "," + Leaf(32, 63) + "," + Leaf(64, 65) + "))"},
  };
  for (const auto& [n, shape] : cases) {
    const TreeResult tree = WriteTree(n);
    EXPECT_EQ(tree.shape, shape) << n << " entries";
    ASSERT_EQ(tree.keys.size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(tree.keys[i], KeyText(i));
  }
}

TEST(NameTree, ThousandEntriesGetAnIntermediateLevel) {
  const TreeResult tree = WriteTree(1100);
  // 35 leaves (34 of 32, one of 12), two intermediate nodes of 32 and 3
  // leaves, the top-level node over both, and the root above it.
  std::string first = "{k0000..k1023}K(";
  for (size_t leaf = 0; leaf < 32; ++leaf) first += (leaf ? "," : "") + Leaf(32 * leaf, 32 * leaf + 31);
  first += ")";
  const std::string second = "{k1024..k1099}K(" + Leaf(1024, 1055) + "," + Leaf(1056, 1087) + "," + Leaf(1088, 1099) + ")";
  EXPECT_EQ(tree.shape, "K({k0000..k1099}K(" + first + "," + second + "))");
  EXPECT_EQ(tree.keys.size(), 1100u);

  // Written bottom-up: the root is the last object before the pages tree.
  const PdfModel model = zq::test::CheckPdf(tree.pdf).model;
  for (const auto& [number, object] : model.objects) {
    const bool node = object.text.find("/Names [") != std::string::npos || object.text.find("/Kids [") != std::string::npos;
    // The pages tree has /Kids too and is written after the name tree, so it must be left out of
    // the numbering check.
    if (node && object.text.find("/Type/Pages") == std::string::npos) {
      EXPECT_LE(number, tree.root);
    }
  }
  // Arrays break their lines past 128 columns, between items only.
  std::istringstream lines(tree.pdf);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(k") != std::string::npos) {
      // An item such as "(k0000) 1 0 R" takes 13 characters, so a line that passes 128 with its
      // last item still ends within the 20 allowed.
      EXPECT_LE(line.size(), 128u + 20u) << line;
    }
  }
}

// With mode 0 the choice is made per key: "a" stays a plain literal, while the Greek letter U+03B2
// becomes the bytes FE FF 03 B2, a byte order mark and big-endian UTF-16. kUtf16 forces that form
// on "a" as well.
TEST(NameTree, KeysFollowTheTextStringMode) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  const std::vector<NameTreeEntry> entries = {{1, u"a"}, {2, u"\u03B2"}};
  const uint64_t start = e.OutputPosition();
  NameTreeNode root;
  e.WriteNameTree(root, entries, 0);
  EXPECT_EQ(fixture.Since(start), std::to_string(root.object) +
                                      " 0 obj\n<<\n/Names [(a) 1 0 R(\xFE\xFF\x03\xB2) 2 0 R]\n>>\nendobj\n");
  const uint64_t again = e.OutputPosition();
  e.WriteNameTree(root, {{1, u"a"}}, StringMode::kUtf16);
  // The length of 4 is needed because the expected key contains a zero byte, at which a plain C
  // string would end.
  EXPECT_NE(fixture.Since(again).find("/Names [(" + std::string("\xFE\xFF\0a", 4) + ") 1 0 R]"), std::string::npos);
}

}  // namespace
