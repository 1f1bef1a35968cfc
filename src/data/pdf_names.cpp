#include "data/pdf_names.h"

namespace {

constexpr const char* kNames[kPdfNameCount] = {
    "A", "AA", "AF", "AFRelationship", "AP", "AS", "AcroForm", "Annot", "Annots", "Ascent",
    "Author", "BBox", "BM", "Base", "BaseFont", "BitsPerComponent", "Border", "Btn", "ByteRange",
    "CIDFontType", "CIDFontType0C", "CIDSet", "CIDSystemInfo", "CIDToGIDMap", "CS", "CS1",
    "CapHeight", "Catalog", "Ch", "ColorSpace", "ContactInfo", "Contents", "Count", "CreationDate",
    "Creator", "D", "DA", "DCTDecode", "DL", "DR", "DV", "DW", "Desc", "DescendantFonts", "Descent",
    "Dest", "DestOutputProfile", "Dests", "DeviceGray", "DeviceRGB", "EF", "EmbeddedFile",
    "EmbeddedFiles", "Encoding", "Encrypt", "ExtGState", "F", "FRM", "FT", "Ff", "Fields",
    "Filespec", "Filter", "First", "FirstChar", "Flags", "FlateDecode", "Font", "FontBBox",
    "FontDescriptor", "FontFile", "FontName", "Form", "FormType", "GS", "GS1", "GoToR", "Group",
    "Height", "I", "Identity", "Image", "ImageB", "ImageC", "ImageI", "Indexed", "Info",
    "ItalicAngle", "JS", "JavaScript", "K", "Keywords", "Kids", "Lang", "Last", "LastChar",
    "Launch", "Length", "Length1", "Limits", "Link", "Location", "M", "MK", "Matrix", "Matte",
    "MediaBox", "Metadata", "ModDate", "N", "Name", "Names", "NeedAppearances", "Next", "Normal",
    "Nums", "Off", "On", "OpenAction", "Opt", "Ordering", "Outlines", "OutputIntent",
    "OutputIntents", "P", "PDF", "Page", "PageLabels", "Pages", "Params", "Parent", "Prev",
    "ProcSet", "Producer", "Q", "R", "Reason", "Rect", "Registry", "Resources", "Root", "S",
    "SMask", "Shading", "Sig", "SigFlags", "Size", "Standard", "StemV", "SubFilter", "Subject",
    "Subtype", "T", "Text", "Title", "ToUnicode", "Transparency", "TrueType", "Tx", "Type", "Type0",
    "Type1", "Type1C", "UF", "URI", "V", "W", "Widget", "Width", "Widths", "WinAnsiEncoding", "XML",
    "XObject", "XYZ", "endstream", "n", "stream",
};

}  // namespace

const char* PdfNameText(PdfName name) { return kNames[static_cast<uint8_t>(name)]; }
