/*
 * Checks the binary document format from both sides: bytes go through ReadDocumentBytes into a
 * CVantorelDoc, and WriteDocumentBytes turns a document back into bytes. Inputs are composed with
 * the CFileBytes builder or read from stored files, and the result is judged as the text
 * DescribeDocument gives, so one string compares options, ids, nesting and selection at once. A
 * table covers versions 0 to 2 and malformed files, golden files pin the stored bytes, and a
 * generated outline shows that file ids only connect records. Further tests cover saving, the box
 * width limits and what observers hear of a load.
 */
#include "TestFiles.h"
#include "TestOutline.h"

#include "model/BankInvariants.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Expected for versions outside 0 to 2 and for files that end before the data their version needs.
// A file of no bytes is not refused: it loads as a new document.
const char* const kUnexpected = "Unexpected file format.";
// Expected by StringLengthAtTheLimit alone. StringLongerThanTheFile, which also announces more
// text than the file holds, gives kUnexpected instead, so the two kinds of refusal must stay
// apart.
const char* const kFailedToOpen = "Failed to open document.";

// A new document saved at once.
const QByteArray kNewDocumentFile("\x02\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00"
                                "\x00\x00\x00\x00\x08\x54\x69\x74\x6C\x65\x30\x30\x31\x0A\x43\x6F"
                                "\x6E\x74\x65\x6E\x74\x30\x30\x31\x01\x00\x00\x00\x00\x00\x00\x00"
                                "\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x40",
                                64);

// The bytes add up as little-endian fields: version 2 (4), record kind 1, file id 1 and two empty
// links (16), title and content each behind a length byte (1 + 8 and 1 + 10), expanded value 1
// (4), kind 0 ending the list (4), layout 1 and numbering 0 (8), and the box width 20.0 as a
// double (8). That makes 4 + 16 + 9 + 11 + 4 + 4 + 8 + 8 = 64.
TEST(DocumentFile, ANewDocumentSavedAtOnceIsThis64ByteFile)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    // Compared as spaced hex text, so that a failure prints bytes that can be read against the
    // array above.
    EXPECT_EQ(WriteDocumentBytes(doc).toHex(' '), kNewDocumentFile.toHex(' '));
}

TEST(DocumentFile, The64ByteFileReadsBackAsANewDocument)
{
    CVantorelDoc doc;
    QString strError;
    // Starts at a value other than 2, so the check below proves that the reader wrote it.
    int nVersion = -1;
    ASSERT_TRUE(ReadDocumentBytes(doc, kNewDocumentFile, strError, &nVersion)) << strError.toStdString();
    EXPECT_EQ(nVersion, 2);
    EXPECT_EQ(DescribeDocument(doc), kNewDocument);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(WriteDocumentBytes(doc), kNewDocumentFile);
}

// ---- one table of files: what each loads as, or the exact message ----------------

struct LoadCase
{
    // Becomes the last part of the test name, so it must be unique in the table and hold only what
    // GoogleTest accepts there: letters, digits and underscores.
    const char* pszName;
    QByteArray bytes;
    // DescribeDocument of the loaded document, or the error text.
    std::string expected;
    // -1 when the file is too short to hold a version, as in EmptyFile. VersionNegative expects -1
    // as well, but there it is the number read: a refused version is still reported, so
    // VersionThree expects 3.
    int nVersion; // as ReadDocumentBytes reports it
};

class DocumentLoad : public testing::TestWithParam<LoadCase>
{
};

TEST_P(DocumentLoad, GivesTheOutlineOrTheMessage)
{
    const LoadCase& c = GetParam();
    CVantorelDoc doc;
    QString strError;
    // No case expects -99, so a reader that left the version unset would fail here whether the
    // load succeeds or not.
    int nVersion = -99;
    const bool bLoaded = ReadDocumentBytes(doc, c.bytes, strError, &nVersion);
    // One comparison serves both outcomes: a load that should have been refused shows its outline
    // against the message, and a refusal that should have loaded shows its message against the
    // outline.
    EXPECT_EQ(bLoaded ? DescribeDocument(doc) : strError.toStdString(), c.expected);
    EXPECT_EQ(nVersion, c.nVersion);
    if (bLoaded) {
        EXPECT_TRUE(strError.isEmpty());
        EXPECT_FALSE(doc.IsModified());
        // The links were taken from file data, and some cases name an item as its own parent or
        // sibling, so the structure is checked as well as the text. An empty string means that no
        // violation was found.
        EXPECT_EQ(CheckBankInvariants(doc.m_bank), "");
        // Whatever loaded saves and loads again.
        CVantorelDoc again;
        // Equal bytes are not asked for: the input may be of version 0 or 1, or hold unlinked
        // items, which a save does not bring back.
        EXPECT_TRUE(ReadDocumentBytes(again, WriteDocumentBytes(doc), strError)) << strError.toStdString();
    }
}

