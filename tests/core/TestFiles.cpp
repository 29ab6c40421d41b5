/*
 * Builds the bytes of document files by hand and describes documents as text, so that tests can
 * compare both with literals. The CFileBytes methods append to one buffer and return the object,
 * so calls are chained in file order. The version given at construction decides which fields the
 * record methods and End write.
 */
#include "TestFiles.h"

#include "model/VantorelDoc.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <sstream>
#include <vector>

CFileBytes& CFileBytes::Int(int32_t n)
{
    char bytes[4];
    // Fixes the byte order, so the bytes are the same on any host.
    qToLittleEndian(n, bytes);
    m_bytes.append(bytes, 4);
    return *this;
}

CFileBytes& CFileBytes::Double(double d)
{
    uint64_t nBits;
    // Copies the bits unchanged into an integer, whose byte order can then be set.
    std::memcpy(&nBits, &d, 8);
    char bytes[8];
    qToLittleEndian(nBits, bytes);
    m_bytes.append(bytes, 8);
    return *this;
}

CFileBytes& CFileBytes::Bytes(std::string_view bytes)
{
    m_bytes.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return *this;
}

CFileBytes& CFileBytes::Str(std::string_view text)
{
    const size_t n = text.size();
    // The length counts bytes. 200 takes the single byte C8; 300 becomes FF 2C 01; from 0xFFFE on,
    // three FF bytes precede a four-byte length. 255 needs the second form because FF marks a
    // longer prefix.
    if (n < 255) {
        m_bytes.append(static_cast<char>(n));
    } else if (n < 0xFFFE) {
        const char prefix[] = {'\xff', static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
        m_bytes.append(prefix, 3);
    } else {
        m_bytes.append("\xff\xff\xff", 3);
        Int(static_cast<int32_t>(n));
    }
    return Bytes(text);
}

CFileBytes& CFileBytes::Instance(NodeId nId, NodeId nPrev, NodeId nParent, std::string_view title,
                                 std::string_view content, int32_t nExpanded)
{
    // The leading 1 marks an instance, as 2 marks a reference copy and 0 the end.
    Int(1).Int(nId).Int(nPrev).Int(nParent).Str(title).Str(content);
    if (m_nVersion >= 1)
        Int(nExpanded);
    return *this;
}

CFileBytes& CFileBytes::Reference(NodeId nId, NodeId nPrev, NodeId nParent, NodeId nTarget, std::string_view content)
{
    Int(2).Int(nId).Int(nPrev).Int(nParent).Int(nTarget);
    if (m_nVersion >= 2)
        Str(content);
    return *this;
}

CFileBytes& CFileBytes::End(int32_t nLayout, int32_t nNumbering, double dBoxWidth)
{
    // The zero stands where the next record's mark would be. A version 0 file ends right after it.
    Int(0);
    if (m_nVersion >= 1)
        Int(nLayout).Int(nNumbering);
    if (m_nVersion >= 2)
        Double(dBoxWidth);
    return *this;
}

namespace {

std::string Shown(const CString& text)
{
    std::string out;
    for (char c : text.View()) {
        // Escaped so that each item keeps to one line.
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string DescribeDocument(const CVantorelDoc& doc)
{
    std::ostringstream out;
    out << "layout " << doc.m_nLayoutOption << " numbering " << doc.m_nNumberingOption << " width "
        << doc.m_dBoxWidth << " next " << doc.m_bank.m_nNextId << '\n';
    CEntity* pFirst = doc.GetFirstItem();
    // A document without items gives the options line alone.
    if (!pFirst)
        return out.str();
    CNodeList list;
    pFirst->GetChainList(list);
    for (CTreeNode* pNode : list) {
        const auto* pItem = static_cast<const CEntity*>(pNode);
        out << std::string(static_cast<size_t>(pItem->GetDepth()), ' ') << pItem->m_nId << ' ';
        if (!pItem->IsInstance())
            out << '@' << static_cast<const CEntityReference*>(pItem)->m_nTarget << ' ';
        // A fixed marker keeps expected texts independent of that title's wording.
        if (pItem->GetTitle() == InvalidReferenceTitle())
            out << "(invalid)";
        else
            out << Shown(pItem->GetTitle());
        out << '/' << Shown(pItem->GetContent());
        // The fold is shown for instances only, whereas DumpOutline shows it for reference copies
        // too.
        if (pItem->IsInstance() && !pItem->IsExpanded())
            out << " -";
        if (pItem->m_bSelected)
            out << " s";
        out << '\n';
    }
    return out.str();
}

QByteArray ReadTestData(const char* pszName)
{
    QFile file(QStringLiteral(VANTOREL_TEST_DATA "/") + QString::fromLatin1(pszName));
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
