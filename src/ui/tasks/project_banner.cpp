/*
 * Shows a project's progress, properties and notes above its tasks, and offers the edits that the
 * user's rights allow. Each controller change runs refresh, which copies the list, derives a
 * ProjectBannerView from it and calls rebuild; that replaces the body only when its signature
 * differs and treats the notes field separately. The chips, menus and dialogs never change the
 * view themselves: they send the edit to the controller, and the new state comes back through
 * refresh. Their callbacks can outlive the banner, so they check a QPointer first.
 */
#include "ui/tasks/project_banner.h"
#include "ui/kit/keyboard_focus.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QWidgetAction>
#include <cmath>
#include <memory>

#include "garden/model/projection.h"
#include "state/app_controller.h"
#include "state/garden_readers.h"
#include "ui/garden/project_tree_tile.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/markdown_notebook.h"
#include "ui/kit/marks.h"
#include "ui/kit/menus.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/theme.h"
#include "ui/shell/home_slots.h"
#include "ui/tasks/glyph_button.h"

namespace verdanel {

namespace {

constexpr IconGlyph kStartIcon{0xE715};   // calendar with a plus
constexpr IconGlyph kTargetIcon{0xEA39};  // chequered flag
constexpr IconGlyph kGoalIcon{0xE47D};    // target
constexpr IconGlyph kAreaIcon{0xE467};
constexpr IconGlyph kPlusIcon{0xE3D5};
constexpr IconGlyph kMinusIcon{0xE32B};
constexpr IconGlyph kCaretIcon{0xE137};
constexpr IconGlyph kCheckIcon{0xE183};
constexpr IconGlyph kFoldIcon{0xE533};

// Limits of the date picker, shared by the start and the target date.
const QDate kFirstProjectDate(2020, 1, 1);
const QDate kLastProjectDate(2035, 1, 1);

}  // namespace

// Rounds to the nearest whole: 0.666 gives 67. A progress of 0.996 reads as 100 although the
// project is not complete, so completeness is tested on the raw value.
int progressPercent(double progress) { return int(std::round(progress * 100)); }

// A missing or invalid end is left out together with the arrow. With neither date the result is
// empty, and the folded banner then drops the line.
QString projectDateRange(const std::optional<QDate>& start, const std::optional<QDate>& target, dates::Now now) {
    QStringList parts;
    if (start && start->isValid()) parts << dates::shortDate(*start, now);
    if (target && target->isValid()) parts << dates::shortDate(*target, now);
    return parts.join(QStringLiteral(" → "));
}

// Derives everything the banner shows from the list and the fold state, without widgets or a
// controller.
ProjectBannerView projectBannerView(const TaskList& list, const std::optional<TaskList>& area, bool collapsible,
                                    bool expanded, dates::Now now) {
    ProjectBannerView v;
    v.project = list.isProject();
    // For an ordinary list the remaining fields keep their defaults, and rebuild shows neither
    // body nor notes.
    if (!v.project) return v;
    // The expanded flag counts only on a collapsible banner; elsewhere the banner is always
    // unfolded.
    v.folded = collapsible && !expanded;
    v.progress = list.progress();
    v.percent = progressPercent(v.progress);
    // A target of zero counts as no goal, the same test that editProjectKpi uses.
    const bool goal = list.kpiTarget && *list.kpiTarget > 0;
    const int total = list.openCount + list.doneCount;
    // A goal takes precedence over task counts: 3 done and 5 open read "3 de 8 tareas" only when
    // there is no goal.
    if (goal) v.detail = list.progressLabel();
    else if (total > 0) v.detail = QStringLiteral("%1 de %2 tareas").arg(list.doneCount).arg(total);
    else v.detail = QStringLiteral("Aún sin tareas");
    v.stage = list.stage();
    v.dormant = v.stage == ProjectStatus::dormant;
    v.stageLabel = projectStatusLabel(v.stage);
    const bool canEdit = list.canEdit();
    const bool owner = list.isOwner();

    // The three flags at the end are tappable, caret and steps. chip() recognises each entry by
    // its key, so a new kind of chip needs a branch there as well.
    v.chips.append({keys::projectStage(), v.stageLabel, QStringLiteral("Estado del proyecto"), canEdit, canEdit, false});
    // The area depends on ownership, unlike the other chips, for which the right to edit is
    // enough.
    if (area) v.chips.append({keys::projectArea(), area->name, QStringLiteral("Área"), owner, false, false});
    if (list.startDate)
        v.chips.append({keys::projectStart(), dates::dueLabel(isoDate(*list.startDate), std::nullopt, now),
                        QStringLiteral("Inicio"), canEdit, false, false});
    if (list.targetDate)
        v.chips.append({keys::projectTarget(), dates::dueLabel(isoDate(*list.targetDate), std::nullopt, now),
                        QStringLiteral("Objetivo"), canEdit, false, false});
    if (goal) v.chips.append({keys::projectGoal(), list.progressLabel(), QString(), canEdit, false, canEdit});

    // Each entry is the counterpart of a chip above: a property is offered here only while it is
    // missing and the user may set it, so it never appears in both places.
    if (!area && owner) v.addEntries.append({QStringLiteral("area"), QStringLiteral("Área"), kAreaIcon});
    if (!list.startDate && canEdit)
        v.addEntries.append({QStringLiteral("start"), QStringLiteral("Fecha de inicio"), kStartIcon});
    if (!list.targetDate && canEdit)
        v.addEntries.append({QStringLiteral("target"), QStringLiteral("Fecha objetivo"), kTargetIcon});
    if (!goal && canEdit) v.addEntries.append({QStringLiteral("kpi"), QStringLiteral("Medir con KPI"), kGoalIcon});

    // Offered only to editors, at full progress and in the growing stage, so it goes away once the
    // project is harvested.
    v.harvest = v.stage == ProjectStatus::growing && v.progress >= 1 && canEdit;
    v.foldButton = collapsible && expanded;
    // Someone who cannot edit sees the notes only if they hold more than white space; an editor
    // gets the field even when it is empty.
    v.notes = canEdit || !list.notes.trimmed().isEmpty();
    v.dateRange = projectDateRange(list.startDate, list.targetDate, now);
    return v;
}

// Reads an unsigned decimal with a point or a comma. "3", "3,5", "3." and ",5" are accepted; an
// empty text, "-1", "1e3" and "1.000,5" are not.
std::optional<double> parseGoalNumber(const QString& text) {
    static const QRegularExpression kDecimal(QStringLiteral("^(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QString s = text.trimmed();
    if (!kDecimal.match(s).hasMatch()) return std::nullopt;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = s.toDouble(&ok);
    // A long enough run of digits passes the pattern but overflows a double, and is turned down
    // here.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Only the target decides whether there is something to save. An unreadable current value becomes
// 0, so "" and "12" give 0 of 12, while a target of "0" or "" gives no result.
std::optional<KpiSave> kpiToSave(const QString& current, const QString& target, const QString& unit) {
    const std::optional<double> t = parseGoalNumber(target);
    if (!t || *t <= 0) return std::nullopt;
    return KpiSave{parseGoalNumber(current).value_or(0.0), *t, unit.trimmed()};
}

void editProjectKpi(QWidget* context, const TaskList& list) {
    const bool hasGoal = list.kpiTarget && *list.kpiTarget > 0;
    auto* content = new QWidget;
    content->setFixedWidth(340);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    // Looser than parseGoalNumber, since half-typed states such as an empty field or a lone comma
    // have to pass while typing. The strict check comes when the answer is handled.
    auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[.,]?[0-9]*")), content);
    const auto numberField = [&](const QString& key, const QString& text) {
        auto* f = new QLineEdit(text);
        f->setObjectName(key);
        f->setValidator(validator);
        f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return f;
    };
    auto* current = numberField(keys::kpiCurrent(), TaskList::fmtNum(list.kpiCurrent.value_or(0.0)));
    current->setAccessibleName(QStringLiteral("Actual"));
    // Without a goal the field starts empty instead of showing a 0 that could not be saved.
    auto* target = numberField(keys::kpiTarget(), hasGoal ? TaskList::fmtNum(*list.kpiTarget) : QString());
    target->setAccessibleName(QStringLiteral("Meta (ej. 12)"));
    auto* unit = new QLineEdit(list.kpiUnit.value_or(QString()));
    unit->setObjectName(keys::kpiUnit());
    unit->setAccessibleName(QStringLiteral("Unidad (ej. libros, km, €)"));

    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(12);
    for (auto [caption, field] : {std::pair{QStringLiteral("Actual"), current},
                                  std::pair{QStringLiteral("Meta (ej. 12)"), target}}) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(fieldCaption(caption));
        box->addWidget(field);
        numbers->addLayout(box, 1);
    }
    col->addLayout(numbers);
    col->addSpacing(8);
    col->addWidget(fieldCaption(QStringLiteral("Unidad (ej. libros, km, €)")));
    col->addWidget(unit);

    QList<QWidget*> actions;
    // Stays null without a goal, as there is then nothing to go back from.
    KitButton* useTasks = nullptr;
    if (hasGoal) {
        useTasks = dialogButton(ButtonVariant::text, QStringLiteral("Usar tareas"));
        useTasks->setObjectName(keys::kpiUseTasks());
        actions << useTasks;
    }
    auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
    cancel->setObjectName(keys::kpiCancel());
    auto* save = dialogButton(ButtonVariant::filled, QStringLiteral("Guardar"));
    save->setObjectName(keys::kpiSave());
    actions << cancel << save;
    DialogSurface* dialog = alertDialog(QStringLiteral("KPI del proyecto"), content, actions);
    dialog->setPreferredWidth(340 + 48);
    if (useTasks)
        QObject::connect(useTasks, &QAbstractButton::clicked, dialog,
                         [dialog] { closeRoute(dialog, QVariantMap{{"answer", "clear"}}); });
    // Closes without an answer, so the handler below changes nothing.
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    // The texts travel with the answer: the fields go away with the dialog.
    const auto saveNow = [dialog, current, target, unit] {
        closeRoute(dialog, QVariantMap{{"answer", "save"},
                                       {"current", current->text()},
                                       {"target", target->text()},
                                       {"unit", unit->text()}});
    };
    QObject::connect(save, &QAbstractButton::clicked, dialog, saveNow);
    // Enter in any of the fields saves just as the button does.
    for (QLineEdit* f : {current, target, unit}) QObject::connect(f, &QLineEdit::returnPressed, dialog, saveNow);

    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.initialFocus = target;
    // The dialog can outlast the widget that opened it and the caller's list, so the handler keeps
    // a guarded pointer and a copy of the id.
    QPointer<QWidget> guard(context);
    const QString listId = list.id;
    OverlayHost::of(context)->push(dialog, o, [guard, listId](RouteResult r) {
        if (!guard || !r) return;
        auto* c = AppScope::read<AppController>(guard);
        if (!c) return;
        const QVariantMap m = r->toMap();
        const QString answer = m.value(QStringLiteral("answer")).toString();
        if (answer == u"clear") {
            c->clearProjectKpi(listId);
        } else if (answer == u"save") {
            const std::optional<KpiSave> s = kpiToSave(m.value(QStringLiteral("current")).toString(),
                                                       m.value(QStringLiteral("target")).toString(),
                                                       m.value(QStringLiteral("unit")).toString());
            // An unusable target leaves the stored KPI as it was; the dialog has already closed by
            // then.
            if (s) c->setProjectKpi(listId, s->unit, s->current, s->target);
        }
    });
}

namespace {

// A tappable area: calls `onTap` on a left click inside it; inert without one.
class Tappable : public QWidget {
public:
    explicit Tappable(std::function<void()> onTap, double radius = 6) : m_onTap(std::move(onTap)), m_radius(radius) {
        // Without a callback the area also stays out of keyboard navigation and keeps the normal
        // cursor.
        if (m_onTap) {
            setCursor(Qt::PointingHandCursor);
            KeyboardFocus::makeStop(this, [this] { m_onTap(); });
            KeyboardFocus::setFocusRadius(this, m_radius);
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (m_onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) m_onTap();
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    // Separate from paintEvent, so that a subclass can place the hover fill between its own
    // background and border.
    void paintHover(QPainter& p) {
        if (!m_onTap || !underMouse()) return;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.fillPath(path, TolvaTokens::of(this).panelHigh);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintHover(p);
    }

    std::function<void()> m_onTap;
    double m_radius;
};

// A property chip: 30 high, 8 at the sides, a 1 px border on `card`, the label at 12 px with
// tabular figures between its leading and trailing parts.
class MetaChip : public Tappable {
public:
    MetaChip(const QString& key, QWidget* leading, const QString& label, QWidget* trailing, std::function<void()> onTap,
             const QString& tooltip)
        : Tappable(std::move(onTap)) {
        setObjectName(key);
        setFixedHeight(30);
        if (!tooltip.isEmpty()) setToolTip(plainToolTip(tooltip));
        setAccessibleName(label);
        const TolvaTokens t = TolvaTokens::of(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(0);
        if (leading) {
            row->addWidget(leading);
            row->addSpacing(8);
        }
        TextStyle style = activeTheme().text.bodySmall.withColor(t.ink).withSize(12).withWeight(400);
        // Digits of equal width keep the text steady while a number is stepped up or down.
        style.tabularFigures = true;
        style.lineHeight.reset();
        auto* text = plainLabel(label, style);
        text->setWordWrap(false);
        row->addWidget(text);
        if (trailing) {
            row->addSpacing(4);
            row->addWidget(trailing);
        }
    }
    bool isTappable() const { return bool(m_onTap); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        QPainterPath path;
        // Inset by half the pen's width, so the 1 px border falls on whole pixels and inside the
        // widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(path, t.card);
        // Over the card fill but under the border, which stays visible on hover.
        paintHover(p);
        p.setPen(QPen(t.border, 1));
        p.drawPath(path);
    }
};

// A small step button inside a chip: the icon at 16 in `accent` with 2 around it.
QWidget* chipStep(const QString& key, const IconGlyph& icon, const QString& tip, std::function<void()> onTap) {
    auto* b = new GlyphButton(icon, 16, [](const TolvaTokens& t) { return t.accent; }, QSize(20, 20));
    b->setRadius(6);
    b->setObjectName(key);
    b->setTip(tip);
    QObject::connect(b, &QAbstractButton::clicked, b, [onTap] { if (onTap) onTap(); });
    return b;
}

// The project's tree, with the species and what comes next as its tooltip.
QWidget* treeTile(const QWidget* context, const std::optional<TaskList>& list, int size) {
    auto* c = AppScope::read<AppController>(context);
    // Without a controller the caption is made with south as false; without a list the tile gets a
    // default TaskList.
    const bool south = c ? gardenSouth(*c) : false;
    const TaskList project = list.value_or(TaskList{});
    auto* tile = new ProjectTreeTile(project, size, gardenStageCaption(project, south));
    tile->setObjectName(keys::projectTree());
    return tile;
}

// One stage of the stage menu, 48 high: its glyph, the stage's name and its description.
class StageRow : public QWidget {
public:
    StageRow(ProjectStatus stage, QAction* action) : m_action(action) {
        setObjectName(keys::withId(u"estado", projectStatusValue(stage)));
        setFixedHeight(48);
        setMinimumWidth(260);
        setMouseTracking(true);
        const Theme& th = activeTheme();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 4, 16, 4);
        row->setSpacing(12);
        // The glyph stands for the stage, not for this project, so growing is drawn half full
        // whatever the real progress is.
        row->addWidget(new ProjectGlyph(stage, stage == ProjectStatus::growing ? 0.5 : 1.0, 18));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = plainLabel(projectStatusLabel(stage), th.text.bodyMedium.withWeight(600).withColor(th.tokens.ink));
        name->setWordWrap(false);
        auto* about = plainLabel(projectStatusDescription(stage), th.text.bodySmall.withColor(th.tokens.inkFaint));
        about->setWordWrap(false);
        texts->addWidget(name);
        texts->addWidget(about);
        row->addLayout(texts, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A click on a widget inside a QWidgetAction does not trigger the action by itself, so the
        // row does it.
        if (e->button() == Qt::LeftButton) m_action->trigger();
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override {
        if (!underMouse()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 6, 6);
        p.fillPath(path, TolvaTokens::of(this).panelHigh);
    }

private:
    QAction* m_action;
};

// Flattens what the body shows, plus its width mode and padding, for rebuild to compare. Anything
// new that the builders draw from the view belongs in here, or the old body would stay on screen.
// The raw progress is listed beside the percentage because the bar is drawn from the finer value.
// Notes are left out, as a change in them must not replace the body.
QString signatureOf(const ProjectBannerView& v, bool wide, int hPad) {
    QStringList parts{QString::number(v.project), QString::number(v.folded), QString::number(v.percent), v.detail,
                      QString::number(v.progress), v.stageLabel, QString::number(v.harvest),
                      QString::number(v.foldButton), v.dateRange, QString::number(wide), QString::number(hPad)};
    for (const BannerChipView& c : v.chips)
        parts << c.key << c.label << QString::number(c.tappable) << QString::number(c.caret) << QString::number(c.steps);
    for (const BannerAddEntry& e : v.addEntries) parts << e.value;
    return parts.join(QChar(0x1f));
}

}  // namespace

ProjectVisionBanner::ProjectVisionBanner(const QString& listId, int hPad, bool collapsible, QWidget* parent)
    : QWidget(parent), m_listId(listId), m_hPad(hPad), m_collapsible(collapsible) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(hPad, 0, hPad, 12);
    m_column->setSpacing(0);
    // Later changes of the controller arrive through this registration; the direct call builds the
    // first state.
    AppScope::of(this, [this] { refresh(); });
    refresh();
}

void ProjectVisionBanner::setHPad(int hPad) {
    if (hPad == m_hPad) return;
    m_hPad = hPad;
    m_column->setContentsMargins(hPad, 0, hPad, 12);
    refresh();
}

void ProjectVisionBanner::setCollapsible(bool collapsible) {
    if (collapsible == m_collapsible) return;
    m_collapsible = collapsible;
    // Folding starts again each time the narrow calendar or chart comes up.
    if (collapsible) m_expanded = false;
    refresh();
}

// Needs no comparison with the old value: if nothing visible changes, the signature keeps the body
// in place.
void ProjectVisionBanner::setExpanded(bool expanded) {
    m_expanded = expanded;
    refresh();
}

void ProjectVisionBanner::refresh() {
    auto* c = AppScope::read<AppController>(this);
    // A copy, which the menus and callbacks read later. If the list is gone it is empty, the view
    // falls back to its defaults and the body is removed.
    m_list = c ? c->listById(m_listId) : std::nullopt;
    std::optional<TaskList> area;
    // The area is itself a list, found through groupId. If it cannot be found, the project counts
    // as having none.
    if (c && m_list && m_list->groupId) area = c->listById(*m_list->groupId);
    m_view = m_list ? projectBannerView(*m_list, area, m_collapsible, m_expanded,
                                        c ? dates::Now(c->clock()) : dates::Now())
                    : ProjectBannerView{};
    rebuild();
}

void ProjectVisionBanner::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Measures the room between the side margins: with a padding of 20 the wide layout begins at a
    // width of 660.
    const bool wide = width() - 2 * m_hPad >= 620;
    if (wide != m_wide) {
        // Only crossing the limit rebuilds; other resizing is left to the layouts.
        m_wide = wide;
        rebuild();
    }
}

// Works in two parts: the body is thrown away and built anew when the signature changes, while the
// notebook is created once and afterwards only shown, hidden or updated.
void ProjectVisionBanner::rebuild() {
    const QString signature = signatureOf(m_view, m_wide, m_hPad);
    if (signature != m_shownSignature) {
        m_shownSignature = signature;
        if (m_body) {
            m_column->removeWidget(m_body);
            // Often reached from a click on a button inside this very body, such as fold, so the
            // deletion has to wait until the click has been handled.
            m_body->deleteLater();
        }
        m_body = nullptr;
        if (m_view.project) {
            m_body = m_view.folded ? buildFolded() : buildUnfolded(m_wide);
            // Index 0 keeps a new body above the notes, which stay in the column.
            m_column->insertWidget(0, m_body);
        }
    }
    // The notes keep their field (and what is being typed) across refreshes.
    const bool notes = m_view.project && !m_view.folded && m_view.notes && m_list;
    if (notes && !m_notebook) {
        m_notebook = new MarkdownNotebook;
        m_notebook->setObjectName(keys::notebook(m_listId));
        m_notebook->setTitle(QStringLiteral("Notas del proyecto"));
        m_notebook->setPlaceholder(QStringLiteral("Añadir notas: objetivo, alcance, enlaces o decisiones…"));
        m_notebook->setFramed(false);
        const QString id = m_listId;
        m_notebook->setOnChanged([this, id](const QString& text) {
            if (auto* c = AppScope::read<AppController>(this)) c->setListNotes(id, text);
        });
        m_notesGap = new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // The column owns the spacer from here on. The pointer is kept only to change its height
        // later.
        m_column->addItem(m_notesGap);
        m_column->addWidget(m_notebook);
    }
    if (m_notebook) {
        // Folded (the narrow calendar or chart), the notes and the gap above them go: the banner
        // is as tall as one built folded.
        if (m_notesGap->sizeHint().height() != (notes ? 12 : 0)) {
            m_notesGap->changeSize(0, notes ? 12 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            // A spacer's changed size has no effect until its layout is invalidated.
            m_column->invalidate();
        }
        m_notebook->setVisible(notes);
        if (notes) {
            // Rights and text may change without changing the signature, so both are passed on at
            // every refresh that shows the notes.
            m_notebook->setEditable(m_list->canEdit());
            m_notebook->setText(m_list->notes);
        }
    }
}

// The compact line is one single tap area that unfolds the banner; the properties can be edited
// only in the unfolded form.
QWidget* ProjectVisionBanner::buildFolded() {
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    auto* line = new Tappable([this] { setExpanded(true); });
    line->setObjectName(keys::projectBannerCompact());
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(4, 4, 8, 4);
    row->setSpacing(10);
    row->addWidget(treeTile(this, m_list, 34));
    auto* pct = plainLabel(QStringLiteral("%1 %").arg(m_view.percent), TolvaType::figure(t.ink, 14, true));
    pct->setObjectName(keys::projectPercent());
    pct->setWordWrap(false);
    row->addWidget(pct);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    // A dormant project's bar takes the warning colour, here and in the unfolded form.
    auto* bar = new PixelProgress(m_view.progress, m_view.dormant ? t.warn : t.accent, 6, 3);
    bar->setObjectName(keys::projectProgress());
    col->addWidget(bar);
    if (!m_view.dateRange.isEmpty()) {
        auto* range = plainLabel(m_view.dateRange, th.text.bodySmall.withColor(t.inkFaint));
        range->setObjectName(keys::projectDates());
        range->setWordWrap(false);
        col->addWidget(range);
    }
    row->addLayout(col, 1);
    row->addWidget(new TolvaIcon(kCaretIcon, 16.0, t.inkFaint));
    return line;
}

// Builds one chip from its view entry. It needs m_list to be set, which holds because the body is
// built only for a project view, and that view comes from a list.
QWidget* ProjectVisionBanner::chip(const BannerChipView& c) {
    const TolvaTokens t = TolvaTokens::of(this);
    QWidget* leading = nullptr;
    QWidget* trailing = nullptr;
    std::function<void()> onTap;
    QPointer<ProjectVisionBanner> self(this);
    const TaskList list = *m_list;
    if (c.key == keys::projectStage()) {
        leading = new ProjectGlyph(m_view.stage, m_view.progress, 14);
        if (c.caret) trailing = new TolvaIcon(kCaretIcon, 14.0, t.inkFaint);
    } else if (c.key == keys::projectArea()) {
        // The area chip exists only when the area was found through groupId, so reading that id is
        // valid here.
        if (auto* ctl = AppScope::read<AppController>(this))
            if (const std::optional<TaskList> area = ctl->listById(*list.groupId))
                leading = new ListGlyph(*area, 14, false);
        if (c.tappable)
            onTap = [self, list] {
                if (!self) return;
                // The picker is a slot that may be unset, in which case a notice takes its place.
                if (homeSlots().pickSpaceArea) homeSlots().pickSpaceArea(self, list);
                else openNotBuilt(self, QStringLiteral("Elegir el área"));
            };
    } else if (c.key == keys::projectStart() || c.key == keys::projectTarget()) {
        const bool start = c.key == keys::projectStart();
        leading = new TolvaIcon(start ? kStartIcon : kTargetIcon, 14.0, t.inkMuted);
        if (c.tappable) onTap = [self, start] { if (self) self->pickDate(start); };
    } else if (c.key == keys::projectGoal()) {
        if (c.steps) {
            // Makes one callback per direction. Each reads m_list at the time of the click, so
            // repeated clicks count from the refreshed value and not from the one the chip was
            // built with.
            const auto step = [self](double by) {
                return [self, by] {
                    if (!self || !self->m_list) return;
                    if (auto* ctl = AppScope::read<AppController>(self)) ctl->stepProjectKpi(*self->m_list, by);
                };
            };
            leading = chipStep(keys::projectGoalMinus(), kMinusIcon, QStringLiteral("Restar uno"), step(-1));
            trailing = chipStep(keys::projectGoalPlus(), kPlusIcon, QStringLiteral("Sumar uno"), step(+1));
            // The chip around the two step buttons opens the KPI dialog.
            onTap = [self] { if (self && self->m_list) editProjectKpi(self, *self->m_list); };
        } else {
            leading = new TolvaIcon(kGoalIcon, 14.0, t.inkMuted);
        }
    }
    // The stage chip is the face of the stage menu, which opens below it.
    auto face = std::make_shared<QPointer<QWidget>>();
    // The callback needs the chip as its anchor, but the chip is created only afterwards with that
    // callback. The shared pointer is filled in once it exists, and turns null when a rebuild
    // deletes the chip.
    if (c.key == keys::projectStage() && c.tappable)
        onTap = [self, face] { if (self && *face) self->openStageMenu(*face); };
    auto* chipWidget = new MetaChip(c.key, leading, c.label, trailing, onTap, c.tooltip);
    *face = chipWidget;
    return chipWidget;
}

// Builds the progress block and the chip flow first and places them last, so both widths share the
// same parts and differ only in their arrangement.
QWidget* ProjectVisionBanner::buildUnfolded(bool wide) {
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    auto* body = new QWidget;
    body->setObjectName(keys::projectBanner());

    // Progress block.
    auto* progress = new QWidget;
    auto* pcol = new QVBoxLayout(progress);
    pcol->setContentsMargins(0, 0, 0, 0);
    pcol->setSpacing(6);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    auto* pct = plainLabel(QStringLiteral("%1 %").arg(m_view.percent), TolvaType::figure(t.ink, 28, true));
    pct->setObjectName(keys::projectPercent());
    pct->setWordWrap(false);
    // Puts the large percentage and the small detail text on one baseline.
    figures->addWidget(pct, 0, Qt::AlignBaseline);
    auto* detail = plainLabel(m_view.detail, th.text.bodySmall.withColor(t.inkMuted));
    detail->setObjectName(keys::projectDetail());
    detail->setWordWrap(false);
    figures->addWidget(detail, 1, Qt::AlignBaseline);
    pcol->addLayout(figures);
    auto* bar = new PixelProgress(m_view.progress, m_view.dormant ? t.warn : t.accent, 9, 3);
    bar->setObjectName(keys::projectProgress());
    pcol->addWidget(bar);

    // Chips and actions, wrapping.
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const BannerChipView& c : m_view.chips) flow->addWidget(chip(c));
    if (!m_view.addEntries.isEmpty()) {
        auto* add = new GlyphButton(kPlusIcon, 18, [](const TolvaTokens& tk) { return tk.inkMuted; }, QSize(30, 30));
        add->setObjectName(keys::projectAdd());
        add->setTip(QStringLiteral("Añadir al proyecto"));
        connect(add, &QAbstractButton::clicked, this, [this, add] { openAddMenu(add); });
        flow->addWidget(add);
    }
    if (m_view.harvest) {
        auto* harvestButton = new KitButton(ButtonVariant::filled, QStringLiteral("Cosechar"));
        harvestButton->setObjectName(keys::projectHarvest());
        harvestButton->setGlyph(kCheckIcon);
        connect(harvestButton, &QAbstractButton::clicked, this, [this] { harvest(); });
        flow->addWidget(harvestButton);
    }
    if (m_view.foldButton) {
        auto* fold = new GlyphButton(kFoldIcon, 18, [](const TolvaTokens& tk) { return tk.inkMuted; }, QSize(30, 30));
        fold->setObjectName(keys::projectBannerFold());
        fold->setTip(QStringLiteral("Plegar"));
        connect(fold, &QAbstractButton::clicked, this, [this] { setExpanded(false); });
        flow->addWidget(fold);
    }

    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Wide, the chips sit under the progress beside a tree of 112. Narrow, the tree shrinks to 88
    // and the chips get the full width below it.
    if (wide) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(treeTile(this, m_list, 112), 0, Qt::AlignTop);
        auto* right = new QVBoxLayout;
        right->setSpacing(0);
        right->addWidget(progress);
        right->addSpacing(12);
        right->addWidget(chips);
        // Keeps progress and chips at the top when the tree is taller than both.
        right->addStretch(1);
        row->addLayout(right, 1);
        outer->addLayout(row);
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(treeTile(this, m_list, 88), 0, Qt::AlignTop);
        row->addWidget(progress, 1, Qt::AlignVCenter);
        outer->addLayout(row);
        outer->addSpacing(12);
        outer->addWidget(chips);
    }
    return body;
}

void ProjectVisionBanner::openStageMenu(QWidget* anchor) {
    if (!m_list) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(keys::contextMenu());
    // Each opening creates a new menu, so it has to delete itself on closing or the old ones would
    // pile up under the banner.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ProjectVisionBanner> self(this);
    const QString id = m_list->id;
    for (ProjectStatus stage : kProjectStatuses) {
        auto* action = new QWidgetAction(menu);
        action->setData(projectStatusValue(stage));
        action->setDefaultWidget(new StageRow(stage, action));
        menu->addAction(action);
        connect(action, &QAction::triggered, menu, [menu, self, id, stage] {
            // The action is triggered by the row widget and not by the menu, so the menu is closed
            // by hand.
            menu->close();
            // Answered on a later turn, from a settled state.
            QMetaObject::invokeMethod(
                qApp, [self, id, stage] {
                    // The banner may have gone between the click and this queued call.
                    if (!self) return;
                    if (auto* c = AppScope::read<AppController>(self)) c->setProjectStatus(id, stage);
                },
                Qt::QueuedConnection);
        });
    }
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
}

// Offers the missing properties from the current view. The handler tells them apart by the values
// set in projectBannerView, so an entry added there needs a branch here too; an unknown value does
// nothing.
void ProjectVisionBanner::openAddMenu(QWidget* anchor) {
    QList<MenuEntry> entries;
    for (const BannerAddEntry& e : m_view.addEntries) entries << menuItem(e.value, e.icon, e.label);
    QPointer<ProjectVisionBanner> self(this);
    showMenuAt(this, anchor->mapToGlobal(QPoint(0, anchor->height() + 4)), entries, [self](const QString& value) {
        // The list may have disappeared while the menu was open.
        if (!self || !self->m_list) return;
        if (value == u"area") {
            if (homeSlots().pickSpaceArea) homeSlots().pickSpaceArea(self, *self->m_list);
            else openNotBuilt(self, QStringLiteral("Elegir el área"));
        } else if (value == u"start") {
            self->pickDate(true);
        } else if (value == u"target") {
            self->pickDate(false);
        } else if (value == u"kpi") {
            editProjectKpi(self, *self->m_list);
        }
    });
}

void ProjectVisionBanner::pickDate(bool start) {
    if (!m_list) return;
    auto* c = AppScope::read<AppController>(this);
    DatePickerOptions o;
    o.first = kFirstProjectDate;
    o.last = kLastProjectDate;
    o.helpText = start ? QStringLiteral("Inicio del proyecto") : QStringLiteral("Fecha objetivo");
    // Today comes from the controller's clock, so the picker agrees with the other dates in the
    // banner.
    if (c) o.today = c->clock().nowLocal().date();
    const std::optional<QDate> current = start ? m_list->startDate : m_list->targetDate;
    QPointer<ProjectVisionBanner> self(this);
    const QString id = m_list->id;
    // A date not yet set is passed as an invalid QDate. Closing the picker without choosing gives
    // no day, and the stored date stays.
    showDatePicker(this, current.value_or(QDate()), [self, id, start](std::optional<QDate> day) {
        if (!self || !day) return;
        // Sends only the field that was picked, so the other date is not part of the update.
        if (auto* ctl = AppScope::read<AppController>(self))
            ctl->updateListMeta(id, QJsonObject{{start ? "start_date" : "target_date", isoDate(*day)}});
    }, o);
}

void ProjectVisionBanner::harvest() {
    if (!m_list) return;
    pixelBurst(this);
    // The new stage makes the harvest flag false, so the next refresh builds the body without the
    // button.
    if (auto* c = AppScope::read<AppController>(this)) c->setProjectStatus(m_list->id, ProjectStatus::harvested);
}

}  // namespace verdanel
