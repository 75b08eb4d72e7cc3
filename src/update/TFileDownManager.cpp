/*
 * Stores the on-demand files in a map keyed by file name, with only the letters a to z
 * upper-cased. AddFile and FindFile both build that key, so a lookup ignores the case of those
 * letters and nothing else.
 */
#include "update/TFileDownManager.h"

namespace zel {

QString TFileDownManager::Key(const QString &fileName)
{
    QString key = fileName;
    // Shifts each lower-case ASCII letter by its distance from 'a', so "data.pak" becomes
    // "DATA.PAK"; other characters keep their case.
    for (QChar &c : key)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return key;
}

void TFileDownManager::AddFile(const QString &fileName, const QString &url, TupDownKind downKind, bool zip,
                               bool miniServer, const QString &path)
{
    const QString key = Key(fileName);
    // When the key is already present, the call is ignored and the first entry's address and
    // settings stay.
    if (FFiles.contains(key))
        return;
    auto item = std::make_unique<TFileItem>();
    item->FileName = key;
    item->Url = url;
    item->Path = path;
    item->Zip = zip;
    item->MiniServer = miniServer;
    item->DownKind = downKind;
    FFiles.emplace(key, std::move(item));
}

const TFileItem *TFileDownManager::FindFile(const QString &fileName) const
{
    const auto it = FFiles.find(Key(fileName));
    return it == FFiles.end() ? nullptr : it->second.get();
}

} // namespace zel
