/*
 * Shows finished work for one period as a scrolling page of groups, days and rows, with a summary
 * on top. Clicks, typing and a new period change a member (kind, search text, flipped groups,
 * period) and then call refresh(), which reads the data again, builds the digest and hands the
 * rows over as one list. The latest digest stays in m_digest, so copying uses what the page was
 * last built from. arrangeHeader() owns the width-dependent layout and the m_wide flag, and has to
 * run once before the first refresh.
 */
#include "ui/progress/history_view.h"

#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/tolva_icons.h"
#include "ui/progress/history_rows.h"
#include "ui/progress/period_navigator.h"
#include "ui/progress/progress_page_slots.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Measured on the window in logical pixels and inclusive: 840 is wide, 839 is narrow.
constexpr int kWideWindowWidth = 840;
constexpr IconGlyph kSearchGlyph{58125};

// The search field's box: the glyph, the field and the close button on a rounded panel.
class SearchBox : public QWidget {
public:
    explicit SearchBox(QWidget* parent = nullptr) : QWidget(parent) {
        setMinimumHeight(36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.panel);
        // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        // The glyph covers x 8 to 26 and is centred vertically, so its top is at 9 when the box is
        // 36 high. The layout set on this box must keep its left margin beyond 26 or the text runs
        // over the glyph.
        TolvaIcons::paint(p, QRectF(8, (height() - 18) / 2.0, 18, 18), kSearchGlyph, 18, t.inkMuted);
    }
};

}  // namespace

// completionWindow() turns the period's first and last day into the bounds for the task query;
// projects and achievements are fetched without bounds.
HistoryInputs HistoryView::read(AppController& c, const ProgressPeriod& period) {
    HistoryInputs in;
    const auto [since, until] = completionWindow(period.start(), period.end());
    in.tasks = c.history(since, until);
    in.projects = c.harvestedProjects();
    in.achievements = c.achievements();
    // With no store these fields keep their default values, and the rest of the result is still
    // filled.
    if (LocalStore* store = c.store()) {
        in.gardenItems = store->gardenItems();
        in.habits = store->habits(true);
        in.rewards = store->rewards();
        // Only the presence of the entry counts; its stored value is not looked at.
        in.shellsOff = store->meta(u"shells_off"_s).has_value();
        in.logs = store->habitLogsByHabit();
    }
    for (const Task& t : std::as_const(in.tasks)) {
        // A list's label is looked up once however many tasks share it. A list that cannot be
        // found gets no label, so its other tasks try the lookup again.
        if (in.listLabels.contains(t.listId)) continue;
        if (const std::optional<TaskList> list = c.listById(t.listId)) in.listLabels.insert(t.listId, list->labelWithEmoji());
    }
    return in;
}

