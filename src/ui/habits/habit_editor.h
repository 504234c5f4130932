#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/habits/habit_editor_model.h"
#include "ui/kit/overlay_host.h"

namespace verdanel {

class AppController;

// The habit editor: a new habit, or `args.habit` changed. From a window 840 wide it opens as a
// dialog (at most 500 x 680) with "Cancelar"; narrower as a bottom sheet with a full-width save
// button. `done` gets the saved habit's id, or nothing when the editor closed without saving.
Route* showHabitEditor(QWidget* context, const HabitEditorArgs& args,
                       std::function<void(std::optional<QString> habitId)> done = {});

// Fills the habits page's and the home screen's editor slots, the home screen's area flow and
// its "Nueva lista" composer.
void fillHabitEditorSlots();

// The editor's content, shown inside the dialog or the sheet.
class HabitEditor : public QWidget {
    Q_OBJECT
public:
    HabitEditor(const HabitEditorArgs& args, bool sheet, QWidget* parent = nullptr);
    ~HabitEditor() override;

    const HabitForm& form() const { return m_form; }
    // The whole content's natural height (the body unscrolled).
    int naturalHeight(int width) const;
    QSize sizeHint() const override;
    // Takes the parts of the sheet (true) or of the dialog, keeping what was entered.
    void setSheet(bool sheet);

private:
    struct Parts;
    void build();
    void buildFooter();
    void refresh();
    void save();
    void pickEmoji();
    void pickArea();
    void pickReminder();
    void pickStartDate();
    void pickStartTime();
    void pickEndDate();
    QDateTime now() const;
    // Runs a change of the form, then shows it.
    void change(const std::function<void(HabitForm&)>& step);

    HabitForm m_form;
    bool m_sheet;
    bool m_built = false;
    AppController* m_controller = nullptr;
    Parts* m_parts;
};

}  // namespace verdanel