// Instance takes file id, previous sibling, parent, title, content and expanded value; Reference
// has its target before the content; End closes the list and adds layout, numbering and box width.
// A link of 0 means none: Instance(2, 1, 0, "B") puts B behind item 1, Instance(2, 0, 1, "A1")
// puts A1 under it. Raw Int, Double and Bytes calls build records that break off or that the
// helpers would not write.
std::vector<LoadCase> MakeLoadCases()
{
    const double dInf = std::numeric_limits<double>::infinity();
    // In the outline text a line holds the item's id, title/content, then - if folded and s if
    // selected; leading spaces give the depth and @n the target of a reference copy. The number
    // after next is the id the next new item gets. It also counts items that were read but never
    // linked: LinksToIdsNeverRead shows only items 1 and 4, yet next is 5.
    const std::string a = "layout 1 numbering 0 width 20 next 2\n1 A/a s\n";
    // Items are numbered in the order they are read, whatever their file ids. In
    // Version1ContentFill the file ids 5, 1, 3, 4, 6, 7 become 1 to 6. The second record targets
    // file id 3, the third record, so it shows @3, and its content is found through that copy in
    // a5. File id 9 was never read, which gives @0. The last two point at each other, so no
    // instance is reached and their content stays empty.
    return {
        // Versions.
        {"EmptyFile", QByteArray(), kNewDocument, -1},
        {"VersionCutShort", QByteArray("\x02\x00", 2), kUnexpected, -1},
        {"VersionThree", CFileBytes(3).Instance(1, 0, 0, "A").End(), kUnexpected, 3},
        {"VersionNegative", CFileBytes(-1).Instance(1, 0, 0, "A").End(), kUnexpected, -1},
        {"VersionHuge", CFileBytes(0x7fffffff), kUnexpected, 0x7fffffff},
        {"Version0", CFileBytes(0).Instance(1, 0, 0, "A", "a").Instance(2, 0, 1, "A1").End(),
         "layout 1 numbering 0 width 20 next 3\n1 A/a s\n 2 A1/\n", 0},
        {"Version0StoresNothingAfterTheList", CFileBytes(0).Instance(1, 0, 0, "A", "a").End().Bytes("junk"), a, 0},
        {"Version1", CFileBytes(1).Instance(1, 0, 0, "A", "a", 0).Reference(2, 1, 0, 1).End(2, 1),
         "layout 2 numbering 1 width 20 next 3\n1 A/a - s\n2 @1 A/a\n", 1},
        {"Version2", CFileBytes(2).Instance(1, 0, 0, "A", "a", 0).Reference(2, 1, 0, 1, "r").End(2, 1, 7.25),
         "layout 2 numbering 1 width 7.25 next 3\n1 A/a - s\n2 @1 A/r\n", 2},

        // An outline without items gets the item File New makes.
        {"Version0EmptyList", CFileBytes(0).End(), kNewDocument, 0},
        {"Version2EmptyListKeepsTheOptions", CFileBytes(2).End(2, 1, 30),
         "layout 2 numbering 1 width 30 next 2\n1 Title001/Content001 s\n", 2},
        {"NothingLinked", CFileBytes(2).Instance(1, 9, 0, "A").Instance(2, 0, 8, "B").End(), kNewDocument, 2},

        // Missing bytes.
        {"CutInTheTitle", CFileBytes(2).Int(1).Int(1).Int(0).Int(0).Bytes("\x05" "ab"), kUnexpected, 2},
        {"CutInTheHeader", CFileBytes(2).Int(1).Int(1).Int(0), kUnexpected, 2},
        {"CutBeforeTheEndMarker", CFileBytes(2).Instance(1, 0, 0, "A"), kUnexpected, 2},
        {"Version2CutInTheOptions", CFileBytes(2).Instance(1, 0, 0, "A").Int(0).Int(1), kUnexpected, 2},
        {"Version2CutInTheBoxWidth", CFileBytes(2).Instance(1, 0, 0, "A").Int(0).Int(1).Int(0).Int(0),
         kUnexpected, 2},
        {"Version1WithoutOptions", CFileBytes(1).Instance(1, 0, 0, "A").Int(0), kUnexpected, 1},
        {"StringLongerThanTheFile", CFileBytes(2).Int(1).Int(1).Int(0).Int(0).Bytes("\xff\xff\xff\xfe\xff\xff\xff"),
         kUnexpected, 2},
        {"StringLengthAtTheLimit",
         CFileBytes(2).Int(1).Int(1).Int(0).Int(0).Bytes(std::string_view(
             "\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x80\x00\x00\x00\x00", 15)),
         kFailedToOpen, 2},

        // Odd records.
        {"UnknownKindEndsTheList",
         CFileBytes(2).Instance(1, 0, 0, "A", "a").Int(7).Int(2).Int(1).Double(40).Instance(2, 1, 0, "B"),
         "layout 2 numbering 1 width 40 next 2\n1 A/a s\n", 2},
        {"KindTwoEndsAVersion0List", CFileBytes(0).Instance(1, 0, 0, "A", "a").Reference(2, 1, 0, 1), a, 0},
        {"FileIdZeroEndsTheList",
         CFileBytes(2).Instance(1, 0, 0, "A", "a").Instance(0, 1, 0, "Z").Int(2).Int(0).Double(20),
         "layout 2 numbering 0 width 20 next 3\n1 A/a s\n", 2},
        {"TopLevelItemsWithoutLinksGoInFront", CFileBytes(2).Instance(1, 0, 0, "A").Instance(2, 0, 0, "B").End(),
         "layout 1 numbering 0 width 20 next 3\n2 B/ s\n1 A/\n", 2},
        {"AnyNonZeroExpandedValue", CFileBytes(2).Instance(1, 0, 0, "A", "", 5).Instance(2, 1, 0, "B", "", 0).End(),
         "layout 1 numbering 0 width 20 next 3\n1 A/ s\n2 B/ -\n", 2},
        {"OptionsLoadUnmasked", CFileBytes(2).Instance(1, 0, 0, "A", "a").End(3, 2),
         "layout 3 numbering 2 width 20 next 2\n1 A/a s\n", 2},
        {"BothLinksGivenThePreviousSiblingWins",
         CFileBytes(2).Instance(1, 0, 0, "A").Instance(2, 0, 1, "A1").Instance(3, 1, 1, "B").End(),
         "layout 1 numbering 0 width 20 next 4\n1 A/ s\n 2 A1/\n3 B/\n", 2},
        // Links read before the second record with file id 1 go to the first
        // item, links read after it and every target go to the second.
        {"DuplicateFileIds",
         CFileBytes(2)
             .Instance(1, 0, 0, "A")
             .Instance(2, 0, 1, "A1")
             .Reference(5, 2, 1, 1, "early")
             .Instance(1, 0, 0, "B")
             .Instance(3, 0, 1, "B1")
             .Reference(4, 1, 0, 1, "late")
             .End(),
         "layout 1 numbering 0 width 20 next 7\n4 B/ s\n 5 B1/\n6 @4 B/late\n1 A/\n 2 A1/\n 3 @4 B/early\n", 2},

        // Only the items the id table holds at the end have their targets
        // translated: a reference copy whose file id a later record took
        // keeps the file id it read (here 20, which names no item).
        {"ADisplacedReferenceCopyKeepsItsTargetUntranslated",
         CFileBytes(2)
             .Instance(10, 0, 0, "A")
             .Instance(20, 10, 0, "B")
             .Reference(50, 20, 0, 20, "r")
             .Instance(50, 99, 0, "Z")
             .End(),
         "layout 1 numbering 0 width 20 next 5\n1 A/ s\n2 B/\n3 @20 (invalid)/r\n", 2},

        // Links and targets that name nothing usable.
        {"LinksToIdsNeverRead",
         CFileBytes(2).Instance(1, 0, 0, "A").Instance(2, 7, 0, "X").Instance(3, 0, 8, "Y").Reference(4, 1, 0, 9).End(),
         "layout 1 numbering 0 width 20 next 5\n1 A/ s\n4 @0 (invalid)/\n", 2},
        {"ChildrenOfAnUnlinkedItemStayWithIt",
         CFileBytes(2).Instance(1, 0, 0, "A").Instance(2, 7, 0, "X").Instance(3, 0, 2, "X1").Instance(4, 3, 0, "X2").End(),
         "layout 1 numbering 0 width 20 next 5\n1 A/ s\n", 2},
        {"AReferenceCopyAsParent",
         CFileBytes(2).Instance(1, 0, 0, "A").Reference(2, 1, 0, 1, "r").Instance(3, 0, 2, "C").Instance(4, 3, 0, "D").End(),
         "layout 1 numbering 0 width 20 next 5\n1 A/ s\n2 @1 A/r\n 3 C/\n 4 D/\n", 2},
        {"AnItemAsItsOwnParent", CFileBytes(2).Instance(1, 0, 0, "A").Instance(2, 0, 2, "B").End(),
         "layout 1 numbering 0 width 20 next 3\n1 A/ s\n", 2},
        {"AnItemAsItsOwnPreviousSibling", CFileBytes(2).Instance(1, 0, 0, "A").Instance(2, 2, 0, "B").End(),
         "layout 1 numbering 0 width 20 next 3\n1 A/ s\n", 2},
        {"ReferenceCopiesPointingAtEachOther",
         CFileBytes(2).Instance(1, 0, 0, "A").Reference(2, 1, 0, 3, "x").Reference(3, 2, 0, 2, "y").Reference(4, 3, 0, 4).End(),
         "layout 1 numbering 0 width 20 next 5\n1 A/ s\n2 @3 (invalid)/x\n3 @2 (invalid)/y\n4 @4 (invalid)/\n", 2},
        {"AChainOfReferenceCopies",
         CFileBytes(2).Instance(1, 0, 0, "A").Reference(2, 1, 0, 3, "x").Reference(3, 2, 0, 1, "y").End(),
         "layout 1 numbering 0 width 20 next 4\n1 A/ s\n2 @3 A/x\n3 @1 A/y\n", 2},

        // Version 1 reference copies take their content from their instance.
        {"Version1ContentFill",
         CFileBytes(1)
             .Instance(5, 0, 0, "A", "a5")
             .Reference(1, 5, 0, 3) // its target is a reference copy read later
             .Reference(3, 1, 0, 5)
             .Reference(4, 3, 0, 9) // its target is not in the file
             .Reference(6, 4, 0, 7) // two pointing at each other
             .Reference(7, 6, 0, 6)
             .End(),
         "layout 1 numbering 0 width 20 next 7\n1 A/a5 s\n2 @3 A/a5\n3 @1 A/a5\n4 @0 (invalid)/\n5 @6 (invalid)/\n"
         "6 @5 (invalid)/\n",
         1},

        // The box width is kept within 1 and 4096; not a number gives the default.
        {"BoxWidthNotANumber", CFileBytes(2).Instance(1, 0, 0, "A", "a").End(1, 0, std::nan("")), a, 2},
        {"BoxWidthInfinite", CFileBytes(2).Instance(1, 0, 0, "A", "a").End(1, 0, dInf),
         "layout 1 numbering 0 width 4096 next 2\n1 A/a s\n", 2},
        {"BoxWidthMinusInfinite", CFileBytes(2).Instance(1, 0, 0, "A", "a").End(1, 0, -dInf),
         "layout 1 numbering 0 width 1 next 2\n1 A/a s\n", 2},
        {"BoxWidthZero", CFileBytes(2).Instance(1, 0, 0, "A", "a").End(1, 0, 0.0),
         "layout 1 numbering 0 width 1 next 2\n1 A/a s\n", 2},
        {"BoxWidthBelowOne", CFileBytes(2).Instance(1, 0, 0, "A", "a").End(1, 0, 0.5),
         "layout 1 numbering 0 width 1 next 2\n1 A/a s\n", 2},
        {"BoxWidthHuge", CFileBytes(2).Instance(1, 0, 0, "A", "a").End(1, 0, 1e300),
         "layout 1 numbering 0 width 4096 next 2\n1 A/a s\n", 2},

        // Texts.
        {"WideTitle",
         CFileBytes(2)
             .Int(1).Int(1).Int(0).Int(0)
             .Bytes(std::string_view("\xff\xfe\xff\x02\xe5\x65\x2c\x67", 8)) // 日本
             .Str("c").Int(1)
             .End(),
         "layout 1 numbering 0 width 20 next 2\n1 \x93\xfa\x96\x7b/c s\n", 2},
        {"EmptyTexts", CFileBytes(2).Instance(1, 0, 0, "", "").End(), "layout 1 numbering 0 width 20 next 2\n1 / s\n",
         2},
    };
}

