#pragma once

// The editors of filters: the conditions editor shared by the saved-filter dialog and the view
// filter's panel, the dialog itself (`editFilter`), the view filter's panel or sheet
// (`showViewFilter`) and the bar of active conditions above a page's tasks.

#include <QAbstractButton>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/saved_filter.h"
#include "records/view_ref.h"
#include "ui/kit/overlay_host.h"
#include "ui/tasks/filter_editor_model.h"

class QLabel;
class QLineEdit;

namespace verdanel {

class AppController;
class FlowLayout;
class KeyedColumn;
class KitButton;

// The column of condition cards for a definition it does not own: every change goes out as a
// whole new definition through `onChanged`, and the owner hands it back with `setFilter`. It
// follows the controller, so its chips follow the lists, areas and labels of the store. Pending
// cards, the "#otra" input and the text field live as long as the editor.
class FilterConditions : public QWidget {
    Q_OBJECT
public:
    FilterConditions(const FilterDef& filter, std::function<void(const FilterDef&)> onChanged,
                     const QSet<QString>& hidden = {}, QWidget* parent = nullptr);

    // The owner's definition; the editor shows it from now on.
    void setFilter(const FilterDef& filter);
    const FilterDef& filter() const { return m_filter; }
    const FilterConditionsModel& model() const { return m_model; }
    // Opens the "Añadir condición" menu under its button.
    void openAddMenu();

private:
    friend class ConditionCard;
    void refresh();
    void change(const std::optional<FilterDef>& next);

    FilterDef m_filter;
    FilterConditionsModel m_model;
    std::function<void(const FilterDef&)> m_onChanged;
    QLabel* m_empty;
    KeyedColumn* m_cards;
    KitButton* m_add;
};

// The saved-filter dialog: a new smart list (optionally starting from `initial`) or `existing`
// edited. `done` gets the saved filter's id, or nothing when cancelled or dismissed.
Route* editFilter(QWidget* context, const std::optional<SavedFilter>& existing = std::nullopt,
                  const std::optional<FilterDef>& initial = std::nullopt,
                  std::function<void(std::optional<QString>)> done = {});

// The view filter's editor: a 440-wide panel under `anchor` (or under `page`) in a window at
// least 840 wide, else a bottom sheet. Every change is the view's filter at once. `done` runs
// when it closes.
Route* showViewFilter(QWidget* page, const ViewRef& view, QWidget* anchor = nullptr,
                      const QSet<QString>& hidden = {}, std::function<void()> done = {});

// The view filter's conditions as chips above a page's tasks ("filtro-activo"); nothing, and no
// space, while the view has no filter. A chip opens the editor under itself; its × removes that
// condition; "Quitar filtros" empties the filter.
class ActiveFilterBar : public QWidget {
    Q_OBJECT
public:
    ActiveFilterBar(const ViewRef& view, QMargins insets = {}, const QSet<QString>& hidden = {},
                    QWidget* parent = nullptr);
    void setView(const ViewRef& view);
    void setInsets(QMargins insets);
    // The keys handed on to the editor a chip opens.
    void setHiddenConditions(const QSet<QString>& hidden) { m_hidden = hidden; }

private:
    void refresh();

    ViewRef m_view;
    QSet<QString> m_hidden;
    QWidget* m_row;
    FlowLayout* m_flow;
    QStringList m_shown;  // key and text of each chip shown, to rebuild only on change
};

}  // namespace verdanel
