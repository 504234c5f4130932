#include "ui/kit/keyed_column.h"

#include "ui/kit/theme.h"

#include <QSet>
#include <QVBoxLayout>

namespace verdanel {

namespace {
const char* const kLookProperty = "verdanelThemeGeneration";  // the theme an entry was made in
}  // namespace

KeyedColumn::KeyedColumn(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void KeyedColumn::setEntries(const QList<Entry>& entries) {
    QStringList order;
    QSet<QString> wanted;
    QList<const Entry*> kept;
    for (const Entry& e : entries) {
        if (wanted.contains(e.key)) continue;
        wanted.insert(e.key);
        order.append(e.key);
        kept.append(&e);
    }

    // Keys that are no longer wanted go (deleted later: one may be the sender of the current event).
    for (const QString& key : std::as_const(m_order)) {
        if (wanted.contains(key)) continue;
        if (QWidget* w = m_widgets.take(key)) {
            m_layout->removeWidget(w);
            w->hide();
            w->deleteLater();
        }
    }

    // Every wanted widget is made and brought up to date while the layout still holds the entries it
    // had: an update that shows a part of its widget makes Qt lay out the shown ancestors there and
    // then, and a column caught half laid again would give them only the entries added so far (the
    // rest of the page squeezed to nothing until a later turn).
    QList<QPointer<QWidget>> widgets;
    const int look = ThemeManager::currentGeneration();
    for (const Entry* e : kept) {
        QPointer<QWidget>& slot = m_widgets[e->key];
        // An entry with nothing to update is made anew when its key changes; a change of theme
        // counts as such a change, so what it drew with the old theme's colours goes with it.
        if (slot && !e->update && slot->property(kLookProperty).toInt() != look) {
            m_layout->removeWidget(slot);
            slot->hide();
            slot->deleteLater();
            slot = nullptr;
        }
        if (!slot) {
            QWidget* w = e->create ? e->create() : new QWidget;
            w->setParent(this);
            if (w->objectName().isEmpty()) w->setObjectName(e->key);
            w->setProperty(kLookProperty, look);
            slot = w;
            ++m_created;
        }
        QPointer<QWidget> w = slot;
        if (e->update) e->update(w);
        widgets.append(w);
    }

    // Then the layout is laid again in the wanted order; taking items out does not touch the
    // widgets, so their text, focus and state stay as they are. A layout that already holds the
    // wanted order is left as it is: laying it again would lay out the column and everything
    // around it once more on every refresh, for nothing.
    if (!holdsInOrder(kept, widgets)) {
        while (QLayoutItem* item = m_layout->takeAt(0)) delete item;
        for (int i = 0; i < kept.size(); ++i) {
            const Entry* e = kept.at(i);
            QWidget* w = widgets.at(i);
            if (!w) continue;
            if (i > 0 && e->spacingBefore > 0) m_layout->addSpacing(e->spacingBefore);
            m_layout->addWidget(w, 0, e->alignment);
        }
    }
    m_order = order;
    // Shown once the layout holds every entry: showing a child lays its parent out at once, and a
    // column measured half filled would hand its parents a height they keep.
    for (const QString& key : std::as_const(m_order))
        if (QWidget* w = m_widgets.value(key)) w->show();
}

bool KeyedColumn::holdsInOrder(const QList<const Entry*>& kept, const QList<QPointer<QWidget>>& widgets) const {
    int at = 0;
    for (int i = 0; i < kept.size(); ++i) {
        QWidget* w = widgets.at(i);
        if (!w) continue;
        const Entry* e = kept.at(i);
        if (i > 0 && e->spacingBefore > 0) {
            QLayoutItem* gap = m_layout->itemAt(at++);
            if (!gap || !gap->spacerItem() || gap->sizeHint().height() != e->spacingBefore) return false;
        }
        QLayoutItem* item = m_layout->itemAt(at++);
        if (!item || item->widget() != w || item->alignment() != e->alignment) return false;
    }
    return at == m_layout->count();
}

}  // namespace verdanel
