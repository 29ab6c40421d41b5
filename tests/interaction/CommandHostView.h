#pragma once

#include "../core/TestOutline.h"

#include "interaction/ViewCommands.h"
#include "interaction/VirtualKeys.h"
#include "model/VantorelDoc.h"
#include "view/FixedDrawContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Every state the undo history holds, newest first, as DumpBank gives it;
// undoes everything to get them.
inline std::vector<std::string> UndoHistory(CVantorelDoc& doc)
{
    std::vector<std::string> states{DumpBank(doc.m_bank)};
    while (doc.CanUndo()) {
        doc.Undo();
        states.push_back(DumpBank(doc.m_bank));
    }
    return states;
}

// The commands of one window on a document, in a window that exists only in
// memory: fixed metrics, an 800 x 600 client area, no scrolling, no in-place
// editor, a pointer that never moves with the button up, and the messages the
// commands would show kept for the test to read.
class CCommandHostView : public CViewCommands
{
public:
    CCommandHostView(CVantorelDoc* pDoc, int nLayout) : CViewCommands(pDoc)
    {
        pDoc->m_nLayoutOption = nLayout == 1 ? 1 : 2;
        OnInitialUpdate();
    }

    CPoint GetScrollPosition() const override { return {}; }
    CRect GetClientRect() const override { return {0, 0, 800, 600}; }
    void SetScrollSizes(CSize total) override { m_sizeTotal = total; }
    void ScrollToPosition(CPoint) override {}
    void InvalidateView(bool) override {}
    std::unique_ptr<IDrawContext> CreateMeasuringContext() override { return std::make_unique<CFixedDrawContext>(); }
    void ShowWidthCursor() override {}
    void ShowArrowCursor() override {}
    bool IsEditorOpen() const override { return false; }
    void SendToEditor(EditorCommand) override {}
    bool OpenEditor(const CRect&, CEntity*, int) override { return false; }
    CString CloseEditor() override { return {}; }
    void StartDragTimer() override {}
    void StopDragTimer() override {}
    CPoint GetCursorClientPos() const override { return {}; }
    bool IsLeftButtonDown() const override { return false; }
    void ShowCommandMessage(const QString& strText) override { m_messages.push_back(strText); }
    void ReportNotFound(const CString& strFind) override { m_notFound.push_back(strFind); }
    // The find dialog confirms this text; an empty one cancels it.
    bool AskFindText(CString& strFind) override
    {
        strFind = m_strFindAnswer;
        return !m_strFindAnswer.IsEmpty();
    }

    // Runs words such as "Down", "C-Up", "Delete", "CS-V", "Cut", "Copy",
    // "Paste", separated by spaces, each as the user would run it.
    void Run(std::string_view words)
    {
        std::istringstream in{std::string(words)};
        std::string word;
        while (in >> word) {
            if (word == "Cut")
                OnEditCut();
            else if (word == "Copy")
                OnEditCopy();
            else if (word == "Paste")
                OnEditPaste();
            else if (word == "Undo")
                OnEditUndo();
            else
                Press(word);
        }
    }

    size_t GetAvailableMemory() const override { return m_nAvailableMemory; }
    using CViewCommands::kBytesPerItem;

    CSize m_sizeTotal;
    CString m_strFindAnswer;
    size_t m_nAvailableMemory = SIZE_MAX;
    std::vector<QString> m_messages;
    std::vector<CString> m_notFound;

private:
    void Press(std::string word)
    {
        bool bCtrl = false;
        bool bShift = false;
        if (const size_t nDash = word.find('-'); nDash != std::string::npos && word.size() > 1) {
            bCtrl = word.substr(0, nDash).find('C') != std::string::npos;
            bShift = word.substr(0, nDash).find('S') != std::string::npos;
            word = word.substr(nDash + 1);
        }
        static const std::map<std::string, unsigned> keys{
            {"Up", VK_UP},         {"Down", VK_DOWN}, {"Left", VK_LEFT}, {"Right", VK_RIGHT},
            {"Home", VK_HOME},     {"End", VK_END},   {"Enter", VK_RETURN}, {"Delete", VK_DELETE},
            {"F3", VK_F3},         {"KP*", VK_MULTIPLY},
        };
        const auto it = keys.find(word);
        const unsigned nKey = it != keys.end() ? it->second : static_cast<unsigned>(word[0]);
        if (!OnKeyDown(nKey, bCtrl, bShift))
            ADD_FAILURE() << "no command on " << word;
    }
};
