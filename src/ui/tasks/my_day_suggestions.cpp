/*
 * Turns the controller's suggestion groups into plain view data, then shows that data in a panel
 * and its size as a badge on a button. suggestionsView does the wording and the flags without
 * touching widgets; SuggestionsPanel lays the result out as rows, and rebuilds them only when a
 * signature of the visible content changes. The button reads just the count and opens the panel
 * through showMyDaySuggestions. Adding a task goes straight to the controller and leaves the panel
 * open, while opening one closes the panel first.
 */
#include "ui/tasks/my_day_suggestions.h"
#include "ui/kit/keyboard_focus.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/theme.h"
#include "ui/tasks/glyph_button.h"

namespace verdanel {

namespace {

constexpr IconGlyph kBulb{0xE2DD};
constexpr IconGlyph kPlus{0xE3D5};
constexpr IconGlyph kStarFilled{0xE46A, IconFont::fill};

}  // namespace

SuggestionsView suggestionsView(const QList<MyDaySuggestionGroup>& groups, dates::Now now) {
    SuggestionsView v;
    const QString today = dates::todayIso(now);
    for (const MyDaySuggestionGroup& g : groups) {
        // A group without tasks gets no section, so no header ever reads " · 0".
        if (g.tasks.isEmpty()) continue;
        SuggestionSectionView s;
        s.header = g.label.toUpper() + QStringLiteral(" · ") + QString::number(g.tasks.size());
        // The red header hangs on this exact label text: a group spelled differently gets the
        // muted colour.
        s.danger = g.label == u"Vencidas";
        for (const Task& t : g.tasks) {
            SuggestionRowView r;
            r.taskId = t.id;
            r.title = t.title;
            r.important = t.isImportant;
            QStringList parts;
            if (t.dueDate) {
                const QString due = isoDate(*t.dueDate);
                parts << dates::dueLabel(due, t.dueTime, now);
                // Both sides are ISO text, whose alphabetical order is also date order. A task due
                // today is not overdue.
                r.overdue = due < today;
            }
            // A missing or empty list name is left out, so the joined line has no dangling
            // separator.
            if (t.listName && !t.listName->isEmpty()) parts << *t.listName;
            r.second = parts.join(QStringLiteral(" · "));
            s.rows.append(r);
        }
        // The total grows by the rows built, so the tooltip, the panel's empty state and the
        // sections agree.
        v.count += int(s.rows.size());
        v.sections.append(s);
    }
    v.tooltip = suggestionsTooltip(v.count);
    return v;
}

QString suggestionsTooltip(int count) {
    return count ? QStringLiteral("Sugerencias para hoy (%1)").arg(count) : QStringLiteral("Sugerencias para hoy");
}

namespace {

// One suggested task: title (with a star when important), the second line, and "+".
class SuggestionRow : public QWidget {
public:
    SuggestionRow(const SuggestionRowView& row, std::function<void()> onAdd, std::function<void()> onOpen)
        : m_onOpen(std::move(onOpen)) {
        setObjectName(keys::suggestionRow(row.taskId));
        setCursor(Qt::PointingHandCursor);
        // The keyboard runs the same callback as a click on the row in mouseReleaseEvent.
        KeyboardFocus::makeStop(this, [this] {
            if (m_onOpen) m_onOpen();
        });
        setAccessibleName(row.title);
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 6, 0, 6);
        line->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* first = new QHBoxLayout;
        first->setSpacing(6);
        auto* title = plainLabel(row.title, th.text.bodyMedium.withSize(14).withColor(t.ink));
        title->setWordWrap(false);
        title->setMinimumWidth(0);
        // Ignored lets the title shrink below the width of its text; otherwise one long title
        // would force the whole row wider than the panel, which has no horizontal scroll bar.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        first->addWidget(title, 1);
        if (row.important) first->addWidget(new TolvaIcon(kStarFilled, 14.0, t.warn));
        texts->addLayout(first);
        if (!row.second.isEmpty()) {
            auto* second = plainLabel(row.second, th.text.bodySmall.withColor(row.overdue ? t.danger : t.inkFaint));
            second->setWordWrap(false);
            second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            texts->addWidget(second);
        }
        line->addLayout(texts, 1);
        auto* add = new GlyphButton(kPlus, 20, [](const TolvaTokens& tk) { return tk.accent; }, QSize(40, 40));
        add->setObjectName(keys::suggestionAdd(row.taskId));
        add->setTip(QStringLiteral("Añadir a Mi día"));
        QObject::connect(add, &QAbstractButton::clicked, this, [onAdd] { if (onAdd) onAdd(); });
        line->addWidget(add);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The callback closes the panel that holds this row, so nothing may use the row after it
        // returns.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onOpen) m_onOpen();
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override {
        // The hover state is read while painting; entering and leaving only ask for a repaint.
        if (!underMouse()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, TolvaTokens::of(this).panelHigh);
    }

private:
    std::function<void()> m_onOpen;
};

// Flattens what the rows show into one string for refresh to compare. A new visible field has to
// be added here too, or a change in it alone would not reach the screen. The separator keeps
// neighbouring fields apart: "ab", "c" and "a", "bc" give different strings.
QString signatureOf(const SuggestionsView& v) {
    QStringList parts;
    for (const SuggestionSectionView& s : v.sections) {
        parts << s.header;
        for (const SuggestionRowView& r : s.rows)
            parts << r.taskId << r.title << r.second << QString::number(r.important) << QString::number(r.overdue);
    }
    return parts.join(QChar(0x1f));
}

}  // namespace

SuggestionsPanel::SuggestionsPanel(std::function<void(const QString&)> onOpenTask, QWidget* parent)
    : QWidget(parent), m_onOpenTask(std::move(onOpenTask)) {
    setObjectName(keys::suggestionsPanel());
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 12, 0);
    col->setSpacing(0);
    auto* title = plainLabel(QStringLiteral("Sugerencias para hoy"), th.text.titleLarge.withSize(20).withWeight(700));
    title->setContentsMargins(0, 0, 8, 0);
    col->addWidget(title);
    col->addSpacing(4);
    auto* subtitle = plainLabel(
        QStringLiteral("Lo que vence, lo que se quedó atrás y lo importante. El + lo pasa a Mi día."),
        th.text.bodyMedium.withSize(14).withColor(t.inkMuted));
    subtitle->setContentsMargins(0, 0, 8, 0);
    col->addWidget(subtitle);
    col->addSpacing(12);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette sp = scroll->palette();
    // A transparent window colour and no automatic fill let the surface under the panel show
    // through the scroll area.
    sp.setColor(QPalette::Window, Qt::transparent);
    scroll->setPalette(sp);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 8, 16);
    m_rows->setSpacing(0);
    scroll->setWidget(m_list);
    m_scroll = scroll;
    col->addWidget(scroll, 1);

    auto* empty = plainLabel(QStringLiteral("Nada pendiente que sugerir: todo lo que vence ya está en Mi día."),
                             th.text.bodyMedium.withSize(14).withColor(t.inkFaint));
    empty->setObjectName(keys::suggestionsEmpty());
    empty->setContentsMargins(0, 0, 8, 20);
    m_empty = empty;
    col->addWidget(empty);
    col->addStretch(0);

    // The registration covers later changes of the controller; the direct call after it fills the
    // panel the first time.
    AppScope::of(this, [this] { refresh(); });
    refresh();
}

