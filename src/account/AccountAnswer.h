#pragma once

#include "account/LoginFlow.h"

#include <QString>

#include <memory>
#include <optional>

namespace zel {

// One parsed answer of the account API. Missing members read as empty text or 0; a member of
// the wrong type throws ZelError naming it.
class AccountAnswer {
public:
    // nullopt when the text is not a JSON object.
    static std::optional<AccountAnswer> Parse(const QString &text);

    QString msg() const;
    int code() const;
    // "data" is an object.
    bool hasData() const;
    QString dataText(const char *name) const;
    int dataInt(const char *name) const;
    // "data"."ext" is present.
    bool hasExt() const;
    QString extText(const char *name) const;
    // "ext"."small_list" when it is an array: its objects in order.
    std::optional<QList<SubAccount>> smallList() const;

private:
    struct Document;
    explicit AccountAnswer(std::shared_ptr<const Document> doc) : m_doc(std::move(doc)) {}
    std::shared_ptr<const Document> m_doc;
};

} // namespace zel
