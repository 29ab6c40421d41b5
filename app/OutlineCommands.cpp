/*
 * Ties each Outline command to a key of the outline view and to its names in the two layouts.
 * CMainFrame makes its actions from this table, looks up an id here to find the key to send to the
 * view, and asks for the menu text again when it updates the entries. The table is constant and
 * lives as long as the program, so the span and pointers handed out stay valid.
 */
#include "app/OutlineCommands.h"

#include "app/CommandIds.h"
#include "interaction/VirtualKeys.h"

#include <algorithm>
#include <array>

namespace {

// The two flags are Ctrl, then Shift, so false, true on VK_F2 means Shift+F2. The chart name comes
// before the list name. The key text is only for display and must be changed together with the
// key. The size is written by hand: too many rows do not compile, and too few leave rows with null
// names.
const std::array<COutlineCommand, 23> s_commands = {{
    {ID_OUTLINE_INSERT, VK_RETURN, false, false, u"項目の挿入(&N)", u"項目の挿入(&N)", u"Enter"},
    {ID_OUTLINE_DELETE, VK_DELETE, false, false, u"項目の削除(&D)", u"項目の削除(&D)", u"Delete"},
    {ID_OUTLINE_EDIT_TITLE, VK_F2, false, false, u"タイトルの編集(&T)", u"タイトルの編集(&T)", u"F2"},
    {ID_OUTLINE_EDIT_CONTENT, VK_F2, false, true, u"内容の編集(&C)", u"内容の編集(&C)", u"Shift+F2"},
    {ID_OUTLINE_MOVE_UP, VK_UP, true, false, u"親の階層へ移動(&U)", u"上へ移動(&U)", u"Ctrl+Up"},
    {ID_OUTLINE_MOVE_DOWN, VK_DOWN, true, false, u"隣の項目の下へ移動(&J)", u"下へ移動(&J)", u"Ctrl+Down"},
    {ID_OUTLINE_MOVE_LEFT, VK_LEFT, true, false, u"左へ移動(&L)", u"字下げを戻す(&L)", u"Ctrl+Left"},
    {ID_OUTLINE_MOVE_RIGHT, VK_RIGHT, true, false, u"右へ移動(&R)", u"字下げ(&R)", u"Ctrl+Right"},
    {ID_OUTLINE_TOGGLE_EXPAND, 'E', false, false, u"折りたたみ/展開(&E)", u"折りたたみ/展開(&E)", u"E"},
    {ID_OUTLINE_EXPAND, VK_ADD, false, false, u"展開(&X)", u"展開(&X)", u"Num +"},
    {ID_OUTLINE_EXPAND_BRANCH, VK_MULTIPLY, false, false, u"すべて展開(&A)", u"すべて展開(&A)", u"Num *"},
    {ID_OUTLINE_COLLAPSE_BRANCH, VK_SUBTRACT, false, false, u"すべて折りたたみ(&B)", u"すべて折りたたみ(&B)",
     u"Num -"},
    {ID_OUTLINE_LAYOUT, 'G', false, false, u"リスト表示に切り替え(&G)", u"チャート表示に切り替え(&G)", u"G"},
    {ID_OUTLINE_NUMBERING, 'I', false, false, u"番号の表示/非表示(&I)", u"番号の表示/非表示(&I)", u"I"},
    {ID_OUTLINE_SPACING, 'W', false, false, u"兄弟の間隔の切り替え(&W)", u"兄弟の間隔の切り替え(&W)", u"W"},
    {ID_OUTLINE_FIND, VK_F3, false, false, u"検索(&F)...", u"検索(&F)...", u"F3"},
    {ID_OUTLINE_PASTE_REFERENCE, 'V', true, true, u"参照コピーとして貼り付け(&V)", u"参照コピーとして貼り付け(&V)",
     u"Ctrl+Shift+V"},
    {ID_OUTLINE_SELECT_FIRST, VK_HOME, false, false, u"先頭の項目(&H)", u"先頭の項目(&H)", u"Home"},
    {ID_OUTLINE_SELECT_LAST, VK_END, false, false, u"最後の項目(&E)", u"最後の項目(&E)", u"End"},
    {ID_OUTLINE_SELECT_UP, VK_UP, false, false, u"親の項目(&U)", u"上の項目(&U)", u"Up"},
    {ID_OUTLINE_SELECT_DOWN, VK_DOWN, false, false, u"子の項目(&D)", u"下の項目(&D)", u"Down"},
    {ID_OUTLINE_SELECT_LEFT, VK_LEFT, false, false, u"左の項目(&L)", u"折りたたむか親の項目(&L)", u"Left"},
    {ID_OUTLINE_SELECT_RIGHT, VK_RIGHT, false, false, u"右の項目(&R)", u"展開するか子の項目(&R)", u"Right"},
}};

} // namespace

std::span<const COutlineCommand> OutlineCommands()
{
    return s_commands;
}

// Returns a pointer into the table, not a copy. The first match wins, so ids must be unique.
const COutlineCommand* FindOutlineCommand(int nId)
{
    auto it = std::find_if(s_commands.begin(), s_commands.end(),
                           [nId](const COutlineCommand& command) { return command.nId == nId; });
    return it == s_commands.end() ? nullptr : &*it;
}

// For ID_OUTLINE_MOVE_RIGHT the list layout gives "字下げ(&R)", a tab and "Ctrl+Right".
QString OutlineMenuText(const COutlineCommand& command, bool bListLayout)
{
    return QString::fromUtf16(bListLayout ? command.pszList : command.pszChart) + u'\t'
           + QString::fromUtf16(command.pszKey);
}
