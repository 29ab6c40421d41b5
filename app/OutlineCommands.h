#pragma once

#include <QString>

#include <span>

// The Outline menu's entries. Each names one binding of the outline view's
// keys; choosing it hands that key to the view's dispatcher, so an entry and
// its key cannot drift apart.
struct COutlineCommand
{
    int nId;
    unsigned nChar; // the view's key code (interaction/VirtualKeys.h)
    bool bCtrl;
    bool bShift;
    // Several keys act differently in the two layouts; so does the name.
    const char16_t* pszChart;
    const char16_t* pszList;
    const char16_t* pszKey;
};

std::span<const COutlineCommand> OutlineCommands();
// Null for an id that is no Outline command.
const COutlineCommand* FindOutlineCommand(int nId);
// "name(&X)\tkey": the menu draws the key beside the name without it becoming
// a shortcut, which would take the key away from the view.
QString OutlineMenuText(const COutlineCommand& command, bool bListLayout);
