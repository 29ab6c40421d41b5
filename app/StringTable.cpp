#include "app/StringTable.h"

#include "app/CommandIds.h"

#include <QStringList>

#include <unordered_map>

namespace StringTable {

QString Load(int nId)
{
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
    if (nId >= ID_FILE_MRU_FIRST && nId <= ID_FILE_MRU_LAST)
        return QStringLiteral("指定のファイルを開く");
    auto it = s_table.find(nId);
    return it == s_table.end() ? QString() : it->second;
}

QString Prompt(int nId)
{
    return Load(nId).section(u'\n', 0, 0);
}

QString ToolTip(int nId)
{
    const QString text = Load(nId);
    const qsizetype nBreak = text.indexOf(u'\n');
    return nBreak < 0 ? QString() : text.mid(nBreak + 1);
}

QString GetDocString(DocString part)
{
    return Load(IDR_VANTORELTYPE).split(u'\n').value(static_cast<int>(part));
}

} // namespace StringTable
