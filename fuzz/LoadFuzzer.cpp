// libFuzzer harness for the document reader: any bytes must load or be
// refused with a message, never crash, hang, leak or hold far more memory
// than they are long. What loads must be a well-formed outline that can be
// shown, saved and read back.

#include "model/BankInvariants.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define VANTOREL_MEASURE_HEAP 1
#endif
#endif

namespace {

[[noreturn]] void Fail(const char* pszWhat, const std::string& strDetail = {})
{
    std::fprintf(stderr, "LoadFuzzer: %s %s\n", pszWhat, strDetail.c_str());
    std::abort();
}

#ifdef VANTOREL_MEASURE_HEAP
// The most heap the load held at once beyond what was held before it, from
// the allocator's hooks. Frees of older blocks are not counted against it.
bool s_bMeasuring = false;
int64_t s_nLive = 0;
int64_t s_nPeak = 0;

void OnMalloc(const volatile void*, size_t nSize)
{
    if (!s_bMeasuring)
        return;
    s_nLive += static_cast<int64_t>(nSize);
    if (s_nLive > s_nPeak)
        s_nPeak = s_nLive;
}

void OnFree(const volatile void* p)
{
    if (s_bMeasuring && p && __sanitizer_get_ownership(p))
        s_nLive -= static_cast<int64_t>(__sanitizer_get_allocated_size(p));
}

void StartMeasuring()
{
    static const bool s_bInstalled = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    if (!s_bInstalled)
        return;
    s_nLive = 0;
    s_nPeak = 0;
    s_bMeasuring = true;
}

void StopMeasuring(size_t nInputSize)
{
    s_bMeasuring = false;
    // A loaded item costs a small multiple of its shortest record (18 bytes),
    // about ten times its size; the allowance covers that with room to spare,
    // and a converter opened for a wide string.
    const int64_t nAllowed = 256 * 1024 + 32 * static_cast<int64_t>(nInputSize);
    if (s_nPeak > nAllowed)
        Fail("the load held too much memory:", std::to_string(s_nPeak) + " bytes for an input of "
                                                   + std::to_string(nInputSize));
}
#else
void StartMeasuring() {}
void StopMeasuring(size_t) {}
#endif

// The outline as the views walk it: the visible order, and every title
// (which follows chains of reference copies) and content in it.
void ShowOutline(const CVantorelDoc& doc)
{
    CEntity* pFirst = doc.GetFirstItem();
    CEntityList visible;
    pFirst->GetVisibleChainList(visible, nullptr);
    CNodeList linked;
    pFirst->GetChainList(linked);
    if (visible.size() > linked.size())
        Fail("more visible items than linked ones");
    for (CEntity* pItem : visible) {
        if (pItem->GetTitle().GetString()[pItem->GetTitle().GetLength()] != '\0'
            || pItem->GetContent().GetString()[pItem->GetContent().GetLength()] != '\0')
            Fail("a text without its terminating zero");
    }
}

void CheckLoaded(CVantorelDoc& doc, const char* pszWhen)
{
    const std::string strFault = CheckBankInvariants(doc.m_bank);
    if (!strFault.empty())
        Fail(pszWhen, strFault);
    CEntity* pFirst = doc.GetFirstItem();
    if (!pFirst || pFirst->m_bSelected != 1)
        Fail(pszWhen, "no selected first item");
    if (!std::isfinite(doc.m_dBoxWidth) || doc.m_dBoxWidth < CVantorelDoc::kMinBoxWidth
        || doc.m_dBoxWidth > CVantorelDoc::kMaxBoxWidth)
        Fail(pszWhen, "box width out of range");
    if (doc.IsModified())
        Fail(pszWhen, "document counts as modified");
    ShowOutline(doc);
}

QByteArray SaveAndReload(CVantorelDoc& doc, const char* pszWhen)
{
    const QByteArray saved = WriteDocumentBytes(doc);
    CVantorelDoc reloaded;
    QString strError;
    int nVersion = -1;
    if (!ReadDocumentBytes(reloaded, saved, strError, &nVersion) || nVersion != 2)
        Fail(pszWhen, "a saved document does not load: " + strError.toStdString());
    CheckLoaded(reloaded, pszWhen);
    return WriteDocumentBytes(reloaded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize));
    {
        CVantorelDoc doc;
        QString strError;
        int nVersion = -1;
        StartMeasuring();
        const bool bLoaded = ReadDocumentBytes(doc, bytes, strError, &nVersion);
        StopMeasuring(nSize);
        if (!bLoaded) {
            if (strError.isEmpty())
                Fail("a refused file without a message");
            return 0;
        }
        if (nVersion < -1 || nVersion > 2)
            Fail("loaded a version that does not exist:", std::to_string(nVersion));
        CheckLoaded(doc, "after loading:");

        // Saving renumbers the items 1, 2, 3 ... in document order; from the
        // second save on, saving and reading again changes nothing.
        const QByteArray second = SaveAndReload(doc, "after the first save:");
        CVantorelDoc again;
        QString strIgnored;
        ReadDocumentBytes(again, second, strIgnored);
        if (SaveAndReload(again, "after the second save:") != second)
            Fail("saving the reloaded document again gave other bytes");
    }
    return 0;
}
