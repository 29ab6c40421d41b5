#pragma once

#include <QByteArray>
#include <QString>

// What a document remembers of its file when it reads or writes it, to tell
// later whether another program changed the file meanwhile.
struct CFileIdentity
{
    bool bExists = false;
    qint64 nSize = 0;
    qint64 nModifiedNs = 0;
    QByteArray hash; // of the contents

    // The file as it is now.
    static CFileIdentity Of(const QString& strPath);
    // The file holds other contents than the ones remembered: a touch alone
    // is no change, and a file that is gone is none either (saving puts it back).
    bool ChangedOnDisk(const QString& strPath) const;
};
