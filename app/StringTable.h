#pragma once

#include <QString>

// The program's string table. A command's string is its status prompt, a
// line break and its tooltip.
namespace StringTable {

QString Load(int nId);
// The part shown in the status bar.
QString Prompt(int nId);
// The part shown as a tooltip; empty when the string has no line break.
QString ToolTip(int nId);

// The parts of the document string (id 129), counted from 0.
enum class DocString { WindowTitle, DocName, FileNewName, FilterName, FilterExt, RegFileTypeId, RegFileTypeName };
QString GetDocString(DocString part);

} // namespace StringTable
