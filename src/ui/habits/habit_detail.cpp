/*
 * Shows one habit in a side panel, with header, cards and three tabs, and writes edits back to the
 * AppController. Everything runs through refresh(): it reads the habit, computes m_model for the
 * current day and month, syncs the two text fields and then updates header and body from that
 * model. User actions change either the panel's own state (tab, month, target) and call refresh(),
 * or the controller, for which refresh() is registered as callback. The texts being typed live in
 * m_noteText and m_descriptionText, apart from the model, so that a refresh does not disturb them.
 */
#include "ui/habits/habit_detail.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/habit_calendar.h"
#include "state/app_controller.h"
#include "ui/habits/habit_colors.h"
#include "ui/habits/habit_detail_cards.h"
#include "ui/habits/habit_editor.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/emoji_picker.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/menus.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kEditIcon{0xE3B5};
constexpr IconGlyph kMoreIcon{0xE1FF};
constexpr IconGlyph kArchiveIcon{0xEC55};
constexpr IconGlyph kTrashIcon{0xE4A7};

TextStyle body(const QColor& color, double size, int weight = 400) {
    return activeTheme().text.bodyMedium.withSize(size).withWeight(weight).withColor(color);
}

// The habit's glyph on a small rounded tap area.
class GlyphButton : public QAbstractButton {
public:
    GlyphButton() {
        setObjectName(keys::habitDetailEmoji());
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
        setToolTip(plainToolTip(u"Cambiar emoji"_s));
        setAccessibleName(u"Cambiar emoji"_s);
    }
    // Keeps a copy, so the button can repaint on hover without asking the panel.
    void setHabit(const Habit& habit) {
        m_habit = habit;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme& th = activeTheme();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(path, underMouse() ? th.tokens.panelHigh : th.tokens.panel);
        // The glyph's box is 2 larger than the glyph and centered: (40 - 26) / 2 = 7 from each
        // edge.
        const double size = 24;
        paintHabitGlyph(p, QRectF((width() - size - 2) / 2.0, (height() - size - 2) / 2.0, size + 2, size + 2), m_habit,
                        size, true, std::nullopt, th.tokens, th.brightness);
    }
    void enterEvent(QEnterEvent* e) override {
        QAbstractButton::enterEvent(e);
        // The fill depends on underMouse(), so entering and leaving each need a repaint.
        update();
    }
    void leaveEvent(QEvent* e) override {
        QAbstractButton::leaveEvent(e);
        update();
    }

private:
    Habit m_habit;
};

