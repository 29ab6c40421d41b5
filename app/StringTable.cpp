/*
 * Looks up the program's texts by number and cuts them into the parts their users need. Load
 * returns the full string for an id; Prompt, ToolTip and GetDocString call it and split the result
 * at its line breaks. The table is constant after its first use, and an unknown id gives an empty
 * string throughout instead of an error.
 */
#include "app/StringTable.h"

#include "app/CommandIds.h"

#include <QStringList>

#include <unordered_map>

namespace StringTable {

QString Load(int nId)
{
    // Built at the first call and kept for the rest of the run. The map holds one string per id,
    // so a second entry for the same id would not add a text. In a command's entry the first "\n"
    // is the border between prompt and tooltip, and a text without one has no tooltip.
    static const std::unordered_map<int, QString> s_table = {
        {IDS_OLE_INIT_FAILED,
         QStringLiteral("OLE の初期化に失敗しました。OLE ライブラリのバージョンが正しいことを確認してください。")},
        {IDR_MAINFRAME, QStringLiteral("Vantorel")},
        {IDR_VANTORELTYPE,
         QStringLiteral("\nVantorel\nVantorel\nVantorel(*.vtl)\n.vtl\nVantorel.Document\nVantorel.Document")},
        {AFX_IDS_APP_TITLE, QStringLiteral("Vantorel")},
        {AFX_IDS_IDLEMESSAGE, QStringLiteral("レディ")},
        {ID_FILE_NEW, QStringLiteral("新規にファイルを作成\n新規ファイル")},
        {ID_FILE_OPEN, QStringLiteral("既存のファイルを開く\n開く")},
        {ID_FILE_CLOSE, QStringLiteral("作業中のファイルを閉じる\n閉じる")},
        {ID_FILE_SAVE, QStringLiteral("作業中のファイルを上書きして保存\n保存")},
        {ID_FILE_SAVE_AS, QStringLiteral("作業中のファイルを新しい名前で保存\n名前をつけて保存")},
        {ID_FILE_PRINT_SETUP, QStringLiteral("プリンタおよび印刷オプションの変更\n印刷設定")},
        {ID_FILE_PRINT, QStringLiteral("作業中のファイルを印刷\n印刷")},
        {ID_FILE_PRINT_PREVIEW, QStringLiteral("印刷イメージを表示\n印刷プレビュー")},
        {ID_EDIT_COPY, QStringLiteral("選択範囲をコピーしてクリップボードに保存\n保存")},
        {ID_EDIT_CUT, QStringLiteral("選択範囲を切り取ってクリップボードに保存\n切り取り")},
        {ID_EDIT_PASTE, QStringLiteral("クリップボードの内容を貼り付け\n貼り付け")},
        {ID_EDIT_UNDO, QStringLiteral("直前に行った動作を元に戻す\n元に戻す")},
        {ID_EDIT_PASTE_TEXT,
         QStringLiteral("クリップボードのテキストを項目として現在の項目の後に貼り付け\nテキストとして貼り付け")},
        {ID_FILE_EXPORT,
         QStringLiteral("アウトラインをテキスト、Markdown、OPML、HTML または画像として書き出す\nエクスポート")},
        {ID_FILE_IMPORT, QStringLiteral("テキスト、Markdown、OPML のファイルを新しい文書として開く\nインポート")},
        {ID_EDIT_REDO, QStringLiteral("元に戻した動作をやり直す\nやり直し")},
        {ID_OUTLINE_INSERT, QStringLiteral("選択中の項目の後に新しい項目を挿入\n項目の挿入")},
        {ID_OUTLINE_DELETE, QStringLiteral("選択中の項目を削除\n項目の削除")},
        {ID_OUTLINE_EDIT_TITLE, QStringLiteral("選択中の項目のタイトルを編集\nタイトルの編集")},
        {ID_OUTLINE_EDIT_CONTENT, QStringLiteral("選択中の項目の内容を編集\n内容の編集")},
        {ID_OUTLINE_MOVE_UP,
         QStringLiteral("リスト表示では項目を一つ上へ、チャート表示では親の階層へ移動\n上へ移動")},
        {ID_OUTLINE_MOVE_DOWN,
         QStringLiteral("リスト表示では項目を一つ下へ、チャート表示では隣の項目の下へ移動\n下へ移動")},
        {ID_OUTLINE_MOVE_LEFT, QStringLiteral("リスト表示では字下げを戻し、チャート表示では左へ移動\n左へ移動")},
        {ID_OUTLINE_MOVE_RIGHT, QStringLiteral("リスト表示では字下げし、チャート表示では右へ移動\n右へ移動")},
        {ID_OUTLINE_TOGGLE_EXPAND, QStringLiteral("選択中の項目を折りたたむか展開\n折りたたみ/展開")},
        {ID_OUTLINE_EXPAND, QStringLiteral("選択中の項目を展開\n展開")},
        {ID_OUTLINE_EXPAND_BRANCH, QStringLiteral("選択中の項目とその下の項目をすべて展開\nすべて展開")},
        {ID_OUTLINE_COLLAPSE_BRANCH,
         QStringLiteral("選択中の項目とその下の項目をすべて折りたたむ\nすべて折りたたみ")},
        {ID_OUTLINE_LAYOUT, QStringLiteral("チャート表示とリスト表示を切り替え\nレイアウトの切り替え")},
        {ID_OUTLINE_NUMBERING, QStringLiteral("アウトライン番号の表示/非表示\n番号の表示切り替え")},
        {ID_OUTLINE_SPACING, QStringLiteral("チャート表示の兄弟の間隔を切り替え\n間隔の切り替え")},
        {ID_OUTLINE_FIND, QStringLiteral("指定した文字列を含む次の項目を検索\n検索")},
        {ID_OUTLINE_PASTE_REFERENCE,
         QStringLiteral("クリップボードの先頭の項目を参照コピーとして貼り付け\n参照コピーとして貼り付け")},
        {ID_OUTLINE_SELECT_FIRST, QStringLiteral("先頭の項目を選択\n先頭の項目")},
        {ID_OUTLINE_SELECT_LAST, QStringLiteral("最後の項目を選択\n最後の項目")},
        {ID_OUTLINE_SELECT_UP, QStringLiteral("上の項目を選択\n上の項目")},
        {ID_OUTLINE_SELECT_DOWN, QStringLiteral("下の項目を選択\n下の項目")},
        {ID_OUTLINE_SELECT_LEFT, QStringLiteral("左の項目を選択、リスト表示では折りたたむか親の項目を選択\n左の項目")},
        {ID_OUTLINE_SELECT_RIGHT, QStringLiteral("右の項目を選択、リスト表示では展開するか子の項目を選択\n右の項目")},
        {ID_WINDOW_NEW, QStringLiteral("作業中のウィンドウを複写して表示\n新規ウィンドウ")},
        {ID_WINDOW_ARRANGE, QStringLiteral("ウィンドウの下部にアイコンを整列\nアイコンの整列")},
        {ID_WINDOW_CASCADE, QStringLiteral("ウィンドウを重ねて表示\n重ねて表示")},
        {ID_WINDOW_TILE_HORZ, QStringLiteral("ウィンドウを並べて表示\n並べて表示")},
        {ID_APP_ABOUT, QStringLiteral("プログラム情報、バージョン、著作権を表示します。\nバージョン情報")},
        // NOTE: a backslash, not a line break: all of it is the prompt.
        {ID_APP_EXIT, QStringLiteral("アプリケーションを終了し、ファイルの保存を指示\\終了")},
        {ID_NEXT_PANE, QStringLiteral("次のウィンドウに切り替える\n次のペイン")},
        {ID_PREV_PANE, QStringLiteral("前のウィンドウに切り替える\n前のペイン")},
        {ID_INDICATOR_CAPS, QStringLiteral("CAP")},
        {ID_INDICATOR_NUM, QStringLiteral("NUM")},
        {ID_INDICATOR_SCRL, QStringLiteral("SCRL")},
        {ID_VIEW_TOOLBAR, QStringLiteral("ツール バーの 表示/非表示\nツール バーの表示切り替え")},
        {ID_VIEW_STATUS_BAR, QStringLiteral("ステータス バーの 表示/非表示\nステータス バーの表示切り替え")},
    };
    // The recent-file commands share one text for their whole range of ids, both ends included.
    // The range is tested before the table, so an entry for one of these ids in the table would
    // not be reached. The text has no line break, which leaves these commands without a tooltip.
    if (nId >= ID_FILE_MRU_FIRST && nId <= ID_FILE_MRU_LAST)
        return QStringLiteral("指定のファイルを開く");
    auto it = s_table.find(nId);
    // find is used because operator[] would need a map that can change and would add an empty
    // entry for an unknown id.
    return it == s_table.end() ? QString() : it->second;
}

QString Prompt(int nId)
{
    // Section 0 is the text before the first line break, or the whole string when there is none.
    // For ID_FILE_OPEN it is "既存のファイルを開く", and ToolTip gives "開く".
    return Load(nId).section(u'\n', 0, 0);
}

QString ToolTip(int nId)
{
    const QString text = Load(nId);
    const qsizetype nBreak = text.indexOf(u'\n');
    // Takes everything after the first break, so any further breaks would stay in the tooltip.
    return nBreak < 0 ? QString() : text.mid(nBreak + 1);
}

QString GetDocString(DocString part)
{
    // The enum value is the index into the split string, so the order of DocString and that of the
    // parts must stay the same. The string starts with a line break, which makes part 0,
    // WindowTitle, empty; FilterName is part 3, "Vantorel(*.vtl)", and FilterExt is part 4, ".vtl"
    // with its dot. Empty parts are kept by split, as dropping them would shift the others, and
    // value() gives an empty string for an index past the end.
    return Load(IDR_VANTORELTYPE).split(u'\n').value(static_cast<int>(part));
}

} // namespace StringTable
