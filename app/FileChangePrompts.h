#pragma once

#include <QString>

class QWidget;

// The questions about a document's file that another program changed.
// Behind an interface so that tests answer them without a modal loop.
class IFileChangePrompts
{
public:
    enum class SaveOverAnswer { Overwrite, SaveAs, Cancel };

    virtual ~IFileChangePrompts() = default;
    // Before saving over a file that changed since it was read or saved.
    virtual SaveOverAnswer AskSaveOverChanged(const QString& strPath) = 0;
    // The file of an unmodified document changed: read it again?
    virtual bool AskReload(const QString& strPath) = 0;
    // The file of a modified document changed; said once.
    virtual void WarnChanged(const QString& strPath) = 0;
};

class CDialogFileChangePrompts : public IFileChangePrompts
{
public:
    explicit CDialogFileChangePrompts(QWidget* pParent) : m_pParent(pParent) {}
    SaveOverAnswer AskSaveOverChanged(const QString& strPath) override;
    bool AskReload(const QString& strPath) override;
    void WarnChanged(const QString& strPath) override;

private:
    QWidget* m_pParent;
};
