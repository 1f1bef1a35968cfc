// Writes the seed corpora of the fuzz targets from the host builders:
// zq_fuzz_seeds DIRECTORY (the fuzz/corpus folder).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/amplifying_pictures.h"
#include "host/attachment_block.h"
#include "host/emf_builder.h"
#include "host/emf_picture_records.h"
#include "host/emfplus_records.h"
#include "host/picture_records.h"
#include "host/settings_builder.h"

namespace {

using zq::host::AttachmentEntry;
using zq::host::Bytes;
using zq::host::EmfBuilder;

void WriteSeed(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
}

// The records of a metafile without its header and end-of-file record: the
// export target adds those itself.
Bytes RecordsOf(const EmfBuilder& builder) {
  const Bytes all = builder.Finish();
  return Bytes(all.begin() + zq::host::kEmfHeaderSize, all.end() - zq::host::kEmfEofSize);
}

void AppendBlock(Bytes& out, const Bytes& block) {
  out.push_back(static_cast<uint8_t>(block.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(block.size() >> 8));
  out.insert(out.end(), block.begin(), block.end());
}

Bytes Utf16(const std::u16string& text) {
  Bytes bytes(text.size() * 2 + 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

Bytes Prefixed(uint8_t first, const Bytes& rest) {
  Bytes bytes{first};
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

zq::host::LogFont Font(std::u16string_view face, int32_t height, uint8_t charset = 0) {
  zq::host::LogFont font;
  font.face = face;
  font.height = height;
  font.charset = charset;
  return font;
}

// Text in the fixture faces and the office faces the configuration maps.
EmfBuilder TextPage() {
  EmfBuilder e;
  e.PageStart(0, 0, 12240, 15840).SetBkMode(1).SetTextColor(0x000080);
  e.CreateFont(1, Font(u"ZQ Test", -240)).SelectObject(1).ExtTextOutW(1440, 1440, u"AB C");
  const int32_t advances[] = {200, 200, 200};
  zq::host::LogFont bold = Font(u"Arial", -360);
  bold.weight = 700;
  bold.italic = 1;
  e.CreateFont(2, bold)
      .SelectObject(2)
      .ExtTextOutW(1440, 2880, u"Wa\u00e9", advances);
  e.CreateFont(3, Font(u"ZQ Symbol", -200, 2)).SelectObject(3).ExtTextOutA(1440, 4320, "AB");
  e.CreateFont(4, Font(u"ZQ Cmap Twelve", -240)).SelectObject(4).ExtTextOutW(1440, 5760, u"A\U0001F600");
  e.CreateFont(5, Font(u"WenQuanYi Zen Hei", -240, 128))
      .SelectObject(5)
      .ExtTextOutW(1440, 7200, u"\u4E2D\u6587");
  e.SelectStockObject(13).DeleteObject(1).PageEnd();
  return e;
}

// Links, a destination, an image hint and fills.
EmfBuilder MarkedPage() {
  EmfBuilder e;
  e.PageStart(0, 0, 0, 0)
      .LinkStart(1, u"https://example.test/a?b#c")
      .CreateFont(1, Font(u"DejaVu Sans", -240))
      .SelectObject(1)
      .ExtTextOutW(720, 720, u"link")
      .LinkEnd()
      .LinkStart(2, u"chapter one")
      .LinkEnd()
      .Destination(100, 200, u"chapter one")
      .ImageHint(1, 75)
      .CreateBrush(2, 0, 0x00FF00)
      .SelectObject(2)
      .BitBlt(RECT{100, 100, 2000, 900}, zq::host::rop::kPatCopy)
      .ImageHintReset()
      .SaveDc()
      .ExcludeClipRect(RECT{0, 0, 500, 500})
      .SetMapMode(8)
      .SetWindowExt(1000, 1000)
      .SetViewportExt(2000, 2000)
      .RestoreDc()
      .PageEnd();
  return e;
}

// Links over several lines and a page break, file and UNC targets, internal
// links to names defined later (and twice), and link and destination
// comments whose texts run off the end of their data.
EmfBuilder LinkPages() {
  using zq::host::ByteWriter;
  EmfBuilder e;
  e.PageStart(0, 0, 0, 0)
      .CreateFont(1, {.face = u"DejaVu Sans"})
      .SelectObject(1)
      .LinkStart(1, u"C:\\Docs\\Report.pdf#Chapter 2")
      .ExtTextOutW(720, 720, u"report")
      .ExtTextOutW(720, 1000, u"next line")
      .LinkEnd()
      .LinkStart(1, u"\\\\srv\\share\\a.doc")
      .ExtTextOutW(720, 1440, u"share")
      .LinkEnd()
      .LinkStart(2, u"later")
      .ExtTextOutW(720, 2000, u"jump")
      .LinkEnd()
      .Comment(ZQ_COMMENT_LINK_START, ByteWriter().U16(1).Utf16(u"http://cut.example/").Take())
      .Comment(ZQ_COMMENT_DESTINATION, ByteWriter().I32(-5).I32(99999).Utf16(u"cut").Take())
      .LinkStart(1, u"https://example.test/over/the/break")
      .ExtTextOutW(720, 16000, u"across")
      .PageEnd()
      .PageStart(1440, 720, 13346, 17557)
      .ExtTextOutW(1440, 1000, u"the break")
      .LinkEnd()
      .Destination(-500, 20000, u"later")
      .Destination(100, 100, u"later")
      .SelectStockObject(13)
      .DeleteObject(1)
      .PageEnd();
  return e;
}

// The drawing of a picture: shapes inside and outside path brackets, pens and
// brushes, transforms, clips, text and a bitmap (the fuzz target adds the
// page and the picture comments).
EmfBuilder PictureDrawing() {
  using namespace zq::host;
  EmfBuilder emf;
  const POINT points[] = {{100, 100}, {900, 200}, {500, 800}, {200, 600}};
  const uint8_t types[] = {6, 2, 4, 4, 4};
  emf.CreatePen(1, 0x00012200, 40, 0x0000FF).SelectObject(1);
  emf.CreateBrush(2, 0, 0x00FF00).SelectObject(2);
  BoxRecord(emf, emr::kRectangle, {100, 100, 900, 500});
  BoxRecord(emf, emr::kEllipse, {200, 200, 800, 800});
  RoundRectRecord(emf, {0, 0, 600, 400}, 100, 100);
  ArcRecord(emf, emr::kPie, {0, 0, 1000, 1000}, {1000, 500}, {500, 0});
  AngleArcRecord(emf, {500, 500}, 300, 45, 270);
  PolyRecord(emf, emr::kPolygon16, points);
  PolyPolyRecord(emf, emr::kPolyPolyline, std::vector<uint32_t>{2, 2}, points);
  MoveToRecord(emf, 10, 10);
  PolyDrawRecord(emf, emr::kPolyDraw, std::vector<POINT>{{10, 10}, {50, 50}, {90, 10}, {130, 50}, {170, 10}}, types);
  ValueRecord(emf, emr::kSetPolyFillMode, 2);
  emf.SaveDc();
  SetWorldTransformRecord(emf, Xform{0.5f, 0.5f, -0.5f, 0.5f, 1000, 0});
  BoundsRecord(emf, emr::kBeginPath);
  BoxRecord(emf, emr::kEllipse, {0, 0, 400, 400});
  LineToRecord(emf, 800, 0);
  BoundsRecord(emf, emr::kCloseFigure);
  BoundsRecord(emf, emr::kEndPath);
  BoundsRecord(emf, emr::kStrokeAndFillPath);
  IntersectClipRecord(emf, {0, 0, 2000, 2000});
  ModifyWorldTransformRecord(emf, Xform{2, 0, 0, 2, 0, 0}, 2);
  emf.RestoreDc(-1);
  emf.CreateFont(3, LogFont{}).SelectObject(3).SetBkMode(2).SetTextColor(0x800000);
  emf.ExtTextOutW(300, 900, u"Chart");
  const Dib dib = MakeDib(4, 4, 24);
  emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcCopy, dib);
  return emf;
}

// The fills and bitmaps of a picture: a mask pair, blits of palette and
// high-colour bitmaps, a pattern brush and gradient rectangles and triangles.
EmfBuilder PictureFills() {
  using namespace zq::host;
  EmfBuilder emf;
  const uint32_t blackWhite[] = {0, 0xFFFFFF};
  const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
  emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcPaint, MakeDib(4, 4, 1, blackWhite, Bytes(16, 0xC0)));
  emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcAnd, MakeDib(4, 4, 4, colours));
  BitBltBitmap(emf, {400, 0, 800, 400}, rop::kSrcCopy, MakeDib(4, -4, 8, colours));
  emf.StretchBlt({0, 400, 400, 800}, {0, 400, 400, 800}, rop::kSrcCopy, nullptr);
  const Dib high = MakeDib(3, 2, 16);
  emf.StretchBlt({400, 400, 800, 800}, {400, 400, 800, 800}, rop::kSrcCopy, &high);
  emf.CreateBrush(1, 2, 0x00FF00, 9).SelectObject(1).BitBlt({800, 0, 1200, 400}, rop::kPatCopy);
  emf.CreateDibPatternBrush(2, MakeDib(8, 8, 1, blackWhite, Bytes(32, 0x55))).SelectObject(2);
  emf.BitBlt({800, 400, 1200, 800}, rop::kBlackness);
  const GradientVertex vertices[] = {{0, 800, 0xFF00, 0, 0}, {800, 1200, 0, 0, 0xFFFF}, {0, 1200, 0, 0xFFFF, 0}};
  const uint32_t rects[] = {0, 1};
  const uint32_t triangles[] = {0, 1, 2};
  GradientFill(emf, 0, vertices, rects);
  GradientFill(emf, 1, vertices, rects);
  GradientFill(emf, 2, vertices, triangles);
  return emf;
}

// A page holding the given drawing as a picture, as the host frames it.
Bytes PicturePage(const EmfBuilder& drawing) {
  EmfBuilder e;
  e.PageStart(0, 0, 12240, 15840).PictureStart({720, 720, 8640, 7920}).RawBytes(RecordsOf(drawing));
  return RecordsOf(e.PictureEnd().PageEnd());
}

// A dual EMF+ picture: the EMF+ records and the EMF records that draw the same.
EmfBuilder EmfPlusDrawing() {
  using namespace zq::host;
  EmfBuilder emf;
  const EmfPlusPoint wave[] = {{100, 600}, {300, 400}, {500, 700}, {700, 450}};
  EmfPlusWriter(emf)
      .Header(true)
      .SolidBrush(0, 0xFF2060A0)
      .LinearGradientBrush(1, {0, 0, 400, 200}, 0xFFFF0000, 0x800000FF, 1)
      .LinearGradientPen(2, 12, {0, 0, 800, 100}, 0xFF00FF00, 0xFF000000, 0)
      .FillRect(0, {50, 50, 300, 200})
      .FillRect(1, {400, 50, 300, 200})
      .DrawLines(2, wave);
  emf.CreateBrush(1, 0, 0xA06020).SelectObject(1);
  BoxRecord(emf, emr::kRectangle, {50, 50, 350, 250});
  EmfPlusWriter(emf).EndOfFile();
  return emf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zq_fuzz_seeds CORPUS-FOLDER\n");
    return 2;
  }
  const std::filesystem::path corpus(argv[1]);

  const std::filesystem::path metafiles = corpus / "export_metafile";
  WriteSeed(metafiles, "one_page", RecordsOf(EmfBuilder().PageStart(0, 0, 0, 0).PageEnd()));
  WriteSeed(metafiles, "two_pages_states",
            RecordsOf(EmfBuilder()
                          .PageStart(0, 0, 12240, 15840)
                          .SaveDc()
                          .SetTextColor(0x0000FF)
                          .SetBkMode(1)
                          .RestoreDc()
                          .PageEnd()
                          .PageStart(100, 100, 11000, 9000)
                          .PageEnd()));
  WriteSeed(metafiles, "open_page", RecordsOf(EmfBuilder().PageStart(0, 0, 0, 0).SaveDc()));
  WriteSeed(metafiles, "text", RecordsOf(TextPage()));
  WriteSeed(metafiles, "marks", RecordsOf(MarkedPage()));
  WriteSeed(metafiles, "links", RecordsOf(LinkPages()));
  WriteSeed(metafiles, "picture", PicturePage(PictureDrawing()));
  WriteSeed(metafiles, "picture_fills", PicturePage(PictureFills()));
  WriteSeed(metafiles, "emfplus_picture", PicturePage(EmfPlusDrawing()));

  const std::filesystem::path pictures = corpus / "picture_records";
  WriteSeed(pictures, "drawing", RecordsOf(PictureDrawing()));
  WriteSeed(pictures, "fills_and_bitmaps", RecordsOf(PictureFills()));
  WriteSeed(pictures, "path_bracket",
            RecordsOf(EmfBuilder().Record(emr::kBeginPath).Record(emr::kRectangle, Bytes(16, 0)).Record(emr::kEndPath)
                          .Record(emr::kSelectClipPath, Bytes{1, 0, 0, 0})));
  // Records that would repeat earlier work: a finished path painted again,
  // and saved states past their depth.
  EmfBuilder repainted;
  repainted.Record(emr::kBeginPath);
  zq::host::PolyRecord(repainted, emr::kPolylineTo16, std::vector<POINT>(64, POINT{100, 200}));
  for (int i = 0; i < 16; ++i) repainted.Record(emr::kEndPath).Record(emr::kFillPath);
  WriteSeed(pictures, "repainted_path", RecordsOf(repainted));
  EmfBuilder saved;
  for (int i = 0; i < 1100; ++i) saved.SaveDc();
  WriteSeed(pictures, "saved_states", RecordsOf(saved.RestoreDc(-3)));

  // Pictures whose records make earlier work repeat, a few pieces each: the
  // EMF ones as picture records and whole pages, the EMF+ ones as EMF+
  // records after the header.
  const std::filesystem::path plusRecords = corpus / "emfplus_records";
  for (const zq::host::AmplificationShape& shape : zq::host::AmplificationShapes()) {
    std::string name = std::string("amplifying_") + shape.name;
    for (char& c : name)
      if (c == ' ') c = '_';
    const uint32_t pieces = shape.kind == zq::host::Amplification::kPictureContent ? 2 : 16;
    if (shape.emfPlus) WriteSeed(plusRecords, name, zq::host::AmplifyingEmfPlusRecords(shape.kind, pieces));
    else WriteSeed(pictures, name, RecordsOf(zq::host::AmplifyingDrawing(shape.kind, pieces)));
    WriteSeed(metafiles, name, PicturePage(zq::host::AmplifyingDrawing(shape.kind, pieces)));
  }

  // The first byte holds the options: 1 PDF/A, 2 a document location.
  const std::filesystem::path attachments = corpus / "attachment_block";
  AttachmentEntry plain;
  plain.name = u"notes.txt";
  plain.data = Bytes{'h', 'i', '\n'};
  AttachmentEntry described;
  described.name = u"C:\\data\\table.csv";
  described.description = u"The table";
  described.relationship = u"Data";
  described.mimeType = u"text/csv";
  described.data = Bytes{'1', ',', '2', '\n'};
  described.created = zq::host::FileTimeOf(2024, 5, 6, 10, 15, 30);
  described.modified = zq::host::FileTimeOf(2024, 5, 7, 11, 0, 0);
  AttachmentEntry relative;
  relative.name = u"../sub/r\u00e9sum\u00e9.pdf";
  relative.mimeType = u"application/pdf";
  relative.xmp = u"<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                 u"<dc:title>x</dc:title></rdf:Description>";
  relative.data = Bytes{'%', 'P', 'D', 'F'};
  AttachmentEntry fromFile;
  fromFile.name = u"file.bin";
  fromFile.file = reinterpret_cast<HANDLE>(static_cast<intptr_t>(1));  // the target's own file
  WriteSeed(attachments, "one", Prefixed(0, zq::host::BuildAttachmentBlock({plain})));
  WriteSeed(attachments, "pdfa_three", Prefixed(3, zq::host::BuildAttachmentBlock({described, relative, plain})));
  WriteSeed(attachments, "file", Prefixed(2, zq::host::BuildAttachmentBlock({fromFile, relative}, 12)));

  // UTF-16: the document location, a zero unit, the reference.
  const std::filesystem::path uris = corpus / "uri";
  const std::pair<const char*, std::u16string> pairs[] = {
      {"http", std::u16string(u"https://user:pw@example.test:8080/a/b/c.doc?q=1#f") + u'\0' + u"../d/./e%20f.txt"},
      {"drive", std::u16string(u"C:\\Docs\\Sub\\") + u'\0' + u"..\\x\\y.doc"},
      {"unc", std::u16string(u"\\\\server\\share\\dir") + u'\0' + u"//other/p?x#y"},
      {"file", std::u16string(u"file:///C:/dir/%41b/") + u'\0' + u"mailto:a@b.test"},
      {"odd", std::u16string(u"x:%zz\u00e9 \t") + u'\0' + u"#frag"},
  };
  for (const auto& [name, text] : pairs) {
    Bytes bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    WriteSeed(uris, name, bytes);
  }

  // The fixture fonts: simple, CFF, collection, format 12 and 14 maps,
  // symbol and Macintosh maps, and a few of the malformed ones.
  const std::filesystem::path fonts = corpus / "font_program";
  for (const char* name : {"zq-test.ttf", "zq-cff.otf", "zq-collection.ttc", "zq-cmap12-only.ttf", "zq-symbol.ttf",
                           "zq-mac-cmap.ttf", "zq-mono.ttf", "zq-bad-cmap14.ttf", "zq-bad-loca.ttf"}) {
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file(std::filesystem::path(ZQ_FIXTURES_DIR) / "fonts" / name, fonts / name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  const std::filesystem::path settings = corpus / "settings_record";
  zq::host::SettingsBuilder record;
  record.SetPageSize(12240, 15840).SetBackground(0x00FFEEDD).SetFlags(0x80 | 0x2000000);
  Bytes seed(record.data(), record.data() + ZQ_SETTINGS_MIN_SIZE);
  AppendBlock(seed, Utf16(u"A title"));
  Bytes information;
  for (const std::u16string& text :
       {std::u16string(u"2024-05-06T10:15:30Z"), std::u16string(u"2024-05-07"), std::u16string(u"Author"),
        std::u16string(u"Subject"), std::u16string(u"Creator"), std::u16string(u"one\ttwo")}) {
    const Bytes piece = Utf16(text);
    information.insert(information.end(), piece.begin(), piece.end());
  }
  AppendBlock(seed, information);
  AppendBlock(seed, zq::host::BuildSignatureEntryBlock({{reinterpret_cast<const void*>(0x1000), u"Field", u""}}));
  AppendBlock(seed, {});
  AppendBlock(seed, Utf16(u"https://example.test/docs/"));
  AppendBlock(seed, Utf16(u"app.alert('x');"));
  WriteSeed(settings, "full", seed);
  WriteSeed(settings, "empty", Bytes(ZQ_SETTINGS_MIN_SIZE, 0));
  std::printf("seeds written to %s\n", corpus.c_str());
  return 0;
}
