#pragma once

#include <QString>
#include <QStringList>

namespace zel {

// Dir (with a trailing separator) holds an installed game client.
bool IsGameClientDir(const QString &dir);
// 1, 0 or -1 comparing dotted versions part by part (a part that is not a number counts as -1);
// -2 when the numbers of parts differ.
int CompareVersion(const QString &a, const QString &b);
// Full paths of the files (not folders) matching the mask's wildcards in the mask's folder.
void ListFiles(QStringList &list, const QString &mask);

// The machine-wide store with the launcher's log lines. Kind 1 is a text (read values are
// trimmed), kind 2 an integer kept as decimal text. Read returns whether the value ended
// non-empty: a missing value reads as empty, a key that cannot be opened leaves value alone,
// and a kind 2 value that is not a number leaves it alone and fails the read.
bool ReadRegValue(int kind, const QString &key, const QString &name, QString &value);
bool WriteRegValue(int kind, const QString &key, const QString &name, const QString &value);

} // namespace zel