// The generator names each case by its pszName, so a failure reads
// Files/DocumentLoad.GivesTheOutlineOrTheMessage/EmptyFile and one case can be run by a filter.
INSTANTIATE_TEST_SUITE_P(Files, DocumentLoad, testing::ValuesIn(MakeLoadCases()),
                         [](const testing::TestParamInfo<LoadCase>& info) { return info.param.pszName; });

// Items under a reference copy are never shown, but they are part of the
// outline: a save writes them back exactly where the file had them.
TEST(DocumentFile, ItemsUnderAReferenceCopySaveBackUnchanged)
{
    // Equal bytes are possible only because the records already stand as a save writes them: each
    // item before its children, children before the next sibling, and file ids 1 to 7 in reading
    // order. A new record must keep to that.
    const QByteArray file = CFileBytes(2)
                                .Instance(1, 0, 0, "A")
                                .Reference(2, 1, 0, 1, "r")
                                .Instance(3, 0, 2, "C", "c", 0)
                                .Instance(4, 0, 3, "D")
                                .Reference(5, 3, 2, 3, "e")
                                .Instance(6, 0, 5, "F")
                                .Instance(7, 2, 0, "G")
                                .End();
    CVantorelDoc doc;
    QString strError;
    ASSERT_TRUE(ReadDocumentBytes(doc, file, strError)) << strError.toStdString();
    // A reference copy shows the title of its target but its own content: item 5 targets C and
    // holds "e", so it reads C/e.
    EXPECT_EQ(DescribeDocument(doc), "layout 1 numbering 0 width 20 next 8\n1 A/ s\n2 @1 A/r\n 3 C/c -\n  4 D/\n"
                                     " 5 @3 C/e\n  6 F/\n7 G/\n");
    EXPECT_EQ(WriteDocumentBytes(doc).toHex(' '), file.toHex(' '));
}

