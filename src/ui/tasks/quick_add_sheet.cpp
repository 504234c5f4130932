/*
 * Turns one typed line into tasks: each edit re-reads the text into chips, and a submit sends that
 * reading, merged with the chosen day and importance, to the app controller. The dismissed kinds,
 * the day and the importance flag are the sheet's real state, while chips, checked toggles and the
 * hint are derived from them in refresh(), so whatever changes that state has to end there. A
 * successful add resets the state and leaves the sheet open. When the window becomes wide, the
 * line moves to the visible composer showing the same view.
 */
#include "ui/tasks/quick_add_sheet.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/kit/width_forms.h"
#include "ui/tasks/hashtag_line_edit.h"
#include "ui/tasks/task_list_page.h"

namespace verdanel {

namespace {

constexpr IconGlyph kPlus{0xE3D5};
constexpr IconGlyph kCalendar{0xE109};
constexpr IconGlyph kStar{0xE46B};
constexpr IconGlyph kStarFilled{0xE46A, IconFont::fill};

// A toggle chip without a check mark: `accentSoft` while on, `panel` otherwise, 1 px `border`,
// radius 8; its icon's look follows the state.
class SheetToggle : public QAbstractButton {
public:
    using IconOf = std::function<std::pair<IconGlyph, QColor>(bool on, const TolvaTokens&)>;
    SheetToggle(const QString& key, const QString& label, IconOf icon) : m_icon(std::move(icon)) {
        setObjectName(key);
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        // Tab can reach the toggle but a mouse press does not focus it, so the field keeps the
        // keyboard while a day is picked.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Left inset 12, icon 16, gap 6, then the text and 14 at the end. A text 30.2 wide gives 31 +
    // 48 = 79; paintEvent draws it from 34 with 79 - 46 = 33 px, so it fits on its one line.
    QSize sizeHint() const override {
        const double w = measureText(text(), textStyle(TolvaTokens::of(this)), -1, {Qt::AlignLeft, 1, false}).width();
        return {int(std::ceil(w)) + 12 + 16 + 6 + 14, 36};
    }

protected:
    // Shared by sizeHint() and paintEvent(): a change made in only one of them would let the
    // measured and the drawn width drift apart.
    TextStyle textStyle(const TolvaTokens& t) const {
        TextStyle s = TolvaType::titleStyle(t.ink, 14, 600);
        s.font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        return s;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        // Half a pixel in on each side, so that the 1 px outline covers whole pixels and is not
        // cut at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        paintOutlinedBox(p, r, 8, isChecked() ? t.accentSoft : t.panel, t.border);
        // The icon is asked for at paint time with the current tokens, so a new state or theme
        // needs only an update().
        const auto [glyph, colour] = m_icon(isChecked(), t);
        TolvaIcons::paint(p, QRectF(12, 0, 16, height()), glyph, 16, colour);
        drawText(p, QRectF(34, 0, width() - 34 - 12, height()), text(), textStyle(t),
                 {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }

private:
    IconOf m_icon;
};

// The 40 × 40 add button: `accent` with the `onAccent` plus; `panel` with a faint plus while disabled.
class SheetAddButton : public QAbstractButton {
public:
    SheetAddButton() {
        setObjectName(keys::mobileComposerAdd());
        setToolTip(plainToolTip(QStringLiteral("Añadir")));
        setAccessibleName(QStringLiteral("Añadir"));
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        QPainterPath path;
        path.addEllipse(QRectF(rect()));
        p.fillPath(path, isEnabled() ? t.accent : t.panel);
        // Pressing darkens whatever fill is below it, so no separate pressed colour is needed per
        // theme.
        if (isDown()) p.fillPath(path, QColor(0, 0, 0, 24));
        TolvaIcons::paint(p, QRectF(rect()), kPlus, 20, isEnabled() ? t.onAccent : t.inkFaint);
    }
};

}  // namespace

// Spanish needs its own singular: 1 gives "1 añadida", 3 gives "3 añadidas", and zero or less
// gives the plain invitation.
QString quickSheetHint(int added) {
    if (added <= 0) return QStringLiteral("Añadir una tarea");
    if (added == 1) return QStringLiteral("1 añadida · otra más");
    return QStringLiteral("%1 añadidas · otra más").arg(added);
}

std::optional<QuickAdd> quickSheetAdd(const std::optional<QuickAdd>& parse, const std::optional<QDate>& day,
                                      bool important) {
    if (!parse) return std::nullopt;
    // With nothing recognised and no toggle on there is nothing to pass beside the text, so the
    // caller sends the text alone.
    if (!parse->hasExtras() && !day && !important) return std::nullopt;
    QuickAdd quick = *parse;
    // A date the text names wins over the toggles.
    if (!quick.dueDate && day) quick.dueDate = isoDate(*day);
    // The toggle can only add importance: an off toggle does not cancel what the text says.
    quick.important = quick.important || important;
    return quick;
}

QuickAddSheet::QuickAddSheet(const ViewRef& ref, QWidget* parent) : QWidget(parent), m_ref(ref) {
    setObjectName(keys::mobileComposerSheet());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 4, 16, 16);
    col->setSpacing(8);

    m_field = new HashtagLineEdit;
    m_field->setObjectName(keys::mobileComposer());
    m_field->setBare(true);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setTextMargins(0, 0, 0, 0);
    m_field->setMinimumHeight(44);
    QFont f = activeTheme().font;
    f.setPixelSize(16);
    f.setWeight(QFont::Normal);
    m_field->setFont(f);
    m_field->setAccessibleName(QStringLiteral("Añadir una tarea"));
    col->addWidget(m_field);

    m_chipBox = new QWidget;
    m_chipFlow = new FlowLayout(m_chipBox, 8, 4);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    // Hidden from the start because the first refresh() finds no chips, equal to the empty shown
    // list, and rebuildChips() then returns before it sets the visibility.
    m_chipBox->hide();
    col->addWidget(m_chipBox);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(8);
    auto* toggles = new QWidget;
    auto* row = new QHBoxLayout(toggles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Both day toggles keep their glyph and change only its colour; the star below changes glyph
    // and colour.
    const auto dayIcon = [](bool on, const TolvaTokens& t) { return std::pair{kCalendar, on ? t.accent : t.inkMuted}; };
    m_today = new SheetToggle(keys::mobileComposerToday(), QStringLiteral("Hoy"), dayIcon);
    m_tomorrow = new SheetToggle(keys::mobileComposerTomorrow(), QStringLiteral("Mañana"), dayIcon);
    m_star = new SheetToggle(keys::mobileComposerImportant(), QStringLiteral("Importante"),
                             [](bool on, const TolvaTokens& t) {
                                 return on ? std::pair{kStarFilled, t.warn} : std::pair{kStar, t.inkMuted};
                             });
    for (QWidget* w : {m_today, m_tomorrow, m_star}) row->addWidget(w);
    row->addStretch(1);
    // On a narrow sheet the toggles scroll sideways without bars, leaving the add button in place.
    // The height of 40 matches that button and holds the 36 px toggles.
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSeeThroughWidget(scroller, toggles);
    scroller->setFixedHeight(40);
    bottom->addWidget(scroller, 1);
    m_add = new SheetAddButton;
    bottom->addWidget(m_add);
    col->addLayout(bottom);

    // clicked and not toggled: refresh() calls setChecked(), which emits toggled but not clicked,
    // so syncing the buttons cannot run these handlers again. The casts are needed because the
    // members are plain QWidget pointers.
    connect(static_cast<QAbstractButton*>(m_today), &QAbstractButton::clicked, this, [this] { toggleDay(0); });
    connect(static_cast<QAbstractButton*>(m_tomorrow), &QAbstractButton::clicked, this, [this] { toggleDay(1); });
    connect(static_cast<QAbstractButton*>(m_star), &QAbstractButton::clicked, this, [this] { toggleImportant(); });
    connect(static_cast<QAbstractButton*>(m_add), &QAbstractButton::clicked, this, [this] { submit(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
    // textChanged also fires for changes made in code, so the clear() in submit() comes through
    // here too.
    connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
    // The field's palette is set by hand from the tokens, so a theme change has to set it again.
    if (ThemeManager* tm = ThemeManager::instance()) connect(tm, &ThemeManager::changed, this, [this] { refresh(); });
    refresh();
    // Focused as the sheet opens (after the overlay has placed its own focus).
    QPointer<HashtagLineEdit> field(m_field);
    QTimer::singleShot(0, m_field, [field] {
        if (field) field->setFocus(Qt::OtherFocusReason);
    });
}

QLineEdit* QuickAddSheet::field() const { return m_field; }

// The controller's clock comes first, so the toggles and the parse, which is given the same clock,
// agree on what today is. The system date serves only without a controller.
QDate QuickAddSheet::today() const {
    auto* c = AppScope::read<AppController>(this);
    return c ? c->clock().today() : QDate::currentDate();
}

std::optional<QuickAdd> QuickAddSheet::parse() const {
    const QString text = m_field->text();
    if (text.trimmed().isEmpty()) return std::nullopt;
    auto* c = AppScope::read<AppController>(this);
    // Without a controller there are no lists or members to match; the rest of the text is still
    // parsed.
    if (!c) return parseQuickAdd(text, {}, {}, m_disabled);
    const AppController::QuickAddContext context = c->quickAddContext(m_ref);
    return parseQuickAdd(text, context.lists, context.members, m_disabled, c->clock());
}

void QuickAddSheet::submit() {
    const QString text = m_field->text();
    // Only Enter arrives here with a blank line, as refresh() disables the add button for one.
    if (text.trimmed().isEmpty()) {
        closeRoute(this);
        return;
    }
    auto* c = AppScope::read<AppController>(this);
    if (!c) return;
    const std::optional<QString> id = c->addTask(m_ref, text, quickSheetAdd(parse(), m_day, m_important));
    // Nothing added: the controller says why; the text, chips and toggles stay for another try.
    if (!id) return;
    // Reset before the field is cleared: clear() emits textChanged, which runs refresh() at once,
    // and that run must already see no dismissals, no day and the new count.
    m_disabled.clear();
    m_day.reset();
    m_important = false;
    ++m_added;
    m_field->clear();
    refresh();
    // Needed when the add button was reached with Tab and holds the focus.
    m_field->setFocus(Qt::OtherFocusReason);
}

void QuickAddSheet::toggleDay(int offset) {
    // Tomorrow is the next calendar day, whatever the hour.
    const QDate day = today().addDays(offset);
    // One date serves both toggles, so they exclude each other. On 14 July, toggleDay(1) stores
    // the 15th, a second toggleDay(1) clears it, and toggleDay(0) instead replaces it with the
    // 14th.
    if (m_day == day) m_day.reset();
    else m_day = day;
    refresh();
}

void QuickAddSheet::toggleImportant() {
    m_important = !m_important;
    refresh();
}

void QuickAddSheet::dismissKind(QuickKind kind) {
    // The next parse leaves this kind out. The dismissal outlasts further typing and ends when a
    // task is added.
    m_disabled.insert(kind);
    refresh();
}

// Brings every widget in line with the state. It must not change the field's text, since
// textChanged leads back here.
void QuickAddSheet::refresh() {
    const TolvaTokens t = TolvaTokens::of(this);
    m_field->setPlaceholderText(quickSheetHint(m_added));
    QPalette fp = m_field->palette();
    fp.setColor(QPalette::Text, t.ink);
    fp.setColor(QPalette::Base, Qt::transparent);
    fp.setColor(QPalette::PlaceholderText, t.inkFaint);
    m_field->setPalette(fp);
    // Only the chips are used; the sheet has its own hint and background, so the focused flag is
    // simply true.
    m_chips = composerView(m_field->text(), true, parse()).chips;
    rebuildChips();
    const QDate now = today();
    // The stored day is a date, not an offset: with the 15th chosen as "Mañana" on the 14th, a
    // refresh after midnight checks "Hoy" instead.
    static_cast<QAbstractButton*>(m_today)->setChecked(m_day == now);
    static_cast<QAbstractButton*>(m_tomorrow)->setChecked(m_day == now.addDays(1));
    static_cast<QAbstractButton*>(m_star)->setChecked(m_important);
    m_add->setEnabled(!m_field->text().trimmed().isEmpty());
    m_add->setCursor(m_add->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // setChecked() repaints only on a change of state, so a theme change needs these explicit
    // updates.
    for (QWidget* w : {m_today, m_tomorrow, m_star, m_add}) w->update();
}

void QuickAddSheet::rebuildChips() {
    // Most keystrokes leave the chips as they were; keeping the widgets then avoids rebuilding
    // them. Kind and text in the same order count as the same chips.
    if (m_chips.size() == m_shownChips.size()) {
        bool same = true;
        for (int i = 0; i < m_chips.size() && same; ++i)
            same = m_chips[i].kind == m_shownChips[i].kind && m_chips[i].text == m_shownChips[i].text;
        if (same) return;
    }
    // takeAt() hands over the layout item, which is deleted here, but not its widget. The widget
    // is hidden at once because deleteLater() removes it only when control is back in the event
    // loop.
    while (QLayoutItem* item = m_chipFlow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const ComposerChipView& chip : m_chips) {
        const QuickKind kind = chip.kind;
        const QString name = quickKindName(kind);
        // Guarded because the sheet may be gone by the time the delayed dismissal runs.
        QPointer<QuickAddSheet> self(this);
        m_chipFlow->addWidget(new ComposerChip(
            chip,
            [self, kind] {
                // On a later turn: the chip pressed goes with the rebuild.
                QTimer::singleShot(0, self.data(), [self, kind] {
                    if (self) self->dismissKind(kind);
                });
            },
            keys::mobileComposerChip(name), keys::mobileComposerChipRemove(name)));
    }
    m_shownChips = m_chips;
    m_chipBox->setVisible(!m_chips.isEmpty());
    updateGeometry();
}

namespace {

// The add field for `ref` that a wide window's page shows in place of the sheet, when it stands
// on screen (the page may be the one the sheet opened over or the wide shell's own).
QuickAddComposer* composerFor(QWidget* window, const ViewRef& ref) {
    if (!window) return nullptr;
    // Searches at every depth. isVisible() is false when any ancestor is hidden, so composers on
    // pages not shown are passed over.
    for (QuickAddComposer* composer : window->findChildren<QuickAddComposer*>())
        if (composer->isVisible() && composer->ref() == ref) return composer;
    return nullptr;
}

}  // namespace

bool QuickAddSheet::handOver(QuickAddComposer* composer) const {
    if (!composer) return false;
    // Text first: setText() moves the cursor to the end, so the position is restored after it, and
    // the dismissals then apply to a line that is already in place.
    composer->field()->setText(m_field->text());
    composer->field()->setCursorPosition(m_field->cursorPosition());
    for (QuickKind kind : m_disabled) composer->dismissKind(kind);
    composer->focusField();
    return true;
}

Route* openQuickAddSheet(QWidget* context, const ViewRef& ref) {
    // The builder fills this local through a reference, so it has to run before showBottomSheet()
    // returns. The wide-window callback is made afterwards and keeps its own guarded copy.
    QPointer<QuickAddSheet> sheet;
    Route* route = showBottomSheet(context, [ref, &sheet](QWidget* ctx) -> QWidget* {
        sheet = new QuickAddSheet(ref, ctx);
        return sheet;
    });
    // A wide window adds through the page's own field: what is being typed goes on there.
    const QPointer<QWidget> window(context->window());
    // The composer is looked up when the callback runs, not now, since the wide layout's field may
    // not be visible yet. A false result means that nothing was handed over.
    closeOnWide(route, window, [sheet, window, ref] { return sheet && sheet->handOver(composerFor(window, ref)); });
    return route;
}

QWidget* quickAddFab(TaskListPage* page) {
    // Created without a parent; the caller places it.
    auto* fab = new KitFab(kPlus);
    fab->setObjectName(keys::addFab());
    fab->setToolTip(plainToolTip(QStringLiteral("Añadir una tarea")));
    fab->setAccessibleName(QStringLiteral("Añadir una tarea"));
    QPointer<TaskListPage> guard(page);
    QObject::connect(fab, &QAbstractButton::clicked, fab, [guard] {
        // The view is read at the click, so a page that has since moved to another view opens the
        // sheet for the current one.
        if (guard) openQuickAddSheet(guard, guard->ref());
    });
    return fab;
}

}  // namespace verdanel
