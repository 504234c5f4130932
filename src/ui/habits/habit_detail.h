#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/habits/habit_detail_model.h"

class QPlainTextEdit;
class QScrollArea;

namespace verdanel {

class AppController;
class ElidedLine;
class HabitGlyph;
class KeyedColumn;
class KitButton;
struct HabitsPageSlots;

// One habit on one day: what it is, how it is going, the day's period with its controls, a month
// calendar and the notes, history and about tabs. It reads everything afresh on each refresh and
// writes only through the controller and the day actions. The tab, the shown month and the two
// text fields live as long as the panel; the page hands it another habit or day with `setTarget`.
class HabitDetailPanel : public QWidget {
    Q_OBJECT
public:
    // `onClose` runs from the close button and after the habit was archived, recovered or
    // deleted here.
    HabitDetailPanel(const QString& habitId, const QDate& day, std::function<void()> onClose,
                     QWidget* parent = nullptr);
    ~HabitDetailPanel() override;

    // Another habit or day, keeping the tab, the shown month and the fields' state.
    void setTarget(const QString& habitId, const QDate& day);

    const HabitDetailModel& model() const { return m_model; }
    QString tab() const { return m_tab; }
    std::optional<QDate> shownMonth() const { return m_shownMonth; }
    // The text the note and the description fields hold (also while their tab is not shown).
    QString noteText() const { return m_noteText; }
    QString descriptionText() const { return m_descriptionText; }

    // ---- what the parts call
    void setTab(const QString& tab);
    void showMonth(const QDate& firstOfMonth);
    void pickIcon();
    void openMenu();
    void confirmDelete();
    void close_();
    // The description field was submitted (written even when unchanged), or lost the focus
    // (written only when changed).
    void submitDescription(bool always);

    // Recomputes the model and updates the widgets in place.
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void _syncFields(const Habit& habit, const QString& noteKey, const QString& note);
    void updateHeader();
    void updateBody();
    void onNoteEdited(const QString& text);
    void onDescriptionEdited(const QString& text);
    QPlainTextEdit* makeNoteField();
    QPlainTextEdit* makeDescriptionField();

    QString m_habitId;
    QDate m_day;
    std::function<void()> m_onClose;
    QPointer<AppController> m_controller;
    HabitDetailModel m_model;

    // The panel's own state.
    QString m_noteText;
    QString m_syncedNoteKey;
    QString m_descriptionText;
    QString m_syncedDescriptionHabit;
    std::optional<QDate> m_shownMonth;
    QString m_tab = QStringLiteral("notes");

    QWidget* m_missing = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_glyphWidget = nullptr;
    ElidedLine* m_name = nullptr;
    QWidget* m_subtitle = nullptr;
    QScrollArea* m_scroll = nullptr;
    KeyedColumn* m_column = nullptr;
    QPointer<QPlainTextEdit> m_note;
    QPointer<QPlainTextEdit> m_description;
};

// Fills the habits page's detail slots with this panel.
void fillHabitDetailSlots(HabitsPageSlots& table);

}  // namespace verdanel
