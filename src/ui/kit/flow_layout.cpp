/*
 * One routine, doLayout, both measures and places: it breaks the items into rows by their size
 * hints, then walks the rows downwards and returns the total height. heightForWidth runs it
 * without touching the items and setGeometry runs it with placement, so the promised height and
 * the real layout follow the same breaks. The layout owns its items and deletes them in its
 * destructor.
 */
#include "ui/kit/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace verdanel {

FlowLayout::FlowLayout(QWidget* parent, int spacing, int runSpacing, Qt::Alignment align)
    : QLayout(parent), m_runSpacing(runSpacing), m_align(align) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

// Wide enough for the widest single item rather than for a row, since wrapping can bring a row
// down to one item.
QSize FlowLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem* item : m_items) s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row of everything.
    int w = 0, h = 0, n = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        w += s.width() + (n++ ? spacing() : 0);
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    struct Row {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows(1);
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        Row& row = rows.last();
        // With a gap of 4 and an area 100 wide, items of 40, 40 and 30 give 40, 84 and then 118,
        // so the third starts a new row. An item wider than the area still gets placed, because an
        // empty row takes its first item unconditionally.
        const int needed = row.items.isEmpty() ? s.width() : row.width + gap + s.width();
        if (!row.items.isEmpty() && needed > area.width()) rows.append(Row{});
        Row& target = rows.last();
        target.width = target.items.isEmpty() ? s.width() : target.width + gap + s.width();
        target.height = std::max(target.height, s.height());
        target.items.append(item);
    }
    int y = area.top();
    bool first = true;
    for (const Row& row : rows) {
        if (row.items.isEmpty()) continue;
        if (!first) y += m_runSpacing;
        first = false;
        if (apply) {
            int x = area.left();
            // QRect::right() is left + width - 1, hence the + 1 to reach the true edge.
            if (m_align & Qt::AlignRight) x = area.right() + 1 - row.width;
            else if (m_align & Qt::AlignHCenter) x = area.left() + (area.width() - row.width) / 2;
            for (QLayoutItem* item : row.items) {
                const QSize s = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (row.height - s.height()) / 2), s));
                x += s.width() + gap;
            }
        }
        y += row.height;
    }
    const QMargins m = contentsMargins();
    return y - area.top() + m.top() + m.bottom();
}

}  // namespace verdanel
