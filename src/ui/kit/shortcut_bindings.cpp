#include "ui/kit/shortcut_bindings.h"

#include <QApplication>
#include <QKeyEvent>

namespace verdanel {

ShortcutBindings::ShortcutBindings(QWidget* subtree) : QObject(subtree), m_subtree(subtree) {
    qApp->installEventFilter(this);
}

ShortcutBindings::~ShortcutBindings() {
    if (qApp) qApp->removeEventFilter(this);
}

void ShortcutBindings::bind(QKeyCombination keys, std::function<void()> action) {
    m_bindings.append({keys, std::move(action)});
}

bool ShortcutBindings::eventFilter(QObject* watched, QEvent* event) {
    if (m_asking || event->type() != QEvent::KeyPress || !m_subtree) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target) return false;
    // A key press travels from the focused widget up to its parents; only its first delivery counts.
    QWidget* focus = QApplication::focusWidget();
    if (focus && target != focus) return false;
    if (target != m_subtree && !m_subtree->isAncestorOf(target)) return false;
    if (!m_subtree->isVisible()) return false;

    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier does not change which binding a digit means.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const QKeyCombination pressed(mods, Qt::Key(key->key()));
    for (const Binding& b : std::as_const(m_bindings)) {
        if (b.keys != pressed) continue;
        // Ask the focused control whether it takes the key itself.
        QKeyEvent ask(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text(), key->isAutoRepeat());
        ask.ignore();
        m_asking = true;
        QCoreApplication::sendEvent(target, &ask);
        m_asking = false;
        if (ask.isAccepted()) return false;
        const auto action = b.action;  // the action may drop the bindings
        action();
        return true;
    }
    return false;
}

}  // namespace verdanel
