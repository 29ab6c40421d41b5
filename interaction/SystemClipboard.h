#pragma once

#include "model/Entity.h"
#include "storage/OutlineExchange.h"

#include <QString>

#include <memory>
#include <span>

class QMimeData;

// The outline on the system clipboard, beside the window's own clipboard of
// item ids: Copy and Cut offer the selected branches to other programs, and
// "paste as text" reads what other programs put there.

// The MIME type of the OPML a copy offers and a paste prefers.
inline constexpr char kOpmlMimeType[] = "text/x-opml";

// The branches as indented text (plain text), HTML and OPML.
std::unique_ptr<QMimeData> MakeBranchesMimeData(std::span<CEntity* const> branches);
// Puts them on the system clipboard; does nothing in a program without a GUI
// application (a command run in a test of the core commands).
void PutBranchesOnSystemClipboard(std::span<CEntity* const> branches);

// Whether data holds something "paste as text" can read.
bool HasOutlineText(const QMimeData* pData);
// Reads data's OPML when it has some, else its plain text in the format it
// looks like (OPML, Markdown or indented text). False with strError when it
// holds neither or the text cannot be read; import is then empty.
bool ReadOutlineFromMimeData(const QMimeData& data, COutlineImport& import, QString& strError);

