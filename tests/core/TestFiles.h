#pragma once

#include "model/TreeNode.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

class CVantorelDoc;

// Builds the bytes of a document file field by field, by hand: the tests
// check the reader and the writer against this, not against each other.
class CFileBytes
{
public:
    // Starts with the version field.
    explicit CFileBytes(int32_t nVersion) : m_nVersion(nVersion) { Int(nVersion); }

    CFileBytes& Int(int32_t n);
    CFileBytes& Double(double d);
    CFileBytes& Bytes(std::string_view bytes);
    // A narrow archive string with the shortest length prefix.
    CFileBytes& Str(std::string_view text);

    // Item records laid out as the version stores them (version 0 has no
    // expanded field, version 1 no content of reference copies).
    CFileBytes& Instance(NodeId nId, NodeId nPrev, NodeId nParent, std::string_view title,
                         std::string_view content = "", int32_t nExpanded = 1);
    CFileBytes& Reference(NodeId nId, NodeId nPrev, NodeId nParent, NodeId nTarget, std::string_view content = "");
    // The end marker and the options the version stores after it.
    CFileBytes& End(int32_t nLayout = 1, int32_t nNumbering = 0, double dBoxWidth = 20.0);

    operator QByteArray() const { return m_bytes; }

private:
    int32_t m_nVersion;
    QByteArray m_bytes;
};

// The whole document in one text: the options and the id counter, then every
// linked item in document order, one a line, indented by depth:
//   <id> <title>/<content>[ -][ s]      an instance (- folded, s selected)
//   <id> @<target> <title>/<content>[ s] a reference copy
// A line feed in a text shows as \n; the invalid-reference title as (invalid).
std::string DescribeDocument(const CVantorelDoc& doc);

// What File New gives, as DescribeDocument shows it.
inline constexpr const char* kNewDocument = "layout 1 numbering 0 width 20 next 2\n1 Title001/Content001 s\n";

// The bytes of a file in tests/data.
QByteArray ReadTestData(const char* pszName);
