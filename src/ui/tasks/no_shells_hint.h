#pragma once

#include <QString>
#include <QWidget>

namespace verdanel {

// The card that proposes to stop a list that is ticked off in bursts (a shopping list) from
// earning shells: "Quitar conchas" switches them off for the list, "Mantenerlas" keeps them; either
// answer is remembered on this device and the page stops showing the card. The page shows it only
// while the controller suggests it for the list.
class NoShellsHint : public QWidget {
    Q_OBJECT
public:
    NoShellsHint(const QString& listId, int hPad, QWidget* parent = nullptr);
    void setHPad(int hPad);
    const QString& listId() const { return m_listId; }

private:
    QString m_listId;
};

}  // namespace verdanel