// ---- files of every version, kept in tests/data ----------------------------------

struct GoldenCase
{
    const char* pszFile;
    QByteArray bytes; // how the file was made
    std::string expected;
};

class GoldenFile : public testing::TestWithParam<GoldenCase>
{
};

// The same calls serve each version, and the expected outlines show what a version carries. The 0
// that folds A2 and the options 0 and 1 count from version 1 on, the width 32.5 only in version 2;
// otherwise the defaults appear, as width 20 does for version 1.
CFileBytes GoldenOutline(int nVersion)
{
    CFileBytes file(nVersion);
    file.Instance(1, 0, 0, "A", "a").Instance(2, 0, 1, "A1", "a1").Instance(3, 2, 1, "A2", "a2", 0);
    file.Instance(4, 0, 3, "A2a", "");
    // Kind two ends the list of a version 0 file, so writing this record there would cut off item
    // 6 behind it.
    if (nVersion >= 1)
        file.Reference(5, 3, 1, 2, "r");
    // Title bytes beyond ASCII and a line break in the content: both must survive loading. The
    // outline text shows the break as a backslash and an n, which keeps one item on one line.
    file.Instance(6, 1, 0, "B\x93\xfa\x96\x7b", "x\ny");
    file.End(0, 1, 32.5);
    return file;
}

