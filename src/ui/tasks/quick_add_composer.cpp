/*
 * Shows a one-line row for typing a new task and turns what is typed into chips and, on Enter or
 * the plus button, into a task stored through the controller. Text, focus, dismissed kinds and the
 * theme all feed refresh(), which parses the text again, derives a ComposerView from it and pushes
 * that onto the field, the Enter hint, the chips and the painted background. Kinds dismissed
 * through a chip stay in m_dismissed and are left out of later parses until the task is added or
 * the field is emptied. The free functions also create a task for a given day from a popover or a
 * prompt, without a composer.
 */
#include "ui/tasks/quick_add_composer.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/dates.h"
#include "state/app_controller.h"
#include "ui/kit/shadows.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/quick_add_popover.h"
#include "ui/kit/quick_add_requests.h"
#include "ui/kit/theme.h"
#include "ui/tasks/glyph_button.h"
#include "ui/tasks/hashtag_line_edit.h"

namespace verdanel {

namespace {

constexpr IconGlyph kPlus{0xE3D5};
constexpr IconGlyph kCalendar{0xE109};
constexpr IconGlyph kClock{0xE19B};
constexpr IconGlyph kStarFilled{0xE46A, IconFont::fill};
constexpr IconGlyph kRepeat{0xE3F9};
constexpr IconGlyph kTag{0xE479};
constexpr IconGlyph kList{0xE2F3};
constexpr IconGlyph kPerson{0xE4C3};
constexpr IconGlyph kRemove{0xE4F7};

IconGlyph kindIcon(QuickKind kind) {
    switch (kind) {
    case QuickKind::Date: return kCalendar;
    case QuickKind::Time: return kClock;
    case QuickKind::Important: return kStarFilled;
    case QuickKind::Recurrence: return kRepeat;
    case QuickKind::Label: return kTag;
    case QuickKind::List: return kList;
    case QuickKind::Assignee: return kPerson;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind lacks its case.
    return kTag;
}

const QString kRemoveTip = QStringLiteral("Quitar y dejarlo como texto");

// Both the composer and createTaskOnDay read text through here, so both take lists, members and
// clock from the controller in the same way. Kinds in `disabled` are passed on to the parser.
QuickAdd parseFor(AppController& c, const ViewRef& ref, const QString& text, const QSet<QuickKind>& disabled) {
    const AppController::QuickAddContext context = c.quickAddContext(ref);
    return parseQuickAdd(text, context.lists, context.members, disabled, c.clock());
}

}  // namespace

// These names go into the default object names of the chips and their remove buttons, so changing
// one changes how those widgets are found.
QString quickKindName(QuickKind kind) {
    switch (kind) {
    case QuickKind::Date: return QStringLiteral("date");
    case QuickKind::Time: return QStringLiteral("time");
    case QuickKind::Important: return QStringLiteral("important");
    case QuickKind::Recurrence: return QStringLiteral("recurrence");
    case QuickKind::Label: return QStringLiteral("label");
    case QuickKind::List: return QStringLiteral("list");
    case QuickKind::Assignee: return QStringLiteral("assignee");
    }
    return {};
}

// Works without widgets. Empty and unfocused gives the short hint in accent and no Enter label;
// empty and focused gives the example sentence and the label.
ComposerView composerView(const QString& text, bool focused, const std::optional<QuickAdd>& parse) {
    ComposerView v;
    v.highlighted = focused;
    v.hint = focused ? QStringLiteral("Prueba «Llamar a Ana mañana a las 10 #casa»") : QStringLiteral("Añadir una tarea");
    v.hintAccent = !focused;
    // Typed text keeps the label visible after the focus has moved elsewhere.
    v.showEnter = focused || !text.isEmpty();
    // A plain title parses too, but has no extras and so brings no chips.
    if (parse && parse->hasExtras()) {
        for (const QuickChip& chip : parse->chips) {
            ComposerChipView c;
            c.kind = chip.kind;
            c.text = chip.text;
            c.icon = kindIcon(chip.kind);
            c.warnIcon = chip.kind == QuickKind::Important;
            // A label chip gets no remove button, so its tooltip says what will happen to it
            // instead of offering to undo it.
            c.removable = chip.kind != QuickKind::Label;
            c.tooltip = c.removable ? kRemoveTip : QStringLiteral("Se guardará como etiqueta");
            v.chips.append(c);
        }
    }
    return v;
}

QString addOnDayTitle(const QDate& day) {
    return QStringLiteral("Tarea para el ") + dates::formatDate(day, u"EEEE d 'de' MMMM");
}

// A date read from the text wins over `day`: with the 5th passed in and a text that names the 7th,
// the task is due on the 7th. Returns whatever addTask answers.
std::optional<QString> createTaskOnDay(AppController& controller, const ViewRef& ref, const QDate& day,
                                       const QString& text) {
    QuickAdd quick = parseFor(controller, ref, text, {});
    if (!quick.dueDate) quick.dueDate = isoDate(day);
    // One chip, so the controller takes the parse (and its day) even for a plain title.
    quick.chips = {QuickChip{QuickKind::Date, QString()}};
    return controller.addTask(ref, text, quick);
}

// With an anchor the title is asked for in a popover at that point, otherwise in a prompt dialog.
// Both end in the same `create`.
void addTaskOnDay(QWidget* context, const ViewRef& ref, const QDate& day, std::optional<QPoint> globalAnchor) {
    QPointer<QWidget> guard(context);
    const auto create = [guard, ref, day](const QString& text) {
        // The answer can arrive after `context` has been destroyed; the QPointer is null by then
        // and the text is dropped.
        if (!guard) return;
        if (auto* c = AppScope::read<AppController>(guard)) createTaskOnDay(*c, ref, day, text);
    };
    const QString title = addOnDayTitle(day);
    if (globalAnchor) {
        showQuickAddPopover(context, *globalAnchor, create, title);
        return;
    }
    PromptOptions o;
    o.label = QStringLiteral("Título");
    o.action = QStringLiteral("Añadir");
    promptText(context, title, [create](std::optional<QString> text) {
        // No answer, or one of blanks only, creates nothing.
        if (text && !text->trimmed().isEmpty()) create(*text);
    }, o);
}

ComposerRowStyle ComposerRowStyle::card() {
    ComposerRowStyle s;
    s.corners = Corners::all;
    return s;
}

// Rounds only the upper corners, so that the rows below can join on squarely; the inset divider
// starts where the field does.
ComposerRowStyle ComposerRowStyle::firstRow() {
    ComposerRowStyle s;
    s.divider = Divider::inset;
    s.corners = Corners::top;
    return s;
}

// The field starts at 24 + 38 = 62 px with these values.
ComposerRowStyle ComposerRowStyle::tableRow() {
    ComposerRowStyle s;
    s.slotStart = 24;
    s.slotWidth = 38;
    s.height = 44;
    s.fontSize = 14;
    s.divider = Divider::full;
    return s;
}

// Empty keys fall back to names built from the kind. The chip does not remove itself: it calls
// `onRemove`, which may be empty, and leaves the rest to its owner.
ComposerChip::ComposerChip(const ComposerChipView& chip, std::function<void()> onRemove, const QString& key,
                           const QString& removeKey)
    : m_chip(chip) {
        setObjectName(key.isEmpty() ? keys::composerChip(quickKindName(chip.kind)) : key);
        setToolTip(plainToolTip(chip.tooltip));
        setAccessibleName(chip.text);
        const TolvaTokens t = TolvaTokens::of(this);
        auto* row = new QHBoxLayout(this);
        // The remove button is 20 px wide around a 12 px glyph and so brings room of its own;
        // without it the text needs the wider margin.
        row->setContentsMargins(8, 0, chip.removable ? 4 : 10, 0);
        row->setSpacing(6);
        row->addWidget(new TolvaIcon(chip.icon, 14.0, chip.warnIcon ? t.warn : t.accent));
        m_label = plainLabel(chip.text, activeTheme().text.labelMedium.withColor(t.ink).withWeight(500));
        m_label->setWordWrap(false);
        row->addWidget(m_label);
        if (chip.removable) {
            auto* remove = new GlyphButton(kRemove, 12, [](const TolvaTokens& t) { return t.inkMuted; }, QSize(20, 20));
            remove->setObjectName(removeKey.isEmpty() ? keys::composerChipRemove(quickKindName(chip.kind)) : removeKey);
            remove->setTip(kRemoveTip);
            // Reachable with Tab, but a click does not take the focus away from the field.
            remove->setFocusPolicy(Qt::TabFocus);
            QObject::connect(remove, &QAbstractButton::clicked, this, [onRemove] { if (onRemove) onRemove(); });
            row->addWidget(remove);
        }
        setFixedHeight(28);
}

void ComposerChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    paintOutlinedBox(p, QRectF(rect()), 8, t.card, t.border);
}

QuickAddComposer::QuickAddComposer(const ViewRef& ref, const ComposerRowStyle& style, QWidget* parent)
    : QWidget(parent), m_ref(ref), m_style(style) {
    setObjectName(keys::composer());
    const TolvaTokens t = TolvaTokens::of(this);
    auto* col = new QVBoxLayout(this);
    // Keeps the last pixel row free for the divider, which paintEvent draws on this widget and a
    // child could otherwise cover.
    col->setContentsMargins(0, 0, 0, style.divider == ComposerRowStyle::Divider::none ? 0 : 1);
    col->setSpacing(0);

    auto* lineBox = new QWidget;
    lineBox->setFixedHeight(style.height);
    auto* line = new QHBoxLayout(lineBox);
    line->setContentsMargins(style.slotStart, 0, 0, 0);
    line->setSpacing(0);
    m_addButton = new GlyphButton(kPlus, 20, [](const TolvaTokens& tk) { return tk.accent; },
                                  QSize(style.slotWidth, style.height));
    m_addButton->setObjectName(keys::composerAdd());
    m_addButton->setToolTip(plainToolTip(QStringLiteral("Añadir (Ctrl N)")));
    m_addButton->setAccessibleName(QStringLiteral("Añadir"));
    m_addButton->setFocusPolicy(Qt::TabFocus);
    line->addWidget(m_addButton);

    m_field = new HashtagLineEdit;
    m_field->setObjectName(keys::composerField());
    m_field->setBare(true);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setTextMargins(0, 0, 0, 0);
    QFont f = activeTheme().font;
    f.setPixelSize(style.fontSize);
    f.setWeight(QFont::Normal);
    m_field->setFont(f);
    m_field->setAccessibleName(QStringLiteral("Añadir una tarea"));
    // Focus changes of the field reach this widget only through eventFilter.
    m_field->installEventFilter(this);
    line->addWidget(m_field, 1);

    m_enter = plainLabel(QStringLiteral("Intro"), activeTheme().text.labelMedium.withColor(t.inkFaint).withWeight(600));
    m_enter->setObjectName(keys::composerEnterHint());
    m_enter->setWordWrap(false);
    m_enter->setContentsMargins(8, 0, 12, 0);
    line->addWidget(m_enter);
    // Stands in for the Enter label while that is hidden, so the field never runs up to the right
    // edge.
    m_enterGap = new QWidget;
    m_enterGap->setFixedWidth(16);
    line->addWidget(m_enterGap);
    col->addWidget(lineBox);

    m_chipBox = new QWidget;
    m_chipFlow = new FlowLayout(m_chipBox, 8, 4);
    // Starts the chips 4 px left of the field: for tableRow() at 24 + 38 - 4 = 58, against 62.
    m_chipFlow->setContentsMargins(style.slotStart + style.slotWidth - 4, 0, 12, 12);
    m_chipBox->hide();  // until the text brings chips: no empty band under the line
    col->addWidget(m_chipBox);

    // With nothing but blanks typed, the button only leads into the field; otherwise it does the
    // same as Enter.
    connect(m_addButton, &QAbstractButton::clicked, this, [this] {
        if (m_field->text().trimmed().isEmpty()) focusField();
        else add();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { add(); });
    connect(m_field, &QLineEdit::textChanged, this, [this] { onInput(); });
    // Requests counted before this composer existed are taken as answered, so building one does
    // not grab the focus.
    m_answeredRequests = QuickAddRequests::instance().count();
    connect(&QuickAddRequests::instance(), &QuickAddRequests::changed, this, [this](int n) { onFocusRequest(n); });
    if (ThemeManager* tm = ThemeManager::instance()) connect(tm, &ThemeManager::changed, this, [this] { refresh(); });
    // Has to come last, as it touches the field, the label, the gap and the chip box built above.
    refresh();
}

QLineEdit* QuickAddComposer::field() const { return m_field; }

// Blank text gives nothing. Without a controller in scope the text is still parsed, but with no
// lists or members to match against.
std::optional<QuickAdd> QuickAddComposer::parse() const {
    const QString text = m_field->text();
    if (text.trimmed().isEmpty()) return std::nullopt;
    auto* c = AppScope::read<AppController>(this);
    if (!c) return parseQuickAdd(text, {}, {}, m_dismissed);
    return parseFor(*c, m_ref, text, m_dismissed);
}

// The controller gets a parse only when it holds extras; a plain title goes with none. Without an
// id in return, the text and the dismissed kinds stay as they were, so nothing typed is lost.
void QuickAddComposer::add() {
    std::optional<QuickAdd> quick = parse();
    if (quick && !quick->hasExtras()) quick.reset();
    auto* c = AppScope::read<AppController>(this);
    const std::optional<QString> id = c ? c->addTask(m_ref, m_field->text(), quick) : std::nullopt;
    if (id) {
        m_field->clear();
        m_dismissed.clear();
        refresh();
    }
    focusField();
}

// Acts on the whole kind, not on the one chip: the next parse skips it and the words stay in the
// text.
void QuickAddComposer::dismissKind(QuickKind kind) {
    m_dismissed.insert(kind);
    refresh();
}

void QuickAddComposer::focusField() { m_field->setFocus(Qt::OtherFocusReason); }

void QuickAddComposer::onInput() {
    // A fresh start drops the dismissals. Blanks alone do not count as empty here.
    if (m_field->text().isEmpty()) m_dismissed.clear();
    refresh();
}

void QuickAddComposer::onFocusRequest(int count) {
    if (count == m_answeredRequests) return;
    // Marked as answered before the visibility check, so a hidden composer does not react late to
    // an old request once it is shown.
    m_answeredRequests = count;
    if (!isVisible()) return;
    // In a window narrower than kWideWindow the field is left alone and the callback, if set,
    // takes over.
    if (window()->width() >= kWideWindow) focusField();
    else if (m_onNarrow) m_onNarrow();
}

bool QuickAddComposer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        // Refreshes only on a real change, and passes the event on below so the field still
        // handles it.
        if (focused != m_focused) {
            m_focused = focused;
            refresh();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuickAddComposer::refresh() {
    m_view = composerView(m_field->text(), m_focused, parse());
    const TolvaTokens t = TolvaTokens::of(this);
    m_field->setPlaceholderText(m_view.hint);
    QPalette fp = m_field->palette();
    fp.setColor(QPalette::Text, t.ink);
    fp.setColor(QPalette::Base, Qt::transparent);
    fp.setColor(QPalette::PlaceholderText, m_view.hintAccent ? t.accent : t.inkFaint);
    m_field->setPalette(fp);
    // Exactly one of label and gap is visible at a time.
    m_enter->setVisible(m_view.showEnter);
    m_enterGap->setVisible(!m_view.showEnter);
    rebuildChips();
    update();
}

// Keeps the existing chips when kinds and texts match in order, so typing on in the title does not
// rebuild them or lose the focus of a remove button. Comparing these two is enough, as
// composerView derives the other fields from the kind.
void QuickAddComposer::rebuildChips() {
    if (m_view.chips.size() == m_shownChips.size()) {
        bool same = true;
        for (int i = 0; i < m_view.chips.size() && same; ++i)
            same = m_view.chips[i].kind == m_shownChips[i].kind && m_view.chips[i].text == m_shownChips[i].text;
        if (same) return;
    }
    while (QLayoutItem* item = m_chipFlow->takeAt(0)) {
        // Deferred because this can run inside the click of a chip's own remove button, through
        // dismissKind; deleting it at once would destroy the sender during its signal. The layout
        // item belongs to us after takeAt and does not delete its widget.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const ComposerChipView& chip : m_view.chips) {
        // Copied for the lambda, since `chip` refers into m_view.chips, which the next refresh
        // replaces.
        const QuickKind kind = chip.kind;
        m_chipFlow->addWidget(new ComposerChip(chip, [this, kind] { dismissKind(kind); }));
    }
    m_shownChips = m_view.chips;
    m_chipBox->setVisible(!m_view.chips.isEmpty());
}

void QuickAddComposer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    QColor wanted = t.accentSoft;
    // The unlit state is the same colour at alpha 0, so only the opacity differs between the two.
    // An opaque accentSoft is lit at 0.45.
    wanted.setAlphaF(m_view.highlighted ? wanted.alphaF() * 0.45f : 0.0f);
    const QColor bg = m_background.follow(wanted, 120);
    if (bg.alpha() > 0) {
        const QRectF r = rect();
        const double rad = m_style.radius;
        QPainterPath path;
        switch (m_style.corners) {
        case ComposerRowStyle::Corners::square: path.addRect(r); break;
        case ComposerRowStyle::Corners::all: path.addRoundedRect(r, rad, rad); break;
        // Qt counts angles counterclockwise from the right: the first arc goes from 180 (left) to
        // 90 (top), the second from 90 to 0 (right). closeSubpath adds the straight lower edge.
        case ComposerRowStyle::Corners::top:
            path.moveTo(r.left(), r.bottom());
            path.lineTo(r.left(), r.top() + rad);
            path.arcTo(QRectF(r.left(), r.top(), 2 * rad, 2 * rad), 180, -90);
            path.lineTo(r.right() - rad, r.top());
            path.arcTo(QRectF(r.right() - 2 * rad, r.top(), 2 * rad, 2 * rad), 90, -90);
            path.lineTo(r.right(), r.bottom());
            path.closeSubpath();
            break;
        }
        p.fillPath(path, bg);
    }
    // Switched off so the one-pixel divider stays sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The inset line is as wide as the whole widget and so reaches past its right edge, where
    // painting is clipped.
    if (m_style.divider == ComposerRowStyle::Divider::inset)
        p.fillRect(QRect(m_style.slotStart + m_style.slotWidth, height() - 1, width(), 1), t.border);
    else if (m_style.divider == ComposerRowStyle::Divider::full)
        p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
}

}  // namespace verdanel
