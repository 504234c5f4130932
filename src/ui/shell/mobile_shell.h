#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/shell/home_slots.h"

namespace verdanel {

class KitNavigationBar;

// The home screen below the desktop width: the content of the current tab (the lists hub, the
// island, progress) above a tab bar. Everything else is pushed on the window's page stack above
// it. The tab belongs to the home screen; the shell shows the one its "mobileTab" property names.
// The system's back (the mouse's Back button, Alt+Left) on the island or progress tab returns to
// the tasks tab; on the tasks tab it does nothing.
class MobileShell : public QWidget {
    Q_OBJECT
public:
    explicit MobileShell(MobileShellArgs args, QWidget* parent = nullptr);
    ~MobileShell() override;

    int tab() const { return m_tab; }
    // The tab's content (the hub, or the holder of the island or progress page).
    QWidget* content() const { return m_content; }
    // No dialog or pushed page stands above the shell.
    bool isCurrentRoute() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTab(int tab);
    void buildContent();
    QWidget* tabContent(QWidget* parent);
    void refresh();
    // The back action; true when the shell took it.
    bool back(bool act);

    MobileShellArgs m_args;
    int m_tab = -1;
    bool m_hubCapture = false;  // the hub was given the quick-capture callback
    QPointer<QWidget> m_content;
    QWidget* m_contentHost = nullptr;
    KitNavigationBar* m_bar = nullptr;
};

}  // namespace verdanel