void SuggestionsPanel::refresh() {
    auto* c = AppScope::read<AppController>(this);
    // Without a controller in scope the view is empty and the panel shows its empty text.
    m_view = c ? suggestionsView(c->myDaySuggestionGroups(), dates::Now(c->clock())) : SuggestionsView{};
    // The list and the empty text take turns, and this is settled before the early return below.
    m_scroll->setVisible(m_view.count > 0);
    m_empty->setVisible(m_view.count == 0);
    const QString signature = signatureOf(m_view);
    // Unchanged content keeps its row widgets, and with them hover, focus and scroll position.
    if (signature == m_shown) return;
    m_shown = signature;
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // The "+" of a row can lead back here through the controller while its click is still
        // being handled, so the widgets are deleted later, not on the spot. The layout item is
        // separate: takeAt hands it over and it is freed at once.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    QPointer<SuggestionsPanel> self(this);
    bool firstSection = true;
    for (const SuggestionSectionView& s : m_view.sections) {
        TextStyle headerStyle = th.text.labelSmall.withSize(12).withWeight(600).withColor(s.danger ? t.danger : t.inkMuted);
        headerStyle.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        headerStyle.lineHeight = 1.2;
        auto* header = plainLabel(s.header, headerStyle);
        header->setContentsMargins(8, firstSection ? 4 : 14, 0, 4);
        m_rows->addWidget(header);
        firstSection = false;
        for (const SuggestionRowView& r : s.rows) {
            const QString id = r.taskId;
            m_rows->addWidget(new SuggestionRow(
                r,
                [self, id] {
                    // The callbacks hold a QPointer and the id by value, since a row marked for
                    // deletion can outlive the view it was built from.
                    if (!self) return;
                    if (auto* ctl = AppScope::read<AppController>(self)) ctl->addToMyDay(id);
                },
                [self, id] {
                    if (!self) return;
                    // Closing may destroy the panel, so the callback is copied out before
                    // closeRoute and self is not used after it.
                    const auto open = self->m_onOpenTask;
                    closeRoute(self);
                    if (open) open(id);
                }));
        }
    }
    // Takes up the spare height, so that a few rows stay at the top.
    m_rows->addStretch(1);
}

