/*
 * Tree widget that takes a skin background colour and lets its owner restyle each item before it
 * is painted. StylingDelegate runs the default option setup first and then the tree's ItemStyler,
 * so the styler's changes win. The tree keeps its inactive selection colours equal to the active
 * ones, and restores that after every palette change.
 */
#include "shell/ui/controls/TuTreeView.h"

#include "shell/ui/SkinValues.h"

#include <QEvent>
#include <QStyledItemDelegate>

namespace zel {

namespace {

class StylingDelegate : public QStyledItemDelegate {
public:
    explicit StylingDelegate(TuTreeView *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // An empty styler leaves the default look. The index is turned back into its
        // QTreeWidgetItem so the styler works with items, not model indexes.
        if (const auto &styler = m_tree->itemStyler())
            styler(m_tree->itemFromIndex(index), *option);
    }

private:
    TuTreeView *m_tree;
};

} // namespace

TuTreeView::TuTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree parents the delegate, so the delegate is deleted with the tree its pointer refers
    // to.
    setItemDelegate(new StylingDelegate(this));
    keepSelectionColours();
}

SkinOutcome TuTreeView::applySkinProperty(TuTreeView *tree, const SkinProperty &property)
{
    if (!property.is("Color"))
        return SkinOutcome::Unknown;
    return ApplyBackground(property, [tree](const QColor &color) {
        SetPaletteColors(tree, {QPalette::Base, QPalette::Window, QPalette::Button}, color);
    });
}

void TuTreeView::keepSelectionColours()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    // setPalette raises a PaletteChange that calls this again through changeEvent; skipping an
    // unchanged palette ends that loop.
    if (colours != palette())
        setPalette(colours);
}

void TuTreeView::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    // A palette set later, by a skin or a style, brings its own inactive highlight, so the copy is
    // made again.
    if (event->type() == QEvent::PaletteChange)
        keepSelectionColours();
}

} // namespace zel
