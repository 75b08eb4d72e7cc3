#pragma once

#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <functional>

namespace zel {

class SkinProperty;
enum class SkinOutcome;

// Read-only server tree without frame or root decoration; the selection stays visible when
// the tree loses the focus.
class TuTreeView : public QTreeWidget {
    Q_OBJECT
public:
    // Adjusts how one item is drawn (colours, font) before it is painted.
    using ItemStyler = std::function<void(QTreeWidgetItem *item, QStyleOptionViewItem &option)>;

    explicit TuTreeView(QWidget *parent = nullptr);

    // Takes Color; Unknown for any other property.
    static SkinOutcome applySkinProperty(TuTreeView *tree, const SkinProperty &property);

    void setItemStyler(ItemStyler styler) { m_styler = std::move(styler); }
    const ItemStyler &itemStyler() const { return m_styler; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void keepSelectionColours();

    ItemStyler m_styler;
};

} // namespace zel