TEST_P(GoldenFile, LoadsAsItsOutline)
{
    const GoldenCase& c = GetParam();
    const QByteArray file = ReadTestData(c.pszFile);
    // An empty file would load without an error as a new document, so it is stopped here, with the
    // name of the file.
    ASSERT_FALSE(file.isEmpty()) << c.pszFile;
    // Ties the stored file to the builder calls. If the builder or the file changes alone, this
    // fails before the outline can mislead.
    EXPECT_EQ(file.toHex(' '), c.bytes.toHex(' ')) << "the file is not the one the test describes";
    CVantorelDoc doc;
    QString strError;
    ASSERT_TRUE(ReadDocumentBytes(doc, file, strError)) << strError.toStdString();
    EXPECT_EQ(DescribeDocument(doc), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, GoldenFile,
    testing::Values(
        // Version 0: no reference copies, every item expanded, no options.
        GoldenCase{"outline-v0.vtl", GoldenOutline(0),
                   "layout 1 numbering 0 width 20 next 6\n1 A/a s\n 2 A1/a1\n 3 A2/a2\n  4 A2a/\n5 B\x93\xfa\x96\x7b/x\\ny\n"},
        // Version 1: the reference copy's content comes from A1; no box width.
        GoldenCase{"outline-v1.vtl", GoldenOutline(1),
                   "layout 0 numbering 1 width 20 next 7\n1 A/a s\n 2 A1/a1\n 3 A2/a2 -\n  4 A2a/\n 5 @2 A1/a1\n"
                   "6 B\x93\xfa\x96\x7b/x\\ny\n"},
        GoldenCase{"outline-v2.vtl", GoldenOutline(2),
                   "layout 0 numbering 1 width 32.5 next 7\n1 A/a s\n 2 A1/a1\n 3 A2/a2 -\n  4 A2a/\n 5 @2 A1/r\n"
                   "6 B\x93\xfa\x96\x7b/x\\ny\n"}),
    [](const testing::TestParamInfo<GoldenCase>& info) {
        // The index equals the version only while the cases above are listed from version 0
        // upwards without a gap.
        return "Version" + std::to_string(info.index);
    });

// ---- file ids are names only -------------------------------------------------------

// An outline of a few thousand records with every kind of link: siblings,
// children, reference copies, links and targets to ids read later or never,
// and ids taken over by later records (of instances only: a displaced
// reference copy keeps the file id of its target, which a renaming changes).
// Each id, link and target goes through rename.
QByteArray ManyLinksFile(NodeId (*rename)(NodeId))
{
    // kNoNode is passed through unchanged because it says that there is no link; a rename such as
    // 5000 - n would turn it into the id of an item.
    auto name = [rename](NodeId n) { return n == kNoNode ? kNoNode : rename(n); };
    CFileBytes file(2);
    constexpr NodeId kItems = 3000;
    // Indexed by the parent's number, with 0 for the top level; holds the file id last written
    // under that parent, which the next child names as its previous sibling.
    std::vector<NodeId> lastChild(kItems + 1, kNoNode);
    for (NodeId i = 1; i <= kItems; ++i) {
        // Puts items 3p to 3p + 2 under item p, so 3, 4 and 5 go under 1, while 1 and 2 are top
        // level. As i / 3 is less than i, a parent's number comes before those of its children.
        const NodeId nParent = i / 3;
        NodeId nPrev = lastChild[static_cast<size_t>(nParent)];
        NodeId nId = i;
        // Item 101 takes id 50 from an instance. Item 505 keeps its own id, because 505 / 2 = 252
        // is a multiple of 7 and so a reference copy.
        if (i % 101 == 0 && (i / 2) % 7 != 0)
            nId = i / 2; // takes over an instance's id
        // Item 211 names 216 as its previous sibling. Item 212 then links to 211 and stays
        // unlinked with it, so whole branches drop out of the outline as well.
        if (i % 211 == 0)
            nPrev = i + 5; // not read yet: the item stays unlinked
        lastChild[static_cast<size_t>(nParent)] = nId;
        // Each seventh record is a reference copy. Its target lies between 1 and kItems + 400 =
        // 3400: item 7 targets 92, which is read later, and item 238 targets 3095, which no record
        // has.
        if (i % 7 == 0)
            file.Reference(name(nId), name(nPrev), name(nParent), name((i * 13) % (kItems + 400) + 1), "r");
        else
            file.Instance(name(nId), name(nPrev), name(nParent), "t" + std::to_string(i), "", i % 5 != 0);
    }
    return file.End();
}

struct RenamingCase
{
    const char* pszName;
    // Must give different results for different ids and must not give 0 for ids 1 to 3400, since
    // file id 0 ends the list. Reversed stays within that: 5000 - 3400 = 1600. Sparse reaches 3400
    // * 7919 = 26924600, which still fits 32 bits.
    NodeId (*rename)(NodeId);
};

class FileIdRenaming : public testing::TestWithParam<RenamingCase>
{
};

TEST_P(FileIdRenaming, LoadsTheSameOutline)
{
    CVantorelDoc expected;
    CVantorelDoc renamed;
    QString strError;
    // The unrenamed file sets the standard. The lambda captures nothing, which is what lets it
    // convert to the plain function pointer ManyLinksFile takes.
    ASSERT_TRUE(ReadDocumentBytes(expected, ManyLinksFile([](NodeId n) { return n; }), strError));
    ASSERT_TRUE(ReadDocumentBytes(renamed, ManyLinksFile(GetParam().rename), strError)) << strError.toStdString();
    EXPECT_EQ(DescribeDocument(renamed), DescribeDocument(expected));
    // A save must not depend on the ids the file had, so the two documents also have to give
    // identical bytes, not just the same outline text.
    EXPECT_EQ(WriteDocumentBytes(renamed), WriteDocumentBytes(expected));
}

// Ids that arrive in any order, far beyond the number of records, sparse,
// near the largest id, or below zero.
INSTANTIATE_TEST_SUITE_P(
    Ids, FileIdRenaming,
    testing::Values(RenamingCase{"Reversed", [](NodeId n) { return 5000 - n; }},
                    RenamingCase{"LargeFirstThenCovered", [](NodeId n) { return 3 * n + 5000; }},
                    RenamingCase{"Sparse", [](NodeId n) { return n * 7919; }},
                    RenamingCase{"NearTheLargest", [](NodeId n) { return INT32_MAX - n; }},
                    RenamingCase{"Negative", [](NodeId n) { return -n; }}),
    [](const testing::TestParamInfo<RenamingCase>& info) { return info.param.pszName; });

TEST(DocumentFile, AVersion2FileInOrderSavesBackByteForByte)
{
    // The golden file has its records in document order with ids 1 to 6 and both links filled in,
    // the form a save produces.
    const QByteArray file = ReadTestData("outline-v2.vtl");
    CVantorelDoc doc;
    QString strError;
    ASSERT_TRUE(ReadDocumentBytes(doc, file, strError));
    EXPECT_EQ(WriteDocumentBytes(doc).toHex(' '), file.toHex(' '));
}

// ---- the writer --------------------------------------------------------------------

TEST(DocumentFile, SavingWritesBothLinksOnlyBitZeroOfTheOptionsAndTheTargetAsHeld)
{
    CVantorelDoc doc;
    // Each line becomes one item, numbered from 1: leading spaces give the depth, a trailing -
    // folds the item, and @A1 makes a reference copy of A1. The copy is on the fifth line, which
    // is why the cast of entity 5 below holds.
    BuildOutline(doc.m_bank, "A\n A1\n A2 -\n  A2a\n @A1\n");
    // Only bit zero is saved, so 2 is written as 0 and the 3 below as 1, the End(0, 1, 12.5) of
    // the expected file. Loading does not mask: OptionsLoadUnmasked keeps 3 and 2.
    doc.m_nLayoutOption = 2;
    doc.m_nNumberingOption = 3;
    doc.m_dBoxWidth = 12.5;
    auto* pRef = static_cast<CEntityReference*>(doc.GetEntity(5));
    pRef->SetContent("r");
    // Builds the whole expected file for a given target, so the two comparisons below differ in
    // that field alone.
    auto expected = [](NodeId nTarget) -> QByteArray {
        return CFileBytes(2)
            .Instance(1, 0, 0, "A", "Content001")
            .Instance(2, 0, 1, "A1", "Content002")
            .Instance(3, 2, 1, "A2", "Content003", 0)
            .Instance(4, 0, 3, "A2a", "Content004")
            .Reference(5, 3, 1, nTarget, "r")
            .End(0, 1, 12.5);
    };
    EXPECT_EQ(WriteDocumentBytes(doc).toHex(' '), expected(2).toHex(' '));

    // The target is written as held, even when it names nothing.
    pRef->SetTarget(999);
    EXPECT_EQ(WriteDocumentBytes(doc).toHex(' '), expected(999).toHex(' '));
}

TEST(DocumentFile, SavingAndLoadingRenumbersTheLinkedTree)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    // The new document's item has id 1, so these eight lines get ids 2 to 9: "Gone" is 3, A1 is 4,
    // A1a is 5 and C is 9.
    BuildOutline(doc.m_bank, "A\n Gone\n A1 -\n  A1a\n B\n @A1a\n @Gone\nC\n");
    // Delete "Gone" (it stays in the bank, unlinked) and fold "A1".
    CEntity* pGone = FindItem(doc.m_bank, "Gone");
    pGone->Unlink();
    FindItem(doc.m_bank, "C")->SetSelected(1);
    doc.m_dBoxWidth = 33.0;
    EXPECT_EQ(DescribeDocument(doc), "layout 1 numbering 0 width 33 next 10\n1 Title001/Content001 s\n2 A/Content002\n"
                                     " 4 A1/Content004 -\n  5 A1a/Content005\n 6 B/Content006\n 7 @5 A1a/Content005\n"
                                     " 8 @3 Gone/Content003\n9 C/Content009 s\n");

    // With "Gone" left out, reading closes the gap: A1 goes from 4 to 3, A1a from 5 to 4, and the
    // copy of A1a from 7 to 6 with its target now 4. The other copy loses its target 3 but keeps
    // Content003, because version 2 stores content with each copy.
    CVantorelDoc loaded;
    QString strError;
    ASSERT_TRUE(ReadDocumentBytes(loaded, WriteDocumentBytes(doc), strError)) << strError.toStdString();
    // Ids 1, 2, 3 ... in document order; the reference copy of the deleted
    // item has no target any more; only the first item is selected; the
    // folded branch kept its child.
    EXPECT_EQ(DescribeDocument(loaded), "layout 1 numbering 0 width 33 next 9\n1 Title001/Content001 s\n2 A/Content002\n"
                                        " 3 A1/Content004 -\n  4 A1a/Content005\n 5 B/Content006\n 6 @4 A1a/Content005\n"
                                        " 7 @0 (invalid)/Content003\n8 C/Content009\n");
    EXPECT_EQ(loaded.m_bank.GetItemCount(), 8u) << "the deleted item is not in the file";
    EXPECT_EQ(CheckBankInvariants(loaded.m_bank), "");
}

