#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace verdanel {

// The list page's multi-selection: the selected task ids (in the order they were added), the
// anchor of Shift ranges and the page's visible order, with the click rules of plain, Shift and
// Ctrl/Cmd clicks. It holds no widgets; `changed` tells the page to refresh.
class TaskSelection : public QObject {
    Q_OBJECT
public:
    // The modifiers of a click as the keyboard had them at that moment. `toggle` is Ctrl or Cmd.
    struct Modifiers {
        bool shift = false;
        bool toggle = false;
    };
    // Reads them from the keyboard state of the last input event.
    static Modifiers current();

    explicit TaskSelection(QObject* parent = nullptr) : QObject(parent) {}

    bool isEmpty() const { return m_selected.isEmpty(); }
    int length() const { return int(m_selected.size()); }
    bool contains(const QString& id) const { return m_set.contains(id); }
    const QList<QString>& selected() const { return m_selected; }
    const QSet<QString>& selectedSet() const { return m_set; }
    const std::optional<QString>& anchor() const { return m_anchor; }
    const QList<QString>& visible() const { return m_visible; }

    // The page writes its rows' order on every refresh; this tells nobody (the page is the one
    // refreshing). Selected ids that are no longer visible stay selected.
    void setVisible(QList<QString> ids) { m_visible = std::move(ids); }

    // Empties the selection; nothing selected: no notice. The anchor stays.
    void clear();
    // Adds or removes `id` and makes it the anchor.
    void toggle(const QString& id);
    // Exactly the visible ids, in their order. The anchor stays.
    void selectAll();
    // A click on `id` with `openId` open in the detail pane. True when the click was spent on the
    // selection; false when the caller should open the task.
    bool tap(const QString& id, const std::optional<QString>& openId, Modifiers mods);
    bool tap(const QString& id, const std::optional<QString>& openId) { return tap(id, openId, current()); }

signals:
    void changed();

private:
    void add(const QString& id);
    void remove(const QString& id);

    QList<QString> m_selected;
    QSet<QString> m_set;
    std::optional<QString> m_anchor;
    QList<QString> m_visible;
};

}  // namespace verdanel
