#include "interaction/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <new>

std::unique_ptr<QMimeData> MakeBranchesMimeData(std::span<CEntity* const> branches)
{
    auto pData = std::make_unique<QMimeData>();
    // A text that does not convert exactly is offered with U+FFFD in its
    // place: the items themselves stay untouched in the document.
    auto exportAs = [branches](EOutlineFormat format) {
        COutlineExportOptions options;
        options.format = format;
        COutlineExportReport report;
        return ExportBranchesToBytes(branches, options, report);
    };
    pData->setText(QString::fromUtf8(exportAs(EOutlineFormat::Text)));
    pData->setHtml(QString::fromUtf8(exportAs(EOutlineFormat::Html)));
    pData->setData(QString::fromLatin1(kOpmlMimeType), exportAs(EOutlineFormat::Opml));
    return pData;
}

void PutBranchesOnSystemClipboard(std::span<CEntity* const> branches)
{
    if (branches.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // The window's own clipboard is what Cut and Copy promise; without the
    // memory for the texts, other programs get nothing rather than old text.
    try {
        QGuiApplication::clipboard()->setMimeData(MakeBranchesMimeData(branches).release());
    } catch (const std::bad_alloc&) {
        QGuiApplication::clipboard()->clear();
    }
}

bool HasOutlineText(const QMimeData* pData)
{
    return pData && (pData->hasFormat(QString::fromLatin1(kOpmlMimeType)) || pData->hasText());
}

bool ReadOutlineFromMimeData(const QMimeData& data, COutlineImport& import, QString& strError)
{
    import.Clear();
    const QString opml = QString::fromLatin1(kOpmlMimeType);
    if (data.hasFormat(opml))
        return ImportOutline(data.data(opml), EOutlineFormat::Opml, import, strError);
    if (!data.hasText()) {
        strError = QStringLiteral("クリップボードにテキストがありません。");
        return false;
    }
    const QByteArray text = data.text().toUtf8();
    return ImportOutline(text, DetectImportFormat(text), import, strError);
}