// Text of at most `lines` lines, cut with an ellipsis.
class ShortText : public QWidget {
public:
    explicit ShortText(int lines) : m_lines(lines) {
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    void set(const QString& text, const TextStyle& style) {
        m_text = text;
        m_style = style;
        setAccessibleName(text);
        // A new text can need another number of lines, so the layout has to ask for the height
        // again; update() alone would only repaint at the old size.
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // Rounded up so that a fractional text height does not cut off the last line.
        return int(std::ceil(measureText(m_text, m_style, w, {Qt::AlignLeft | Qt::AlignTop, m_lines, true}).height()));
    }
    QSize sizeHint() const override { return {120, heightForWidth(std::max(width(), 120))}; }
    // The minimum width of 0 lets the header row shrink; the height is still measured at 120 or
    // more, as a width near 0 would wrap the text to its full line limit.
    QSize minimumSizeHint() const override { return {0, heightForWidth(std::max(width(), 120))}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawText(p, QRectF(rect()), m_text, m_style, {Qt::AlignLeft | Qt::AlignTop, m_lines, true});
    }

private:
    int m_lines;
    QString m_text;
    TextStyle m_style;
};

// A borderless multi-line field that grows from `minLines` to `maxLines` with its text. With
// `onSubmit`, Enter submits and Shift+Enter starts a new line; `onFocusLost` runs when the focus
// leaves it, a press anywhere outside it included.
class DetailTextField : public QPlainTextEdit {
public:
    DetailTextField(int minLines, int maxLines) : m_min(minLines), m_max(maxLines) {
        setFrameShape(QFrame::NoFrame);
        // Tab moves on to the next widget instead of inserting a tab character.
        setTabChangesFocus(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        setPalette(pal);
        setFont(body(activeTheme().tokens.ink, 14).font);
        // The text starts flush with the labels above it.
        document()->setDocumentMargin(0);
        // The height is set by fit() alone, so the layout may only stretch the field sideways.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }
    std::function<void()> onSubmit;
    std::function<void()> onFocusLost;

    // Sets the height from the visible lines, wrapped ones included. With limits 2 and 4 and a
    // line spacing of 17, one line gives 2 * 17 + 6 = 40 and seven lines give 4 * 17 + 6 = 74,
    // after which the text scrolls.
    void fit() {
        int lines = 0;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
        lines = std::clamp(lines, m_min, m_max);
        const int h = lines * fontMetrics().lineSpacing() + 6;
        // Setting the height causes a resize, which calls fit() again; the comparison ends that
        // loop once the height is right.
        if (height() != h) setFixedHeight(h);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QPlainTextEdit::resizeEvent(e);
        // Another width wraps the text differently, so the line count has to be taken again.
        fit();
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // The key is consumed here, so no line break gets into the text. Without `onSubmit`, as in
        // the note field, Enter falls through and starts a new line.
        if (enter && onSubmit && !(e->modifiers() & Qt::ShiftModifier)) {
            onSubmit();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        // A click on a widget that takes no focus would leave the focus here, so presses are
        // watched in the whole application, but only while the field has the focus. The flag keeps
        // installing and removing the filter in pairs.
        if (onFocusLost && !m_watching) {
            qApp->installEventFilter(this);
            m_watching = true;
        }
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusOutEvent(e);
        if (m_watching) {
            qApp->removeEventFilter(this);
            m_watching = false;
        }
        // Opening a popup such as the context menu, or switching to another window, does not count
        // as leaving the field.
        if (onFocusLost && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
            onFocusLost();
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // The filter also sees objects that are not widgets, such as windows, which the cast below
        // must not get.
        if (e->type() == QEvent::MouseButtonPress && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            // The viewport and scroll bars are descendants, so presses on them keep the focus.
            // Elsewhere clearFocus() leads to focusOutEvent() and so to `onFocusLost`; the press
            // itself still goes on to its target.
            if (w != this && !isAncestorOf(w) && hasFocus()) clearFocus();
        }
        return QPlainTextEdit::eventFilter(o, e);
    }

private:
    int m_min;
    int m_max;
    bool m_watching = false;
};

// Puts a text from the store into a field without it counting as typing. A null field is skipped,
// and an equal text is left alone because setting it would reset the cursor and the undo history.
// `edit` must be a DetailTextField, as the cast is not checked.
void setPlain(QPlainTextEdit* edit, const QString& text) {
    if (!edit || edit->toPlainText() == text) return;
    const QSignalBlocker block(edit);
    edit->setPlainText(text);
    // The blocked signals also keep textChanged from resizing the field, so it is done by hand.
    static_cast<DetailTextField*>(edit)->fit();
}

}  // namespace

HabitDetailPanel::HabitDetailPanel(const QString& habitId, const QDate& day, std::function<void()> onClose,
                                   QWidget* parent)
    : QWidget(parent), m_habitId(habitId), m_day(day), m_onClose(std::move(onClose)) {
    setObjectName(keys::habitDetailPanel());
    setAttribute(Qt::WA_StyledBackground, false);
    const TolvaTokens& t = activeTheme().tokens;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* missing = plainLabel(u"Hábito no encontrado"_s, body(t.inkMuted, 14));
    missing->setObjectName(keys::habitDetailMissing());
    missing->setAlignment(Qt::AlignCenter);
    // This label and m_content share the panel; refresh() shows exactly one of them.
    m_missing = missing;
    outer->addWidget(m_missing, 1);

    m_content = new QWidget(this);
    auto* col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* header = new QWidget(m_content);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(8);
    auto* glyph = new GlyphButton;
    connect(glyph, &QAbstractButton::clicked, this, [this] { pickIcon(); });
    row->addWidget(glyph, 0, Qt::AlignTop);
    m_glyphWidget = glyph;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_name = new ElidedLine;
    m_name->setObjectName(keys::habitDetailName());
    auto* subtitle = new ShortText(2);
    subtitle->setObjectName(keys::habitDetailSubtitle());
    m_subtitle = subtitle;
    titles->addWidget(m_name);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    // Adds each button to the end of the row, so the order of the calls is the order on screen.
    auto iconButton = [&](const IconGlyph& g, const QString& tip, const QString& key) {
        auto* b = new KitButton(ButtonVariant::icon);
        b->setGlyph(g);
        b->setObjectName(key);
        b->setToolTip(plainToolTip(tip));
        b->setAccessibleName(tip);
        row->addWidget(b, 0, Qt::AlignTop);
        return b;
    };
    KitButton* edit = iconButton(kEditIcon, u"Editar hábito"_s, keys::habitDetailEdit());
    connect(edit, &QAbstractButton::clicked, this, [this] {
        // m_model.habit is only used after checking `found`; the same check guards the other
        // actions on the habit.
        if (m_model.found) showHabitEditor(this, HabitEditorArgs{m_model.habit});
    });
    KitButton* more = iconButton(kMoreIcon, u"Más opciones"_s, keys::habitDetailMenu());
    connect(more, &QAbstractButton::clicked, this, [this] { openMenu(); });
    KitButton* close = iconButton(glyph::kClose, u"Cerrar"_s, keys::habitDetailClose());
    connect(close, &QAbstractButton::clicked, this, [this] { close_(); });
    col->addWidget(header);
    col->addWidget(new KitDivider);

    m_scroll = new QScrollArea(m_content);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto* canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setContentsMargins(16, 16, 16, 16);
    m_column = new KeyedColumn(canvas);
    canvasLayout->addWidget(m_column);
    // The stretch takes the spare height, so a short column stays at the top.
    canvasLayout->addStretch();
    m_scroll->setWidget(canvas);
    col->addWidget(m_scroll, 1);
    outer->addWidget(m_content, 1);

    // Registered last, because refresh() uses the widgets built above; the direct call then fills
    // the panel for the first time.
    m_controller = AppScope::of<AppController>(this, [this] { refresh(); });
    refresh();
}

HabitDetailPanel::~HabitDetailPanel() = default;

void HabitDetailPanel::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), TolvaTokens::of(this).card); }

// Points the panel at another habit or day without building it anew. The tab and the chosen month
// are left as they are.
void HabitDetailPanel::setTarget(const QString& habitId, const QDate& day) {
    if (habitId == m_habitId && day == m_day) return;
    m_habitId = habitId;
    m_day = day;
    refresh();
}

// Brings the whole panel in line with the store and can be called at any time after construction.
// If the habit is not found, only the message is shown and the hidden content keeps its last
// state.
void HabitDetailPanel::refresh() {
    AppController* c = m_controller;
    if (!c) return;
    const HabitDetailData data = HabitDetailData::read(*c, m_habitId);
    m_model = HabitDetailModel::compute(data, m_day, m_shownMonth, dates::Now(c->clock()));
    m_missing->setVisible(!m_model.found);
    m_content->setVisible(m_model.found);
    if (!m_model.found) return;
    // Must run before updateBody(), since the field makers start from the synced texts. The key
    // joins habit and period, so id "a7" with period "p3" gives "a7:p3"; a period without a log
    // counts as an empty note.
    _syncFields(m_model.habit, m_model.habit.id + u":"_s + m_model.periodKey, m_model.log ? m_model.log->note : QString());
    updateHeader();
    updateBody();
}

void HabitDetailPanel::_syncFields(const Habit& habit, const QString& noteKey, const QString& note) {
    // The note is loaded only for another habit or period: while the key stays, the field's own
    // writes come back through the store and must not disturb the typing.
    if (noteKey != m_syncedNoteKey) {
        m_syncedNoteKey = noteKey;
        m_noteText = note;
        setPlain(m_note, note);
    }
    // The description follows the store unless the user is editing it.
    if (habit.id == m_syncedDescriptionHabit) {
        const bool editing = m_description && m_description->hasFocus();
        // m_descriptionText holds what was last loaded or typed, so an unchanged description needs
        // no write to the field.
        if (m_descriptionText != habit.description && !editing) {
            m_descriptionText = habit.description;
            setPlain(m_description, habit.description);
        }
    } else {
        // Another habit loads its description whether or not the field has the focus, since the
        // text in it belonged to the previous habit.
        m_syncedDescriptionHabit = habit.id;
        m_descriptionText = habit.description;
        setPlain(m_description, habit.description);
    }
}

void HabitDetailPanel::updateHeader() {
    const TolvaTokens& t = activeTheme().tokens;
    // The casts here and below rely on the types the constructor gave these two widgets.
    static_cast<GlyphButton*>(m_glyphWidget)->setHabit(m_model.habit);
    m_name->set(m_model.habit.name, body(t.ink, 20, 600));
    static_cast<ShortText*>(m_subtitle)->set(m_model.subtitle, body(t.inkMuted, 12));
}

// Lists the cards for the current model and tab, from top to bottom. Each entry has a key, a
// function that makes the widget, one that fills it from the model, and, for all but the first,
// the space given with it. The filling functions hold references into m_model, so they must not
// run on data that a later refresh() has replaced.
void HabitDetailPanel::updateBody() {
    const HabitDetailModel& m = m_model;
    AppController* c = m_controller;
    QList<KeyedColumn::Entry> entries;
    entries.append({u"habit-metricas"_s, [] { return new DetailMetricsCard; },
                    [&m](QWidget* w) { static_cast<DetailMetricsCard*>(w)->set(m.metrics); }});
    // A habit with a hero card gets neither the period card nor the steps card.
    if (m.hero) {
        // Keyed by habit: the live clean time belongs to one habit.
        entries.append({keys::habitDetailHero() + u"-"_s + m.habit.id,
                        [c, h = m.habit] { return new DetailHeroCard(c->clock(), h); },
                        [&m, day = m_day](QWidget* w) { static_cast<DetailHeroCard*>(w)->set(m, day); }, 12});
    } else {
        entries.append({keys::habitDetailPeriod(), [] { return new DetailPeriodCard; },
                        [&m, day = m_day](QWidget* w) { static_cast<DetailPeriodCard*>(w)->set(m, day); }, 12});
        if (!m.steps.isEmpty())
            entries.append({keys::habitDetailSteps(), [] { return new DetailStepsCard; },
                            [&m](QWidget* w) { static_cast<DetailStepsCard*>(w)->set(m); }, 12});
    }
    // The month card's callback checks this pointer, so a call after the panel is gone does
    // nothing.
    QPointer<HabitDetailPanel> self(this);
    entries.append({keys::habitDetailMonth(),
                    [self] {
                        return new DetailMonthCard([self](const QDate& first) {
                            if (self) self->showMonth(first);
                        });
                    },
                    [&m](QWidget* w) { static_cast<DetailMonthCard*>(w)->set(m.habit, m.month); }, 12});
    // A choice goes to setTab(), which stores it and refreshes; the update then hands m_tab back
    // to the switch. setTab() ignores the current value, so this cannot go round in circles.
    entries.append({keys::habitTabs(),
                    [this] {
                        const QList<DioramaItem> items{{std::nullopt, keys::habitTab(u"notes"), u"Notas"_s, u"notes"_s},
                                                       {std::nullopt, keys::habitTab(u"history"), u"Historial"_s, u"history"_s},
                                                       {std::nullopt, keys::habitTab(u"about"), u"Acerca de"_s, u"about"_s}};
                        return new DioramaSwitch(items, m_tab, [this](const QVariant& v) { setTab(v.toString()); }, true);
                    },
                    [this](QWidget* w) { static_cast<DioramaSwitch*>(w)->setValue(m_tab); }, 16});

    const TolvaTokens& t = activeTheme().tokens;
    auto faintText = [&t](const QString& key, const QString& text, int spacing) {
        return KeyedColumn::Entry{key, [text, &t] { return plainLabel(text, body(t.inkFaint, 12)); }, {}, spacing};
    };
    if (m_tab == u"notes"_s) {
        // The field is made together with its card, and later updates change only the period
        // label. Its text is the business of _syncFields().
        entries.append({u"habit-nota-tarjeta"_s, [this] { return new DetailNoteCard(makeNoteField()); },
                        [&m](QWidget* w) { static_cast<DetailNoteCard*>(w)->set(m.periodLabel); }, 12});
        for (const HabitDetailNote& note : m.otherNotes)
            entries.append({keys::habitOtherNote(note.periodKey), [] { return new DetailNoteRow; },
                            [&note](QWidget* w) { static_cast<DetailNoteRow*>(w)->set(note); }, 12});
        if (m.otherNotes.isEmpty())
            entries.append(faintText(keys::habitNotesEmpty(), u"Las notas de otros días aparecerán aquí."_s, 12));
    } else if (m_tab == u"history"_s) {
        if (m.history.isEmpty())
            entries.append(faintText(keys::habitHistoryEmpty(), u"Aún no hay nada apuntado."_s, 12));
        else
            entries.append({u"habit-historial"_s, [] { return new DetailHistoryCard; },
                            [&m](QWidget* w) { static_cast<DetailHistoryCard*>(w)->set(m.history); }, 12});
    } else {
        // Reached for "about" and for any other value that is not one of the two above.
        entries.append({u"habit-acerca"_s, [this] { return new DetailAboutCard(makeDescriptionField()); },
                        [this, &m](QWidget* w) {
                            static_cast<DetailAboutCard*>(w)->set(m.about);
                            if (m_description) m_description->setPlaceholderText(m.descriptionHint);
                        },
                        12});
    }
    m_column->setEntries(entries);
}

QPlainTextEdit* HabitDetailPanel::makeNoteField() {
    auto* field = new DetailTextField(2, 4);
    field->setObjectName(keys::habitDayNote());
    field->setPlaceholderText(u"Añade una nota de este día…"_s);
    // The text is set before the signal is connected, so filling the field does not write the note
    // back to the store.
    field->setPlainText(m_noteText);
    field->fit();
    connect(field, &QPlainTextEdit::textChanged, this, [this, field] { onNoteEdited(field->toPlainText()); });
    m_note = field;
    return field;
}

QPlainTextEdit* HabitDetailPanel::makeDescriptionField() {
    auto* field = new DetailTextField(1, 4);
    field->setObjectName(keys::habitAboutDescription());
    field->setPlaceholderText(m_model.descriptionHint);
    field->setPlainText(m_descriptionText);
    field->fit();
    connect(field, &QPlainTextEdit::textChanged, this, [this, field] { onDescriptionEdited(field->toPlainText()); });
    QPointer<HabitDetailPanel> self(this);
    // These are plain functions rather than connections, so nothing detaches them when the panel
    // is destroyed; the guarded pointer does that job.
    field->onSubmit = [self] {
        if (self) self->submitDescription(true);
    };
    field->onFocusLost = [self] {
        if (self) self->submitDescription(false);
    };
    m_description = field;
    return field;
}

// Saves the note on each change of the text, under the period of the current model. The refresh
// that follows finds the same note key and leaves the field alone. m_noteText is kept up to date
// so that a field built again after a tab change starts with the latest text.
void HabitDetailPanel::onNoteEdited(const QString& text) {
    m_noteText = text;
    AppController* c = m_controller;
    if (!c || !m_model.found) return;
    AppController::HabitLogChange change;
    change.note = text;
    c->setHabitLog(m_model.habit, m_model.periodKey, change);
}

// Typing only updates the local text; submitDescription() saves it on Enter or when the focus
// leaves.
void HabitDetailPanel::onDescriptionEdited(const QString& text) { m_descriptionText = text; }

// Enter passes true and saves even an unchanged text; losing the focus passes false and saves only
// a difference. Outer spaces are dropped first, so " Leer " against a stored "Leer" is no
// difference.
void HabitDetailPanel::submitDescription(bool always) {
    AppController* c = m_controller;
    if (!c || !m_model.found) return;
    const QString text = m_descriptionText.trimmed();
    if (!always && text == m_model.habit.description) return;
    c->updateHabit(m_model.habit.id, QJsonObject{{u"description"_s, text}});
}

void HabitDetailPanel::setTab(const QString& tab) {
    if (tab == m_tab) return;
    m_tab = tab;
    refresh();
}

void HabitDetailPanel::showMonth(const QDate& firstOfMonth) {
    // Any day of the month is accepted and moved to the first.
    m_shownMonth = QDate(firstOfMonth.year(), firstOfMonth.month(), 1);
    refresh();
}

void HabitDetailPanel::pickIcon() {
    if (!m_model.found) return;
    const Habit& h = m_model.habit;
    QPointer<HabitDetailPanel> self(this);
    // An icon that is not an emoji is passed as no current choice.
    const std::optional<QString> current = isHabitEmoji(h.icon) ? std::optional<QString>(h.icon) : std::nullopt;
    pickEmoji(
        this, current,
        [self, id = h.id](std::optional<QString> emoji) {
            // A choice that arrives after the panel went is dropped.
            if (!self || !emoji) return;
            if (AppController* c = self->m_controller) c->updateHabit(id, QJsonObject{{u"icon"_s, *emoji}});
        },
        habitDetailEmojiSuggestions());
}

void HabitDetailPanel::openMenu() {
    if (!m_model.found) return;
    const TolvaTokens& t = activeTheme().tokens;
    QWidget* anchor = findChild<QWidget*>(keys::habitDetailMenu());
    // The menu opens at the lower left corner of its button; if the button is not found, it opens
    // at half the panel's width, 48 below the top.
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : mapToGlobal(QPoint(width() / 2, 48));
    QPointer<HabitDetailPanel> self(this);
    QMenu* menu = showMenuAt(this, at,
                             {menuItem(u"archive"_s, kArchiveIcon, m_model.archiveLabel), menuDivider(),
                              menuItem(u"delete"_s, kTrashIcon, u"Eliminar"_s, t.danger)},
                             [self](const QString& value) {
                                 // The model is read when the option is chosen, not when the menu
                                 // opens, so it has to be checked again.
                                 if (!self || !self->m_model.found) return;
                                 if (value == u"archive"_s) {
                                     // A copy, because the change to the store can bring a refresh
                                     // that replaces m_model while the habit is still in use.
                                     const Habit h = self->m_model.habit;
                                     if (AppController* c = self->m_controller) c->archiveHabit(h.id, !h.isArchived());
                                     self->close_();
                                 } else if (value == u"delete"_s) {
                                     self->confirmDelete();
                                 }
                             });
    // Gives each option a name built from its value, so that it can be found by key; separators
    // are skipped.
    if (menu)
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) a->setObjectName(keys::habitDetailMenuOption(a->data().toString()));
}