// ---- what holds over the format's own rules ----------------------------------------

TEST(DocumentFile, BoundBoxWidth)
{
    EXPECT_EQ(CVantorelDoc::BoundBoxWidth(20.0), 20.0);
    EXPECT_EQ(CVantorelDoc::BoundBoxWidth(1.0), 1.0);
    EXPECT_EQ(CVantorelDoc::BoundBoxWidth(0.999), 1.0);
    EXPECT_EQ(CVantorelDoc::BoundBoxWidth(-3.0), 1.0);
    EXPECT_EQ(CVantorelDoc::BoundBoxWidth(4096.0), 4096.0);
    EXPECT_EQ(CVantorelDoc::BoundBoxWidth(1e9), 4096.0);
    EXPECT_EQ(CVantorelDoc::BoundBoxWidth(std::numeric_limits<double>::infinity()), 4096.0);
    EXPECT_EQ(CVantorelDoc::BoundBoxWidth(-std::numeric_limits<double>::infinity()), 1.0);
    // Comparisons with not-a-number are false, so neither limit would catch it; it gets the width
    // of a new document instead.
    EXPECT_EQ(CVantorelDoc::BoundBoxWidth(std::nan("")), 20.0);
}

TEST(DocumentFile, ABoundedBoxWidthIsWhatIsSavedAgain)
{
    CVantorelDoc doc;
    QString strError;
    ASSERT_TRUE(ReadDocumentBytes(doc, CFileBytes(2).Instance(1, 0, 0, "A").End(1, 0, std::nan("")), strError));
    // The box width is the last field of a version 2 file. These eight bytes are 20.0, so the
    // bounded value is saved and not the one that was read.
    EXPECT_EQ(WriteDocumentBytes(doc).right(8), QByteArray("\x00\x00\x00\x00\x00\x00\x34\x40", 8));
}