void showMyDaySuggestions(QWidget* context, std::function<void(const QString& taskId)> onOpenTask) {
    if (!context) return;
    auto* panel = new SuggestionsPanel(std::move(onOpenTask));
    panel->setParent(OverlayHost::of(context));
    DialogOrSheet forms;
    // Sets both height limits for either form, so that switching between sheet and dialog leaves
    // nothing behind. In a window 900 high the sheet may take 360 to 720; in one 400 high both
    // limits are 320, because the minimum never exceeds the maximum.
    forms.reshape = [](QWidget* core, bool sheet) {
        const int limit = core->window() ? int(core->window()->height() * 0.8) : 600;
        core->setMaximumHeight(sheet ? limit : QWIDGETSIZE_MAX);
        core->setMinimumHeight(sheet ? std::min(limit, 360) : 0);
    };
    forms.dialog = [](DialogSurface* surface, QWidget*) {
        surface->column()->setContentsMargins(0, 0, 0, surface->bandDepth() + 8);
        OverlayOptions o;
        // Keeps 64 free in each direction: a 1000 x 600 window gives a dialog of 480 x 536.
        o.size = [](QSize w) { return QSize(std::min(480, w.width() - 64), std::min(620, w.height() - 64)); };
        return o;
    };
    showDialogOrSheet(context, panel, forms);
}

MyDaySuggestionsButton::MyDaySuggestionsButton(std::function<void(const QString&)> onOpenTask, QWidget* parent)
    : QWidget(parent), m_onOpenTask(std::move(onOpenTask)) {
    setObjectName(keys::suggestionsButton());
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    KeyboardFocus::makeStop(this, [this] { showMyDaySuggestions(this, m_onOpenTask); });
    AppScope::of(this, [this] { refresh(); });
    refresh();
}

void MyDaySuggestionsButton::refresh() {
    // Only the count is drawn: the suggestions themselves are read when the panel opens.
    auto* c = AppScope::read<AppController>(this);
    m_count = c ? c->myDaySuggestionCount() : 0;
    const QString tooltip = suggestionsTooltip(m_count);
    setToolTip(plainToolTip(tooltip));
    // The button draws an icon and at most a number, so the tooltip text also serves as its
    // accessible name.
    setAccessibleName(tooltip);
    update();
}

void MyDaySuggestionsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    if (underMouse()) {
        QPainterPath path;
        path.addEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        p.fillPath(path, t.panelHigh);
    }
    TolvaIcons::paint(p, QRectF(10, 10, 20, 20), kBulb, 20, m_count > 0 ? t.warn : t.inkMuted);
    if (m_count > 0) {
        const QString text = QString::number(m_count);
        QFont f = activeTheme().font;
        f.setPixelSize(10);
        f.setWeight(QFont::Bold);
        // At least as wide as it is high, so one digit sits in a circle. Longer numbers grow to
        // the left, as the right edge stays 2 px inside the button: a width of 20 spans 18 to 38
        // of the 40.
        const double w = std::max(16.0, QFontMetricsF(f).horizontalAdvance(text) + 8);
        const QRectF badge(width() - w - 2, 3, w, 16);
        QPainterPath path;
        path.addRoundedRect(badge, 8, 8);
        p.fillPath(path, t.warn);
        p.setFont(f);
        p.setPen(t.onAccent);
        p.drawText(badge, Qt::AlignCenter, text);
    }
}

void MyDaySuggestionsButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        showMyDaySuggestions(this, m_onOpenTask);
}

}  // namespace verdanel
