#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/dates.h"
#include "core/grouping.h"

class QVBoxLayout;

namespace verdanel {

// ---- What the suggestions show, without widgets -----------------------------------------------

struct SuggestionRowView {
    QString taskId;
    QString title;
    bool important = false;
    QString second;        // due label and list name, joined by " · "; empty: no second line
    bool overdue = false;  // the second line in `danger`
};

struct SuggestionSectionView {
    QString header;  // "VENCIDAS · 3"
    bool danger = false;
    QList<SuggestionRowView> rows;
};

struct SuggestionsView {
    int count = 0;
    QString tooltip;  // "Sugerencias para hoy (3)", or without the count at 0
    QList<SuggestionSectionView> sections;
};

SuggestionsView suggestionsView(const QList<MyDaySuggestionGroup>& groups, dates::Now now = {});
// The suggestions button's tooltip for `count` suggestions.
QString suggestionsTooltip(int count);

// ---- Widgets ---------------------------------------------------------------------------------------

// The panel of suggestions in a dialog (480 x 620 at most) on a wide window, else in a bottom sheet
// up to 80 % of the window's height. `onOpenTask` gets the id of a task opened from the panel,
// after the panel has closed.
void showMyDaySuggestions(QWidget* context, std::function<void(const QString& taskId)> onOpenTask);

// The panel itself: title, subtitle and the suggested tasks by group, each with a "+" that puts it
// into today's My Day. It follows every change of the controller while it is open.
class SuggestionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionsPanel(std::function<void(const QString& taskId)> onOpenTask, QWidget* parent = nullptr);
    const SuggestionsView& view() const { return m_view; }

private:
    void refresh();

    std::function<void(const QString&)> m_onOpenTask;
    SuggestionsView m_view;
    QString m_shown;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QWidget* m_empty;
    QWidget* m_scroll;
};

// The light bulb of the My Day header, with the number of suggestions as a badge.
class MyDaySuggestionsButton : public QWidget {
    Q_OBJECT
public:
    explicit MyDaySuggestionsButton(std::function<void(const QString& taskId)> onOpenTask, QWidget* parent = nullptr);
    int count() const { return m_count; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    void refresh();
    std::function<void(const QString&)> m_onOpenTask;
    int m_count = 0;
};

}  // namespace verdanel