void HabitDetailPanel::confirmDelete() {
    if (!m_model.found) return;
    const Habit h = m_model.habit;
    // The answer deletes and closes whatever happened to the panel meanwhile; `onClose` guards
    // its own owner.
    confirm(
        this, u"Eliminar"_s, u"¿Eliminar «"_s + h.name + u"»?"_s,
        [controller = m_controller, id = h.id, onClose = m_onClose](bool yes) {
            if (!yes) return;
            if (controller) controller->deleteHabit(id);
            if (onClose) onClose();
        },
        ConfirmOptions{u"Se borrará el hábito y todo su registro."_s, true});
}

// Leaves the closing to the owner: the panel neither hides nor deletes itself, and without a
// callback nothing happens.
void HabitDetailPanel::close_() {
    if (m_onClose) m_onClose();
}

// Enters this panel into the page's table of functions. Slots that are already filled are kept, so
// a function set earlier wins and a second call changes nothing.
void fillHabitDetailSlots(HabitsPageSlots& table) {
    if (!table.habitDetailPanel)
        table.habitDetailPanel = [](const QString& habitId, const QDate& day, std::function<void()> onClose,
                                    QWidget* parent) -> QWidget* {
            return new HabitDetailPanel(habitId, day, std::move(onClose), parent);
        };
    if (!table.retargetHabitDetailPanel)
        table.retargetHabitDetailPanel = [](QWidget* panel, const QString& habitId, const QDate& day) {
            // A null pointer or a widget of another type fails the cast and is ignored.
            if (auto* p = qobject_cast<HabitDetailPanel*>(panel)) p->setTarget(habitId, day);
        };
}

}  // namespace verdanel
