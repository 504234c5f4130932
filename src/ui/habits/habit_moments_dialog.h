#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/habit.h"
#include "ui/habits/habit_moments.h"
#include "ui/kit/overlay_host.h"

class QLabel;
class QLineEdit;
class QScrollArea;

class QBoxLayout;

namespace verdanel {

class AppController;
class KeyedColumn;
class KitButton;
class MomentGlyph;
struct HabitsPageSlots;

// The day moments' editor: on windows at least 840 wide a 560 x 680 dialog, else a bottom sheet
// of at most 88 % of the window's height. Every change is written at once; "Listo" and the close
// button only close it.
Route* showHabitMomentsDialog(QWidget* context, RouteDone done = {});

// Fills the habits page's moments slot.
void fillHabitMomentsSlots(HabitsPageSlots& table);

// The editor as a page of its own (the settings open it), with the close button of a page shown
// as a dialog. `context` is the page's context as `openPage` gives it.
class HabitMomentsPage : public QWidget {
    Q_OBJECT
public:
    explicit HabitMomentsPage(QWidget* context, QWidget* parent = nullptr);
};

// The 24-hour bar: the hour labels, a block per stretch of each moment and the "now" marker.
class _DayBar : public QWidget {
    Q_OBJECT
public:
    explicit _DayBar(QWidget* parent = nullptr);
    void setMoments(const QList<HabitMoment>& moments, double nowFraction);
    // The painted blocks, in the bar's coordinates, with their moments' indices.
    struct Block {
        QRectF rect;
        int index = 0;
    };
    QList<Block> blocks() const;
    QRectF barRect() const;
    QSize sizeHint() const override { return {320, 56}; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    QList<HabitMoment> m_moments;
    double m_now = 0;
};

class _MomentsContent;

// One moment of the list: icon, name, times, reorder menu and delete.
class _MomentRow : public QWidget {
    Q_OBJECT
public:
    _MomentRow(_MomentsContent* content, QWidget* parent = nullptr);
    void set(const HabitMoment& moment, int index, int count, bool isNow);
    const HabitMoment& moment() const { return m_moment; }
    QLineEdit* nameField() const { return m_name; }
    // Saves the row's moment with any of these changed (see `rowSaveWrite`).
    void _save(const std::optional<QString>& name, const std::optional<QString>& icon = std::nullopt,
               std::optional<int> start = std::nullopt, std::optional<int> end = std::nullopt);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickIcon();
    void pickTime(bool start);
    void openReorder();

    QPointer<_MomentsContent> m_content;
    HabitMoment m_moment;
    bool m_known = false;
    int m_index = 0;
    int m_count = 0;
    QAbstractButton* m_icon;
    QLineEdit* m_name;
    QWidget* m_now;
    QBoxLayout* m_nameLine;  // the name and "Ahora": side by side, or stacked on a narrow row
    QAbstractButton* m_from;
    QAbstractButton* m_to;
    QLabel* m_nextDay;
    QAbstractButton* m_reorder;
    QAbstractButton* m_delete;
};

// The editor's body, shared by the dialog, the sheet and the page.
class _MomentsContent : public QWidget {
    Q_OBJECT
public:
    _MomentsContent(bool asDialog, QWidget* parent = nullptr);

    bool asDialog() const { return m_asDialog; }
    const QList<HabitMoment>& moments() const { return m_moments; }
    const std::optional<HabitMoment>& removed() const { return m_removed; }
    // The height the content needs at `width` (the dialog takes no more).
    int naturalHeight(int width) const;

    void refresh();
    void write(const QList<MomentWrite>& writes);
    void _addMoment();
    void move(int from, int to);
    void remove(const HabitMoment& moment);
    void undo();
    void _fixOverlap();
    // Asks first, then restores the three built-in moments.
    void _restoreDefaults();

private:
    AppController* m_controller = nullptr;
    bool m_asDialog;
    QList<HabitMoment> m_moments;
    std::optional<HabitMoment> m_removed;
    QWidget* m_top = nullptr;     // the dialog's title bar
    QWidget* m_bottom = nullptr;  // the dialog's footer
    QScrollArea* m_scroll;
    QLabel* m_intro;
    _DayBar* m_bar;
    QWidget* m_overlap;
    QLabel* m_overlapText;
    KeyedColumn* m_rows;
    QAbstractButton* m_add;
    QWidget* m_undo;
    QLabel* m_undoText;
    QWidget* m_restore;
};

}  // namespace verdanel
