#include "ui/tasks/task_selection.h"

#include <QGuiApplication>
#include <algorithm>

namespace verdanel {

TaskSelection::Modifiers TaskSelection::current() {
    const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
    // Qt maps Cmd to ControlModifier on macOS; Meta covers the other way round.
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier) || m.testFlag(Qt::MetaModifier)};
}

void TaskSelection::add(const QString& id) {
    if (m_set.contains(id)) return;
    m_set.insert(id);
    m_selected.append(id);
}

void TaskSelection::remove(const QString& id) {
    if (!m_set.remove(id)) return;
    m_selected.removeOne(id);
}

void TaskSelection::clear() {
    if (m_selected.isEmpty()) return;
    m_selected.clear();
    m_set.clear();
    emit changed();
}

void TaskSelection::toggle(const QString& id) {
    if (m_set.contains(id)) remove(id);
    else add(id);
    m_anchor = id;
    emit changed();
}

void TaskSelection::selectAll() {
    m_selected.clear();
    m_set.clear();
    for (const QString& id : m_visible) add(id);
    emit changed();
}

bool TaskSelection::tap(const QString& id, const std::optional<QString>& openId, Modifiers mods) {
    if (mods.shift && m_anchor) {
        const qsizetype from = m_visible.indexOf(*m_anchor);
        const qsizetype to = m_visible.indexOf(id);
        if (from >= 0 && to >= 0) {
            if (!mods.toggle) {
                m_selected.clear();
                m_set.clear();
            }
            for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i) add(m_visible[i]);
            // The anchor stays, so further Shift clicks span from the same row.
            emit changed();
            return true;
        }
    }
    if (!mods.shift && !mods.toggle) {
        m_anchor = id;
        clear();
        return false;
    }
    // The toggle key, or Shift without a usable range: the task already open joins a new selection.
    if (m_selected.isEmpty() && openId && *openId != id) add(*openId);
    if (m_set.contains(id)) remove(id);
    else add(id);
    m_anchor = id;
    emit changed();
    return true;
}

}  // namespace verdanel
