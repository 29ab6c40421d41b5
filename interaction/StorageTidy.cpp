#include "interaction/StorageTidy.h"

#include <QTimerEvent>

#include <unordered_map>

namespace {

// The live ones by document, so that a new window finds the one its
// document's other windows share. Touched on the thread of the windows only.
std::unordered_map<const CVantorelDoc*, std::weak_ptr<CStorageTidy>>& Live()
{
    static std::unordered_map<const CVantorelDoc*, std::weak_ptr<CStorageTidy>> s_live;
    return s_live;
}

} // namespace

std::shared_ptr<CStorageTidy> CStorageTidy::For(CVantorelDoc* pDoc)
{
    std::weak_ptr<CStorageTidy>& entry = Live()[pDoc];
    std::shared_ptr<CStorageTidy> pTidy = entry.lock();
    if (!pTidy) {
        pTidy.reset(new CStorageTidy(pDoc));
        entry = pTidy;
    }
    return pTidy;
}

CStorageTidy::CStorageTidy(CVantorelDoc* pDoc) : m_pDoc(pDoc)
{
    m_pDoc->AddObserver(this);
}

CStorageTidy::~CStorageTidy()
{
    m_pDoc->RemoveObserver(this);
    Live().erase(m_pDoc);
}

void CStorageTidy::Painted(bool bScattered)
{
    if ((bScattered && !m_bSettled) || m_timer.isActive())
        m_timer.start(kPauseMs, this);
}

void CStorageTidy::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_timer.timerId()) {
        Tidy();
        return;
    }
    QObject::timerEvent(pEvent);
}

void CStorageTidy::Tidy()
{
    m_timer.stop();
    if (!m_pDoc->MayMoveItems()) {
        m_timer.start(kPauseMs, this);
        return;
    }
    // In order now, or the links make no tree: either way, asking again
    // before a link changes would only walk the outline once more.
    ++m_nTidies;
    m_pDoc->StoreItemsInTreeOrder();
    m_bSettled = true;
}

void CStorageTidy::DocumentItemsChanged(const CItemChanges& changes)
{
    if (changes.GetWhat() & (CItemChanges::Links | CItemChanges::Created))
        m_bSettled = false;
}