HistoryView::HistoryView(std::function<void(const QString&)> onOpenTask, std::function<void(const ViewRef&)> onOpenView,
                         const ProgressPeriod& period, PeriodNavigator* navigator, QWidget* parent)
    : QScrollArea(parent), m_onOpenTask(std::move(onOpenTask)), m_onOpenView(std::move(onOpenView)), m_period(period),
      m_navigator(navigator) {
    setObjectName(keys::history());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_content);
    column->setSpacing(16);
    if (navigator) {
        // The navigator moves into the scrolled content, so it scrolls with the page and is
        // destroyed with it. Changing a widget's parent hides it, hence the show() after it is
        // placed.
        navigator->setParent(m_content);
        column->addWidget(navigator);
        navigator->show();
    }

    m_header = new QWidget(m_content);
    m_headerLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_header);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(8);
    // The switch carries each kind as an int; the callback casts it back to HistoryKind, so the
    // items and the cast must use the same enum.
    m_kindSwitch = new DioramaSwitch({{std::nullopt, keys::historyKindItem(u"all"), u"Todo"_s, int(HistoryKind::all)},
                                      {std::nullopt, keys::historyKindItem(u"tasks"), u"Tareas"_s, int(HistoryKind::tasks)},
                                      {std::nullopt, keys::historyKindItem(u"hitos"), u"Hitos"_s, int(HistoryKind::hitos)}},
                                     int(m_kind), [this](const QVariant& v) {
                                         m_kind = HistoryKind(v.toInt());
                                         refresh();
                                     },
                                     false, m_header);
    m_kindSwitch->setObjectName(keys::historyKind());
    m_searchOpenButton = new KitButton(ButtonVariant::icon, {}, m_header);
    m_searchOpenButton->setObjectName(keys::historySearchOpen());
    m_searchOpenButton->setGlyph(kSearchGlyph);
    m_searchOpenButton->setToolTip(plainToolTip(u"Buscar en lo hecho"_s));
    m_searchOpenButton->setAccessibleName(u"Buscar en lo hecho"_s);
    connect(m_searchOpenButton, &QAbstractButton::clicked, this, [this] { openSearch(true); });

    m_searchBox = new SearchBox(m_header);
    auto* box = new QHBoxLayout(m_searchBox);
    // The left margin of 32 leaves room for the glyph that SearchBox paints itself.
    box->setContentsMargins(32, 0, 2, 0);
    box->setSpacing(4);
    m_searchField = new QLineEdit(m_searchBox);
    m_searchField->setObjectName(keys::historySearch());
    m_searchField->setFrame(false);
    m_searchField->setPlaceholderText(u"Buscar en lo hecho"_s);
    QPalette pal = m_searchField->palette();
    // A transparent base lets the panel painted by the box show through the field.
    pal.setColor(QPalette::Base, Qt::transparent);
    m_searchField->setPalette(pal);
    box->addWidget(m_searchField, 1);
    auto* close = new KitButton(ButtonVariant::icon, {}, m_searchBox);
    close->setObjectName(keys::historySearchClose());
    close->setGlyph(glyph::kClose);
    close->setToolTip(plainToolTip(u"Cerrar la búsqueda"_s));
    close->setAccessibleName(u"Cerrar la búsqueda"_s);
    box->addWidget(close);
    connect(close, &QAbstractButton::clicked, this, [this] { openSearch(false); });
    // textEdited fires for the user's typing but not for clear(), so openSearch() can empty the
    // field without setting off an extra refresh here.
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_search = text;
        refresh();
    });
    m_searchBox->hide();
    column->addWidget(m_header);

    m_summary = new HistorySummaryCard([this] { copy(); }, m_content);
    column->addWidget(m_summary);
    m_rows = new KeyedColumn(m_content);
    column->addWidget(m_rows);
    // The stretch takes up spare height, so a short history stays at the top.
    column->addStretch(1);
    setWidget(m_content);

    AppScope::of(this, [this] { refresh(); });
    // The header's layout is still empty here, and refresh() only arranges it when the width class
    // changes, so this call has to come first.
    arrangeHeader();
    refresh();
}

// Measures the top-level window, not the tab's own area. When the view has no parent it is its own
// window, and its own width is used.
bool HistoryView::wide() const {
    const QWidget* win = window();
    return (win && win != this ? win->width() : width()) >= kWideWindowWidth;
}

void HistoryView::setPeriod(const ProgressPeriod& period) {
    // The same period set again must not lose the user's folding, so it stops before the set is
    // cleared. A real change clears it because its dates name groups of the old period.
    if (period == m_period) return;
    m_period = period;
    m_toggled.clear();
    refresh();
}

// The flag is set before arrangeHeader() reads it, and the header is arranged before focus moves,
// so focus goes to the control that has just been shown.
void HistoryView::openSearch(bool open) {
    if (open == m_searchOpen) return;
    m_searchOpen = open;
    if (!open) {
        // Clearing the field does not reach the textEdited handler, so m_search is emptied by
        // hand; otherwise the rows would stay filtered with the field closed.
        m_searchField->clear();
        m_search.clear();
    }
    arrangeHeader();
    if (open) m_searchField->setFocus(Qt::OtherFocusReason);
    else m_searchOpenButton->setFocus(Qt::OtherFocusReason);
    refresh();
}

