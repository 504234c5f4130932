#pragma once

// Helpers for UI tests: find widgets by their stable key (objectName), click, type, hover,
// and read what the open menus and the snackbar show. Header-only; the including test
// executable links Qt Widgets.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include "support/wait.h"

namespace verdanel::test {

// The widget under `root` (or `root` itself) whose objectName is `key`; with no root, any
// top-level window is searched. Null when there is none.
template <class T = QWidget>
T* findByKey(QWidget* root, const QString& key) {
    if (root) {
        if (root->objectName() == key)
            if (auto* t = qobject_cast<T*>(root)) return t;
        return root->findChild<T*>(key);
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (T* t = findByKey<T>(top, key)) return t;
    return nullptr;
}

// Like findByKey, but only a visible widget.
template <class T = QWidget>
T* findVisibleByKey(const QString& key) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (top->objectName() == key)
            if (auto* t = qobject_cast<T*>(top)) return t;
        for (T* t : top->findChildren<T*>(key))
            if (t->isVisible()) return t;
    }
    return nullptr;
}

inline void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint pos = {}) {
    QTest::mouseClick(w, button, Qt::NoModifier, pos.isNull() ? w->rect().center() : pos);
    flushEvents();
}

inline void press(QWidget* w, QPoint pos = {}) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, pos.isNull() ? w->rect().center() : pos);
}

inline void release(QWidget* w, QPoint pos = {}) {
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, pos.isNull() ? w->rect().center() : pos);
    flushEvents();
}

// Focuses `w` and types `text` into it key by key. Characters beyond ASCII (accents, emoji)
// arrive as key events carrying their text, as a keyboard layout or an input method sends them.
inline void typeText(QWidget* w, const QString& text) {
    w->setFocus(Qt::OtherFocusReason);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80) {
            QTest::keyClick(w, ch.toLatin1());
            continue;
        }
        QString unit(ch);
        if (ch.isHighSurrogate() && i + 1 < text.size()) unit += text.at(++i);
        const Qt::Key key = unit.size() == 1 && ch.unicode() <= 0xff ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, w, key, unit, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, unit, Qt::NoModifier);
    }
    flushEvents();
}

// Moves the pointer over `w` (it must be in a shown window), so it gets enter and hover events.
inline void hover(QWidget* w, QPoint pos = {}) {
    QTest::mouseMove(w, pos.isNull() ? w->rect().center() : pos);
    flushEvents();
}

// The entries of the open (visible) popup menus, separators left out, in order.
inline QStringList openMenuTexts() {
    QStringList out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu || !menu->isVisible()) continue;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible()) out << a->text();
    }
    return out;
}

// The values (action data) of the open popup menus, in order, "-" for a divider.
inline QStringList openMenuValues() {
    QStringList out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu || !menu->isVisible()) continue;
        for (QAction* a : menu->actions())
            if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("-") : a->data().toString());
    }
    return out;
}

// The values of the open popup menus' entries that can be chosen (enabled), in order.
inline QStringList openMenuEnabledValues() {
    QStringList out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu || !menu->isVisible()) continue;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator() && a->isEnabled()) out << a->data().toString();
    }
    return out;
}

// Picks the entry whose value is `value` in the open popup menu, as a click would: the action
// fires and the menu closes. False when no open menu has it, or has it disabled.
inline bool pickMenuValue(const QString& value) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu || !menu->isVisible()) continue;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->data().toString() != value) continue;
            if (!a->isEnabled()) return false;
            a->trigger();
            menu->close();
            flushEvents();
            return true;
        }
    }
    return false;
}

// Closes the open popup menus without a choice, as Esc would.
inline void dismissMenus() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) menu->close();
    flushEvents();
}

// What the visible snackbar says: its "text" property, else its accessible name; empty when
// no snackbar shows.
inline QString snackbarText(const QString& key) {
    QWidget* w = findVisibleByKey(key);
    if (!w) return {};
    const QVariant text = w->property("text");
    return text.isValid() ? text.toString() : w->accessibleName();
}

// The box of a painted part of `w` (a `{key, rect}` region it exposes through its invokable
// `regionRect(QString)`), in `w`'s coordinates; empty when `w` does not show that part now.
inline QRect regionRect(QWidget* w, const QString& key) {
    QRect r;
    if (w) QMetaObject::invokeMethod(w, "regionRect", Qt::DirectConnection, Q_RETURN_ARG(QRect, r), Q_ARG(QString, key));
    return r;
}

// Clicks the centre of a painted part of `w`; false when `w` does not show it.
inline bool clickRegion(QWidget* w, const QString& key, Qt::MouseButton button = Qt::LeftButton) {
    const QRect r = regionRect(w, key);
    if (r.isEmpty()) return false;
    click(w, button, r.center());
    return true;
}

// Renders `w` (and its children) into an image of its size.
inline QImage grab(QWidget* w) {
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w->render(&img, {}, {}, QWidget::DrawChildren);
    return img;
}

}  // namespace verdanel::test