TEST(DocumentFile, ReadingLeavesTheDocumentUnmodifiedAndTellsTheViews)
{
    struct Observer : CDocumentObserver
    {
        int nWrites = 0;
        bool bToldEverything = false;
        void DocumentModifiedFlagWritten() override { ++nWrites; }
        void DocumentNeedsRepaint(bool) override {}
        void DocumentItemsMoved() override {}
        // Collects with |= so that a later, smaller change cannot hide that everything was
        // reported once.
        void DocumentItemsChanged(const CItemChanges& changes) override { bToldEverything |= changes.IsEverything(); }
    } view;
    CVantorelDoc doc;
    doc.AddObserver(&view);
    // Changes are gathered until flushed. Without this the report left from creating the document
    // could arrive during the load and satisfy the check below.
    doc.FlushChanges(); // what the new document's bank told
    view.bToldEverything = false;
    QString strError;
    ASSERT_TRUE(ReadDocumentBytes(doc, CFileBytes(2).Instance(1, 0, 0, "A").End(1, 0, 20.0), strError));
    EXPECT_FALSE(doc.IsModified());
    // The number of flag writes is left open; the views only need at least one of them.
    EXPECT_GE(view.nWrites, 1);
    EXPECT_TRUE(view.bToldEverything) << "a loaded outline is new to the views as a whole";
    doc.RemoveObserver(&view);
}

TEST(DocumentFile, LoadingStopsAtTheEndOfTheOptions)
{
    // Bytes after the options are not read; nothing depends on them.
    CVantorelDoc doc;
    QString strError;
    // End() completes the options, so the text behind it must neither cause a refusal nor change
    // the outline.
    ASSERT_TRUE(ReadDocumentBytes(doc, CFileBytes(2).Instance(1, 0, 0, "A").End().Bytes("trailing"), strError));
    EXPECT_EQ(DescribeDocument(doc), "layout 1 numbering 0 width 20 next 2\n1 A/ s\n");
}

} // namespace