// Rebuilds the header row from nothing. Deleting the layout's items leaves the widgets themselves
// alive, since they belong to m_header, and they are then added again in the order needed.
void HistoryView::arrangeHeader() {
    m_wide = wide();
    while (m_headerLayout->count() > 0) delete m_headerLayout->takeAt(0);
    // Only an open search in a narrow window takes two lines: at 600 px the switch sits above the
    // box, while at 900 px, or with the search closed, everything shares one line.
    const bool stacked = m_searchOpen && !m_wide;
    m_headerLayout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (stacked) {
        m_headerLayout->addWidget(m_kindSwitch, 0, Qt::AlignLeft);
        m_headerLayout->addWidget(m_searchBox);
    } else {
        m_headerLayout->addWidget(m_kindSwitch, 0, Qt::AlignVCenter);
        m_headerLayout->addStretch(1);
        m_headerLayout->addWidget(m_searchOpen ? static_cast<QWidget*>(m_searchBox) : m_searchOpenButton, 0,
                                  Qt::AlignVCenter);
    }
    // setFixedWidth() sets both the minimum and the maximum, so the narrow case has to undo both
    // before the box can stretch again.
    if (m_wide) {
        m_searchBox->setFixedWidth(260);
    } else {
        m_searchBox->setMinimumWidth(0);
        m_searchBox->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_searchBox->setVisible(m_searchOpen);
    m_searchOpenButton->setVisible(!m_searchOpen);
    const int side = m_wide ? 24 : 16;
    m_content->layout()->setContentsMargins(side, 8, side, 48);
}

// Redraws everything from the current state. With no controller or no store it runs the same path
// on empty inputs, so the page still gets a valid digest.
void HistoryView::refresh() {
    auto* c = AppScope::read<AppController>(this);
    const dates::Now now = c ? dates::Now(c->clock()) : dates::Now();
    const HistoryInputs in = c && c->store() ? read(*c, m_period) : HistoryInputs();
    m_digest = HistoryDigest::build(in, m_period, m_kind, m_search, now);
    const bool isWide = wide();
    // Done before the summary is set, because arrangeHeader() updates m_wide; the summary and the
    // task rows then agree on the width.
    if (isWide != m_wide) arrangeHeader();

    m_kindSwitch->setValue(int(m_kind));
    // The digest's own reading of the text decides whether a search is on, so text it reduces to
    // nothing leaves the summary visible.
    const bool searching = !HistoryDigest::query(m_search).isEmpty();
    m_summary->setVisible(!searching);
    if (!searching) m_summary->setSummary(HistorySummary::build(m_digest, in.habits, m_period, now), m_wide);

    QList<KeyedColumn::Entry> entries;
    for (int g = 0; g < m_digest.groups.size(); ++g) {
        const HistoryGroup& group = m_digest.groups[g];
        // m_toggled holds the groups flipped by a click, not the folded ones; the period, the
        // group's position and its key also go into the result.
        const bool folded = historyGroupFolded(m_period, g, group.key, m_toggled);
        const HistoryGroupHeader header = historyGroupHeader(group, m_period, now);
        // A copy, because the lambdas below outlive this pass and the next refresh replaces the
        // digest that group refers to.
        const QDate key = group.key;
        // The first function creates the widget and connects its clicks, the second writes the
        // data. Keeping them apart means that updating a row does not add another connection.
        entries.append({keys::historyGroup(key),
                        [this, key] {
                            auto* b = new HistoryGroupHeaderButton;
                            connect(b, &QAbstractButton::clicked, this, [this, key] {
                                // remove() returns false when the key was absent, so one click
                                // adds it and the next takes it away.
                                if (!m_toggled.remove(key)) m_toggled.insert(key);
                                refresh();
                            });
                            return b;
                        },
                        [header, shells = group.shells, folded](QWidget* w) {
                            static_cast<HistoryGroupHeaderButton*>(w)->setHeader(header, shells, folded);
                        },
                        g == 0 ? 0 : 12});
        // A folded group contributes its heading alone.
        if (folded) continue;
        for (const HistoryDay& day : group.days) {
            const HistoryDayLine line = historyDayLine(day, m_period, now);
            if (!line.empty()) {
                entries.append({keys::historyDayLine(day.date), [] { return new HistoryDayLineWidget; },
                                [line](QWidget* w) { static_cast<HistoryDayLineWidget*>(w)->setLine(line); }, 4});
            }
            // Milestones first, then tasks, each newest first.
            for (const HistoryEntry& e : day.entries) {
                if (!e.isHito()) continue;
                QString key;
                switch (e.type) {
                case HistoryEntry::Type::harvest: key = keys::historyProject(e.project.id); break;
                case HistoryEntry::Type::obra: key = keys::historyWork(e.title); break;
                default: key = keys::historyAchievement(e.code); break;
                }
                entries.append({key,
                                [this] {
                                    auto* row = new HistoryHitoRow;
                                    connect(row, &QAbstractButton::clicked, this, [this, row] {
                                        if (!m_onOpenView) return;
                                        // The entry is read from the row at the time of the click,
                                        // so it follows the latest setEntry(). An achievement
                                        // matches neither branch and its click opens nothing.
                                        const HistoryEntry& e = row->entry();
                                        if (e.type == HistoryEntry::Type::harvest)
                                            m_onOpenView(ViewRef(ListViewRef{e.project.id}));
                                        else if (e.type == HistoryEntry::Type::obra)
                                            m_onOpenView(ViewRef(GardenViewRef{}));
                                    });
                                    return row;
                                },
                                [e](QWidget* w) { static_cast<HistoryHitoRow*>(w)->setEntry(e); }, 6});
            }
            // A second pass over the same entries puts tasks after milestones while keeping the
            // digest's order within each.
            for (const HistoryEntry& e : day.entries) {
                if (e.isHito()) continue;
                entries.append({keys::historyTask(e.task.id), [this] { return new HistoryTaskRow(m_onOpenTask); },
                                [e, isWide](QWidget* w) { static_cast<HistoryTaskRow*>(w)->setEntry(e, isWide); }, 0});
            }
        }
    }
    if (entries.isEmpty()) {
        const QString q = m_search.trimmed();
        // A search decides the text first, then the kind. Searching for "  pan " with no result
        // quotes «pan», while the milestones kind without a search has its own sentence.
        const QString title = !searching                        ? (m_kind == HistoryKind::hitos
                                                                       ? u"Aún no hay hitos en este periodo"_s
                                                                       : u"Nada hecho en este periodo"_s)
                                                                : u"Nada hecho que diga «"_s + q + u"»"_s;
        entries.append({keys::historyEmpty(), [] { return new HistoryEmptyBlock; },
                        [title](QWidget* w) { static_cast<HistoryEmptyBlock*>(w)->setTitle(title); }});
    }
    m_rows->setEntries(entries);
}

// Takes the digest of the last refresh, so the current kind and search shape the text. The folded
// state is not passed on and has no effect.
void HistoryView::copy() {
    auto* c = AppScope::read<AppController>(this);
    const dates::Now now = c ? dates::Now(c->clock()) : dates::Now();
    QGuiApplication::clipboard()->setText(historyCopyText(m_digest, m_period, now));
    // The confirmation comes after the write, and only while the view is still shown.
    QTimer::singleShot(0, this, [self = QPointer<HistoryView>(this)] {
        if (!self || !self->isVisible()) return;
        SnackbarRequest request;
        request.text = u"Copiado como texto"_s;
        request.durationMs = 4000;
        if (SnackbarHost* host = SnackbarHost::of(self)) host->show(request);
    });
}

void HistoryView::changeEvent(QEvent* e) {
    QScrollArea::changeEvent(e);
    // Sets the summary and the rows again under the new palette.
    if (e->type() == QEvent::PaletteChange) refresh();
}

void HistoryView::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    // Only crossing the width limit rebuilds the page; other resizes are left to the layouts.
    // arrangeHeader() updates m_wide first, so refresh() does not arrange the header a second
    // time.
    if (wide() != m_wide) {
        arrangeHeader();
        refresh();
    }
}

void fillHistorySlot(ProgressPageSlots& table) {
    // A slot that is already filled is kept, so calling this again changes nothing.
    if (table.historyView) return;
    table.historyView = [](std::function<void(const QString&)> onOpenTask, std::function<void(const ViewRef&)> onOpenView,
                           const ProgressPeriod& period, PeriodNavigator* navigator, QWidget* parent) -> QWidget* {
        return new HistoryView(std::move(onOpenTask), std::move(onOpenView), period, navigator, parent);
    };
}

}  // namespace verdanel
