#pragma once

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QSpacerItem>
#include <QWidget>
#include <optional>

#include "core/dates.h"
#include "records/project_status.h"
#include "records/task_list.h"
#include "ui/kit/tolva_icons.h"

class QVBoxLayout;

namespace verdanel {

class MarkdownNotebook;

// ---- What the banner shows, without widgets ---------------------------------------------------

// A property chip: its key, text and tooltip, whether a tap does something and its trailing part.
struct BannerChipView {
    QString key;
    QString label;
    QString tooltip;
    bool tappable = false;
    bool caret = false;  // the stage chip of an editor
    bool steps = false;  // the goal chip of an editor: minus before, plus after
};

// An entry of the add menu: "area", "start", "target" or "kpi".
struct BannerAddEntry {
    QString value;
    QString label;
    IconGlyph icon;
};

struct ProjectBannerView {
    bool project = false;  // a vision (or anything else) shows only the space below the banner
    bool folded = false;
    int percent = 0;
    QString detail;
    double progress = 0;
    bool dormant = false;  // the bar in `warn`
    ProjectStatus stage = ProjectStatus::seed;
    QString stageLabel;
    QList<BannerChipView> chips;
    QList<BannerAddEntry> addEntries;  // no entries, no plus button
    bool harvest = false;
    bool foldButton = false;
    bool notes = false;
    QString dateRange;  // the folded line's "3 mar → 20 abr"
};

// `progress` x 100 rounded to the nearest whole number, halves away from zero.
int progressPercent(double progress);

// The short dates of the start and target dates that are set, joined by " → ".
QString projectDateRange(const std::optional<QDate>& start, const std::optional<QDate>& target, dates::Now now = {});

// `area` is the project's area when it could be read.
ProjectBannerView projectBannerView(const TaskList& list, const std::optional<TaskList>& area, bool collapsible,
                                    bool expanded, dates::Now now = {});

// A goal number as typed: digits with at most one "," or "." between or around them; nothing for
// anything else (signs, exponents, "inf", "nan", blanks inside).
std::optional<double> parseGoalNumber(const QString& text);

// What saving the goal dialog stores: nothing unless the target reads as a number above 0; a
// current value that does not read counts as 0; the unit is trimmed.
struct KpiSave {
    double current = 0;
    double target = 0;
    QString unit;
};
std::optional<KpiSave> kpiToSave(const QString& current, const QString& target, const QString& unit);

// Opens the goal dialog of `list` ("KPI del proyecto") and stores its answer through the controller.
void editProjectKpi(QWidget* context, const TaskList& list);

// ---- The banner ------------------------------------------------------------------------------------

// The header of a project: its tree, progress, stage caption, property chips, add menu, harvest
// action and notes; folded into one line on narrow windows in the Gantt and calendar modes. For a
// vision it holds only its outer space. It reads the list afresh from the controller whenever the
// controller notifies, so a stored stage, date, goal or note shows at once.
class ProjectVisionBanner : public QWidget {
    Q_OBJECT
public:
    ProjectVisionBanner(const QString& listId, int hPad, bool collapsible, QWidget* parent = nullptr);

    void setHPad(int hPad);
    void setCollapsible(bool collapsible);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    const ProjectBannerView& view() const { return m_view; }

    // Reads the list again and rebuilds what changed.
    void refresh();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    QWidget* buildFolded();
    QWidget* buildUnfolded(bool wide);
    QWidget* chip(const BannerChipView& chip);
    void openStageMenu(QWidget* anchor);
    void openAddMenu(QWidget* anchor);
    void pickDate(bool start);
    void harvest();

    QString m_listId;
    int m_hPad;
    bool m_collapsible;
    bool m_expanded = false;
    std::optional<TaskList> m_list;
    ProjectBannerView m_view;
    bool m_wide = true;
    QString m_shownSignature;

    QVBoxLayout* m_column;
    QPointer<QWidget> m_body;
    MarkdownNotebook* m_notebook = nullptr;
    QSpacerItem* m_notesGap = nullptr;  // above the notes, as tall as they are shown
};

}  // namespace verdanel
