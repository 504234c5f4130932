#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/dates.h"
#include "records/account.h"
#include "records/task.h"
#include "records/task_list.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// What a task row shows, computed without widgets from the task, what its caller resolved for
// it once per refresh (list, rights, assignee) and the row's own state (hover, unfolded steps,
// open composer). The tile paints exactly this.

// A colour of the theme, named by its role.
using ColorRole = QColor TolvaTokens::*;

namespace glyph {
constexpr IconGlyph kSun{0xE473};
constexpr IconGlyph kRepeat{0xE3F9};
constexpr IconGlyph kCalendar{0xE10B};
constexpr IconGlyph kPlannedCalendar{0xE7B5};
constexpr IconGlyph kWarning{0xE4E3};
constexpr IconGlyph kCaretDown{0xE137};
constexpr IconGlyph kCaretSide{0xE13B};
constexpr IconGlyph kChecklist{0xEADD};
constexpr IconGlyph kBubble{0xE169};
constexpr IconGlyph kPaperclip{0xE39B};
constexpr IconGlyph kStar{0xE46B};
constexpr IconGlyph kStarFilled{0xE46A, IconFont::fill};
constexpr IconGlyph kTrash{0xE4A7};
constexpr IconGlyph kPlus{0xE3D5};
constexpr IconGlyph kCheckCircle{0xE183};
}  // namespace glyph

// What the caller knows about one row.
// A task's list as the rows of one refresh hold it: one copy shared by every row of that list, so a
// refresh of thousands of rows copies no list per row.
class SharedList {
public:
    SharedList() = default;
    SharedList(const TaskList& list) : m_list(std::make_shared<const TaskList>(list)) {}
    SharedList(const std::optional<TaskList>& list) {
        if (list) m_list = std::make_shared<const TaskList>(*list);
    }
    explicit operator bool() const { return bool(m_list); }
    const TaskList& operator*() const { return *m_list; }
    const TaskList* operator->() const { return m_list.get(); }
    void reset() { m_list.reset(); }

private:
    std::shared_ptr<const TaskList> m_list;
};

struct TaskTileInputs {
    Task task;
    SharedList list;                   // the task's list when known locally
    std::optional<Profile> assignee;   // shown as an avatar
    bool canEdit = false;              // owner or editor of the task's list
    bool showList = false;             // name the list and the parent; leave out the My Day mark
    bool isOpen = false;               // open in the detail pane
    bool selected = false;             // part of the selection
    bool selectionEmpty = true;        // nothing selected: swiping is possible
    bool compact = false;              // a board card
    bool grouped = false;              // one of several rows joined in a card
    bool isFirst = false;
    bool isLast = false;
    bool wide = true;                  // window at least 840 wide
    bool canReorder = false;           // siblings may be dropped before or after the row
    // The row's state.
    bool hover = false;
    bool expanded = false;
    bool adding = false;
    // The steps, read by the caller only while they show (see `stepsShown`).
    QList<Task> steps;
    QList<QString> selectedIds;        // the selection, for the steps' own look
};

// "Now" as the rows of one refresh read it: taken once, not per row.
struct TileNow {
    QString today;  // "YYYY-MM-DD"
    QString time;   // "HH:MM"
    dates::Now now;
    static TileNow at(dates::Now now = {});
};

// Whether the steps unfold for these inputs (the caller reads them only then).
bool stepsShown(const TaskTileInputs& in);

enum class MetaKind { date, repeat, list, parent, myDay, steps, comments, attachments, label };

struct MetaItem {
    MetaKind kind = MetaKind::date;
    QString text;                          // empty: a lone icon
    std::optional<IconGlyph> icon;
    double iconSize = 14;
    ColorRole color = &TolvaTokens::inkFaint;
    int weight = 400;
    ColorRole chip = nullptr;              // the pixel chip behind the item (dates due or overdue)
    std::optional<GlyphChoice> glyph;      // the list's glyph
    QString key;                           // region key of a tappable or keyed item
    QString tooltip;
    bool tappable = false;                 // the steps chip
    bool operator==(const MetaItem&) const = default;
};

struct StepItem {
    QString id;
    QString title;
    bool done = false;
    bool selected = false;
    QString dueText;  // empty without a due date
    ColorRole dueColor = &TolvaTokens::inkFaint;
    int dueWeight = 400;
    bool operator==(const StepItem&) const = default;
};

enum class StarSlot { star, spacer, none };

// The assignee as the avatar shows them.
struct AvatarFace {
    QString id;
    QString displayName;
    std::optional<QString> avatarUrl;
    QString kind;
    Profile profile() const { return Profile{id, displayName, avatarUrl, kind}; }
    bool operator==(const AvatarFace&) const = default;
};

struct TaskTileModel {
    QString id;
    bool wide = true;
    bool compact = false;
    // Derived values.
    bool overdue = false;
    bool dueToday = false;
    bool inlinePossible = false;
    bool showSteps = false;
    bool singleLine = false;
    // Title.
    QString title;
    double titleSize = 16;
    ColorRole titleColor = &TolvaTokens::ink;
    bool struck = false;  // done: struck through and muted
    int titleLines = 2;
    // Meta line.
    QList<MetaItem> meta;
    // Leading check.
    bool done = false;
    bool checkEnabled = false;
    QString checkTooltip;
    // Trailing buttons.
    bool myDayButton = false;
    bool inMyDay = false;
    ColorRole myDayColor = &TolvaTokens::inkFaint;
    QString myDayTooltip;
    std::optional<AvatarFace> avatar;
    QString avatarTooltip;
    StarSlot star = StarSlot::none;
    bool important = false;
    bool starEnabled = false;
    QString starTooltip;
    bool trashSlot = false;      // the 32 px slot beside the star
    bool trashShown = false;     // the trash button in it (or floating over a card)
    bool floatingTrash = false;  // a board card's trash over its right side, on the star's line
    // Inline steps.
    QList<StepItem> steps;
    bool stepsBlock = false;
    bool composer = false;
    bool addStepLink = false;
    // Look.
    ColorRole background = &TolvaTokens::card;
    double backgroundAlpha = 1;
    ColorRole border = &TolvaTokens::border;  // null: none (grouped)
    double borderAlpha = 1;
    bool roundTop = true;
    bool roundBottom = true;
    bool divider = false;      // the inset divider of a grouped row
    bool outerSpacing = true;  // 4 above and below
    // Gestures.
    bool swipe = false;
    bool inMyDayForSwipe = false;
    QString swipeRightText;  // "Quitar de Mi día" or "Mi día"
    QString swipeLeftText;   // "Hecha" or "Pendiente"
    bool dragSource = false;
    bool operator==(const TaskTileModel&) const = default;
};

// The date text of the meta line: a range, the overdue text, "Desde …" or the due text.
QString dateMetaLabel(const Task& task, bool overdue, const dates::Now& now = {});

TaskTileModel buildTaskTileModel(const TaskTileInputs& in, const TileNow& now = TileNow::at());

}  // namespace verdanel
