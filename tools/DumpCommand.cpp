/*
 * Prints one document as a single JSON object on standard output: its settings first, then its
 * items nested as in the outline. RunDump reads the file, DumpDocument builds the whole text in
 * memory, and only then is anything printed, so a failed read leaves standard output empty. The
 * outline is walked with an explicit stack rather than by recursion, so deep nesting uses heap and
 * not call stack.
 */
#include "tools/ToolCommands.h"

#include "model/Cp932.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A JSON string of a code page 932 text, in UTF-8.
void AppendJsonString(std::string& out, const CString& str)
{
    static const char s_hex[] = "0123456789abcdef";
    const QByteArray utf8 = Cp932::ToUnicode(str).toUtf8();
    out += '"';
    // Going byte by byte is enough: in UTF-8 each byte of a multi-byte character is 0x80 or above,
    // so none can be mistaken for a quote, a backslash or a control character.
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += s_hex[u >> 4];
                out += s_hex[u & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, int n)
{
    out += std::to_string(n);
}

// The shortest text that reads back as the same double.
void AppendNumber(std::string& out, double d)
{
    char buffer[32];
    // to_chars adds no terminating zero, so the text ends at result.ptr. The longest shortest form
    // of a double takes 24 characters, which fits the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, result.ptr);
}

// Everything of one item except its children, and the opening of their list.
void AppendItemHead(std::string& out, const CEntity& item)
{
    out += "{\"id\": ";
    AppendNumber(out, item.m_nId);
    if (item.IsInstance()) {
        out += ", \"kind\": \"instance\"";
    } else {
        out += ", \"kind\": \"reference\", \"target\": ";
        AppendNumber(out, static_cast<const CEntityReference&>(item).m_nTarget);
    }
    out += ", \"title\": ";
    AppendJsonString(out, item.GetTitle());
    out += ", \"content\": ";
    AppendJsonString(out, item.GetContent());
    if (item.IsInstance())
        out += item.IsExpanded() ? ", \"expanded\": true" : ", \"expanded\": false";
    out += ", \"selected\": ";
    AppendNumber(out, item.m_bSelected);
    out += ", \"children\": [";
}

std::string DumpDocument(const CVantorelDoc& doc, int nVersion)
{
    std::string out = "{\"version\": ";
    if (nVersion < 0)
        out += "null"; // an empty file holds no version
    else
        AppendNumber(out, nVersion);
    out += ", \"layout\": ";
    AppendNumber(out, doc.m_nLayoutOption);
    out += ", \"numbering\": ";
    AppendNumber(out, doc.m_nNumberingOption);
    out += ", \"boxWidth\": ";
    AppendNumber(out, doc.m_dBoxWidth);
    out += ", \"nextId\": ";
    AppendNumber(out, doc.m_bank.m_nNextId);
    out += ", \"items\": [";

    // One list of siblings per level, the top level first; each level holds
    // the sibling to write next.
    struct Level
    {
        const CEntity* pNext;
        bool bFirst;
    };
    // For an item 1 with the single child 2, the heads of 1 and 2 are written, then the empty
    // level under 2 writes "]}", the level of 2 writes "]}" for item 1, and the top level writes
    // the last "]".
    std::vector<Level> stack{{doc.GetFirstItem(), true}};
    while (!stack.empty()) {
        Level& level = stack.back();
        const CEntity* pItem = level.pNext;
        if (!pItem) {
            stack.pop_back();
            out += stack.empty() ? "]" : "]}"; // the list, and the item that owns it
            continue;
        }
        if (!level.bFirst)
            out += ", ";
        level.bFirst = false;
        // Must come before the push_back below, which may move the stack's storage and leave the
        // reference level dangling.
        level.pNext = pItem->GetNextSibling();
        AppendItemHead(out, *pItem);
        // Pushed for items without children too: a level whose pNext is null is popped on the next
        // turn, and that is what closes the list AppendItemHead opened.
        stack.push_back({doc.GetEntity(pItem->m_nFirstChild), true});
    }
    out += "}\n";
    return out;
}

} // namespace

int RunDump(const QStringList& args)
{
    if (args.size() != 1)
        return kExitUsage;
    CVantorelDoc doc;
    QString strError;
    int nVersion = -1;
    if (!ReadDocumentFile(doc, args[0], strError, &nVersion)) {
        PrintError(strError);
        return kExitFailure;
    }
    const std::string json = DumpDocument(doc, nVersion);
    std::fwrite(json.data(), 1, json.size(), stdout);
    // The output is buffered, so a write error such as a full disk may show only when it is
    // flushed.
    return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
}
