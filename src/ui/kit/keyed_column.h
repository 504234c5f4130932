#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace verdanel {

// A column of child widgets identified by key. Each refresh hands it the wanted entries in order:
// a key it does not hold yet is created, a key it holds keeps its widget (only `update` runs on
// it), entries move to their new places, and keys no longer wanted are removed (an entry without
// `update` is also made anew after a change of theme). Reusing widgets
// this way keeps what the user typed, the focus and any running state across refreshes.
class KeyedColumn : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString key;
        // Makes the widget the first time the key appears (parented by the column).
        std::function<QWidget*()> create;
        // Brings the widget up to date; runs after `create` and on every later refresh.
        std::function<void(QWidget*)> update;
        // Space above the entry (ignored for the first one).
        int spacingBefore = 0;
        Qt::Alignment alignment = {};
    };

    explicit KeyedColumn(QWidget* parent = nullptr);

    // Creates, updates, reorders and removes children so that exactly `entries` show, in order.
    // A key given twice keeps its first entry.
    void setEntries(const QList<Entry>& entries);

    // The widget of `key`, or null when the column does not hold it.
    QWidget* widget(const QString& key) const { return m_widgets.value(key); }
    template <class T>
    T* widgetAs(const QString& key) const {
        return qobject_cast<T*>(widget(key));
    }
    // The keys in their current order.
    QStringList keys() const { return m_order; }
    // How many widgets were created in total (for tests of reuse).
    int createdCount() const { return m_created; }

private:
    // Whether the layout holds exactly these widgets, with these gaps, in this order.
    bool holdsInOrder(const QList<const Entry*>& kept, const QList<QPointer<QWidget>>& widgets) const;

    QVBoxLayout* m_layout;
    QHash<QString, QPointer<QWidget>> m_widgets;
    QStringList m_order;
    int m_created = 0;
};

}  // namespace verdanel
