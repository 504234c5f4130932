#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace verdanel {

// Keyboard bindings of a widget subtree, seen at the level of the whole application: a bound key
// fires while the keyboard focus is inside the subtree, unless the focused control takes that key
// itself (it accepts the key's ShortcutOverride, as a text field does for its editing keys). Held
// keys repeat. Lives as long as the subtree; several subtrees may bind the same key, the focused
// one fires.
class ShortcutBindings : public QObject {
    Q_OBJECT
public:
    explicit ShortcutBindings(QWidget* subtree);
    ~ShortcutBindings() override;

    void bind(QKeyCombination keys, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QKeyCombination keys;
        std::function<void()> action;
    };
    QPointer<QWidget> m_subtree;
    QList<Binding> m_bindings;
    bool m_asking = false;
};

}  // namespace verdanel
