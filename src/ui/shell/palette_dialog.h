#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/overlay_host.h"
#include "ui/shell/palette_model.h"

class QLabel;
class QLineEdit;
class QScrollArea;

namespace verdanel {

class AppController;
class HomeScreen;
class KeyedColumn;
class TolvaIcon;

// Shows the command palette on the window of `context`, over the scrim, at the top centre. It
// only chooses: `done` gets the chosen command, or nothing when it was dismissed (Esc, a click
// outside).
Route* showCommandPalette(QWidget* context, std::function<void(std::optional<CommandResult>)> done);

// Opens the palette over the home screen and carries out what it is closed with.
void openCommandPaletteOn(HomeScreen* home);

// Carries out a palette command on the home screen.
void carryOutCommand(HomeScreen* home, const CommandResult& command);

// The palette's content: the search field over the rows of its entries. Reads the controller
// afresh after every keystroke and every notice of the controller.
class PaletteDialog : public QWidget {
    Q_OBJECT
public:
    explicit PaletteDialog(QWidget* parent = nullptr);

    const PaletteModel& model() const { return m_model; }
    // What the dialog was closed with (set just before it closes).
    const std::optional<CommandResult>& chosen() const { return m_chosen; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Reads the store's lists, filters and island name again when `readStore`.
    void rebuild(bool readStore);
    void applyColours();
    void refreshRows();
    void choose(int index);
    void hovered(int index);
    void fitHeight();
    int contentHeight() const;

    QPointer<AppController> m_controller;
    PaletteModel m_model;
    PaletteSource m_source;
    bool m_sourceRead = false;  // whether m_source holds the store's answers
    std::optional<CommandResult> m_chosen;
    QWidget* m_card = nullptr;
    QWidget* m_searchRow = nullptr;
    QLineEdit* m_field = nullptr;
    TolvaIcon* m_searchIcon = nullptr;
    QWidget* m_divider = nullptr;
    QScrollArea* m_scroll = nullptr;
    KeyedColumn* m_column = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace verdanel
