#pragma once

#include "ui/progress/history_digest.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include "ui/kit/transition.h"

class QLabel;
class QVBoxLayout;

namespace verdanel {

class KitButton;
class FlowLayout;

// A group's heading: a focusable band (Enter, Space) with the caret, the title, the month's
// span, the counts and the group's shells. The caret turns in 120 ms when folding changes.
class HistoryGroupHeaderButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HistoryGroupHeaderButton(QWidget* parent = nullptr);
    void setHeader(const HistoryGroupHeader& header, int shells, bool folded);
    bool folded() const { return m_folded; }
    QSize sizeHint() const override { return {320, 40}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    HistoryGroupHeader m_header;
    int m_shells = 0;
    bool m_folded = false;
    bool m_set = false;
    Transition<double> m_turn;  // the caret's turn: 0 open, -0.25 folded
};

// A day's line of small text: its title (months and years), its habits and relapses; the names
// in the tooltip.
class HistoryDayLineWidget : public QWidget {
    Q_OBJECT
public:
    explicit HistoryDayLineWidget(QWidget* parent = nullptr);
    void setLine(const HistoryDayLine& line);
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HistoryDayLine m_line;
};

// A harvest, a work or an achievement: a tinted card with its leading picture, title and
// subtitle; harvests and works open their view.
class HistoryHitoRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit HistoryHitoRow(QWidget* parent = nullptr);
    void setEntry(const HistoryEntry& entry);
    const HistoryEntry& entry() const { return m_entry; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    HistoryEntry m_entry;
    HistoryHitoTexts m_texts;
    QWidget* m_leading = nullptr;
};

// A completed task: the check, its title, its list and subtasks, and on a wide window its time.
// A tap opens it; a secondary click opens its menu.
class HistoryTaskRow : public QAbstractButton {
    Q_OBJECT
public:
    HistoryTaskRow(std::function<void(const QString&)> onOpenTask, QWidget* parent = nullptr);
    void setEntry(const HistoryEntry& entry, bool wide);
    const HistoryEntry& entry() const { return m_entry; }
    QString detail() const;
    QSize sizeHint() const override { return {320, 40}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    std::function<void(const QString&)> m_onOpenTask;
    HistoryEntry m_entry;
    bool m_wide = true;
};

// The summary card: the period's name and span, the copy button, the figures and the habits.
class HistorySummaryCard : public QWidget {
    Q_OBJECT
public:
    HistorySummaryCard(std::function<void()> onCopy, QWidget* parent = nullptr);
    void setSummary(const HistorySummary& summary, bool wide);

private:
    QWidget* m_body;
    QWidget* m_title;
    KitButton* m_copy;
    QWidget* m_figures = nullptr;
    QWidget* m_blocks = nullptr;
    QVBoxLayout* m_column;
};

// In place of the rows when there are none.
class HistoryEmptyBlock : public QWidget {
    Q_OBJECT
public:
    explicit HistoryEmptyBlock(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;

private:
    QLabel* m_titleLabel;
};

}  // namespace verdanel
