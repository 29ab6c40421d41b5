#include "CommandHostView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// A command that cannot get the memory it needs leaves the document exactly
// as it was, tells the user and lets the window go on; a paste too large for
// the memory left is refused before it starts.

namespace {

// Allocations still allowed before one fails; -1: none fails; kFailed: one
// failed, and the memory that the failed command held is free again.
constexpr long kFailed = -2;
std::atomic<long> g_nAllocationsLeft{-1};

void* Allocate(std::size_t nBytes)
{
    long nLeft = g_nAllocationsLeft.load();
    if (nLeft == 0) {
        g_nAllocationsLeft = kFailed;
        throw std::bad_alloc();
    }
    if (nLeft > 0)
        g_nAllocationsLeft = nLeft - 1;
    if (void* p = std::malloc(nBytes != 0 ? nBytes : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t nBytes)
{
    return Allocate(nBytes);
}
void* operator new[](std::size_t nBytes)
{
    return Allocate(nBytes);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

constexpr const char* kOutline = "A s\n A1\n  A1a\n  @A2\n A2 -\n  A2a\nB\n";

// A document with a full undo history that the user changed, ready to run
// one more command.
struct Window
{
    CVantorelDoc doc;
    CCommandHostView view;

    Window(int nLayout, const char* pszSetUp) : view((BuildOutline(doc.m_bank, kOutline), &doc), nLayout)
    {
        // More steps than the history keeps, so that the next command drops
        // the oldest one.
        for (size_t i = 0; i < CVantorelDoc::kMaxUndo + 2; ++i)
            view.Run("E");
        view.Run(pszSetUp);
    }

    // The bank now and after each Undo, down the whole history.
    std::vector<std::string> History() { return UndoHistory(doc); }
};

struct FailureCase
{
    const char* pszName;
    int nLayout;
    const char* pszSetUp;  // run before, with all the memory there is
    // Run with the n-th allocation failing; it allocates nothing itself.
    void (*command)(CCommandHostView& view);
};

void Paste(CCommandHostView& view)
{
    view.OnEditPaste();
}

class FailingAllocation : public testing::TestWithParam<FailureCase>
{
};

// Every allocation of the command is made to fail in turn, until the command
// runs through.
TEST_P(FailingAllocation, LeavesTheDocumentAsItWas)
{
    const FailureCase& c = GetParam();
    Window expected(c.nLayout, c.pszSetUp);
    const std::vector<std::string> historyBefore = expected.History();

    for (long nFail = 0;; ++nFail) {
        ASSERT_LT(nFail, 100000) << "the command never ran through";
        Window w(c.nLayout, c.pszSetUp);
        const bool bWasModified = w.doc.IsModified();
        w.view.RefreshLayout();
        const CSize sizeBefore = w.view.m_sizeTotal;

        g_nAllocationsLeft = nFail;
        try {
            c.command(w.view);
        } catch (const std::bad_alloc&) {
            g_nAllocationsLeft = -1;
            FAIL() << "allocation " << nFail << " failed, and the window did not catch it";
        }
        const bool bFailed = g_nAllocationsLeft == kFailed;
        g_nAllocationsLeft = -1;
        if (!bFailed) {
            EXPECT_TRUE(w.view.m_messages.empty());
            EXPECT_NE(DumpBank(w.doc.m_bank), historyBefore.front()) << "the command did nothing";
            break;
        }
        SCOPED_TRACE("allocation " + std::to_string(nFail) + " failed");
        ASSERT_EQ(w.view.m_messages.size(), 1u);
        EXPECT_TRUE(w.view.m_messages.front().startsWith(QStringLiteral("メモリが足りない")));
        EXPECT_EQ(w.doc.IsModified(), bWasModified);
        EXPECT_EQ(w.view.m_sizeTotal.cx, sizeBefore.cx);
        EXPECT_EQ(w.view.m_sizeTotal.cy, sizeBefore.cy);
        EXPECT_FALSE(w.doc.IsCommandRunning());
        // The undo history holds the same steps, the oldest included.
        EXPECT_EQ(w.History(), historyBefore);
        // The window goes on: the same command now runs.
        const std::string undone = DumpBank(w.doc.m_bank);
        w.view.Run(c.pszSetUp);
        c.command(w.view);
        EXPECT_EQ(w.view.m_messages.size(), 1u);
        EXPECT_NE(DumpBank(w.doc.m_bank), undone);
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FailingAllocation,
    testing::Values(FailureCase{"PasteABranchList", 0, "Copy", Paste},
                    FailureCase{"PasteABranchChart", 1, "Copy", Paste},
                    FailureCase{"PasteAsReference", 0, "Copy", [](CCommandHostView& v) { v.OnKeyDown('V', true, true); }},
                    FailureCase{"InsertAnItem", 1, "", [](CCommandHostView& v) { v.OnKeyDown(VK_RETURN, false, false); }},
                    FailureCase{"DeleteABranch", 0, "Down", [](CCommandHostView& v) { v.OnKeyDown(VK_DELETE, false, false); }},
                    FailureCase{"CutABranch", 0, "Down", [](CCommandHostView& v) { v.OnEditCut(); }}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.pszName); });

// The branch of A holds 6 items (the reference copy's own children are not
// copied).
TEST(PasteLimit, RefusesACopyLargerThanTheMemoryLeft)
{
    struct Case
    {
        size_t nItemsThatFit;
        bool bPasted;
    };
    for (const Case& c : {Case{5, false}, Case{6, true}, Case{7, true}}) {
        CVantorelDoc doc;
        BuildOutline(doc.m_bank, "A s\n A1\n  A1a\n  @A2\n   Hidden\n A2 -\n  A2a\nB\n");
        CCommandHostView view(&doc, 0);
        view.m_nAvailableMemory = c.nItemsThatFit * CCommandHostView::kBytesPerItem + CCommandHostView::kBytesPerItem - 1;
        view.Run("Copy");
        const std::string before = DumpBank(doc.m_bank);
        view.Run("Paste");
        SCOPED_TRACE(c.nItemsThatFit);
        if (c.bPasted) {
            EXPECT_TRUE(view.m_messages.empty());
            EXPECT_EQ(doc.m_bank.m_nNextId, 9 + 6);
            EXPECT_TRUE(doc.CanUndo());
        } else {
            ASSERT_EQ(view.m_messages.size(), 1u);
            EXPECT_TRUE(view.m_messages.front().contains(QStringLiteral("6 個")));
            EXPECT_EQ(DumpBank(doc.m_bank), before);
            EXPECT_FALSE(doc.CanUndo());
            EXPECT_FALSE(doc.IsModified());
        }
    }
}

TEST(PasteLimit, MovingACutBranchBackIsNeverRefused)
{
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, "A s\n A1\n A2\nB\n");
    CCommandHostView view(&doc, 0);
    view.m_nAvailableMemory = 0;
    view.Run("Cut Paste");
    EXPECT_TRUE(view.m_messages.empty());
    EXPECT_EQ(DumpOutline(doc.m_bank), "B\nA s\n A1\n A2\n");
}

TEST(PasteLimit, TheSystemReportsTheMemoryItCanGive)
{
    CVantorelDoc doc;
    CCommandHostView view(&doc, 0);
    const size_t nBytes = view.SystemAvailableMemory();
    EXPECT_GT(nBytes, 0u);
    EXPECT_LT(nBytes, SIZE_MAX) << "/proc/meminfo holds no MemAvailable line here";
}

} // namespace
