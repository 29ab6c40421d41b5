#pragma once

#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CEntity;
class CVantorelDoc;
class CVantorelView;

// One key as the user types it: its X key name for xdotool, and the key,
// modifiers and text Qt gives the window for it.
struct KeyStroke
{
    const char* pszKeysym;
    int nKey;
    Qt::KeyboardModifiers modifiers;
    const char* pszText;
};

// Folds or unfolds the current item: a change of one item's flag.
inline constexpr KeyStroke kFoldKey{"e", Qt::Key_E, Qt::NoModifier, "e"};

// What the benchmark times as one user action: a single key, or a title
// edit (open the editor, type, Escape), whose last key is also timed alone.
struct KeyCase
{
    const char* pszName;
    std::vector<KeyStroke> strokes;
    // The outline changes, so an Undo follows (timed on its own).
    bool bChanges;
    // The name the last stroke is reported under when it is timed alone.
    const char* pszLastName = nullptr;
    // What the strokes type into the current item's title.
    const char* pszTyped = nullptr;
};

const std::vector<KeyCase>& BenchKeyCases();

// How keys reach the window: each call returns once the window has handled
// the key and painted.
class IKeyDriver
{
public:
    virtual ~IKeyDriver() = default;
    virtual bool Press(const KeyStroke& stroke, QString& strError) = 0;
    virtual bool Undo(QString& strError) = 0;
    // Lets the window finish what it still has to do, outside any timing.
    virtual void Settle() = 0;
};

// Qt's key events sent straight to the focused widget of the window,
// followed by a forced repaint.
std::unique_ptr<IKeyDriver> MakeSentKeys(CVantorelView& view);

// Real X key events typed by an xdotool helper, then the event loop runs
// until the key's release and a paint have come and it has nothing left to
// do. The helper is started here, so call this before the document is
// loaded: starting a process copies the page tables of a large one.
std::unique_ptr<IKeyDriver> MakeX11Keys(QString& strError);
// Gives the window the X input focus; the X11 driver needs it once shown.
bool FocusForX11Keys(IKeyDriver& keys, CVantorelView& view, QString& strError);

// The medians of one key case, in milliseconds: wall time and process CPU
// time of the whole case, of its last stroke alone, and of the Undo after it.
struct KeyTimes
{
    std::string name;
    std::vector<double> wall, cpu, lastWall, lastCpu, undoWall, undoCpu;
};

// Runs every key case nRuns times, each run from the state selectItem makes
// (one item selected alone, the window painted) on the item it returns, and
// takes each change back.
bool MeasureKeys(IKeyDriver& keys, const std::function<CEntity*()>& selectItem, int nRuns,
                 std::vector<KeyTimes>& times, QString& strError);
