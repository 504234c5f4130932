// The Gantt view's toolbar, add row, undated tray and bar sheet.
#include "ui/views/gantt_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "records/view_ref.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/shadows.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/task_menu.h"
#include "ui/views/gantt_view.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kPlus{0xE3D5};
constexpr IconGlyph kMinus{0xE32B};
constexpr IconGlyph kCheck{0xE183};
constexpr IconGlyph kColumns{0xE547};
constexpr IconGlyph kSidebar{0xEAB7};
constexpr IconGlyph kHandle{0xEAE3};
constexpr IconGlyph kCircle{0xE18B};
constexpr IconGlyph kOpen{0xE5DF};

// Scales the alpha the colour already has instead of replacing it, so a half-transparent colour
// (0.5) faded by 0.5 ends at 0.25, and a factor of 0 makes it invisible.
QColor faded(QColor c, double a) {
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

// One segment of the scale selector: raised while its scale is in force.
class ScaleSegment : public QAbstractButton {
public:
    ScaleSegment(GanttScale scale, QWidget* parent) : QAbstractButton(parent), m_scale(scale) {
        // The key comes from the language-neutral name ("week"), while the tooltip and accessible
        // name come from the Spanish texts, so rewording a label leaves the key alone.
        setObjectName(keys::ganttScale(ganttScaleName(scale)));
        setToolTip(plainToolTip(ganttScaleTooltip(scale)));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(ganttScaleLabel(scale));
    }
    GanttScale scale() const { return m_scale; }
    // Emits no signal, so the toolbar can call it on every refresh without triggering another
    // setScale on the view.
    void setCurrent(bool current) {
        m_current = current;
        update();
    }
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override {
        // Measured with the size and weight paintEvent uses (13, 600); the colour has no effect on
        // the width, hence plain black. The 20 extra pixels leave 10 on each side of the label.
        return {int(measureText(ganttScaleLabel(m_scale), ganttText(Qt::black, 13, 600)).width()) + 20, 30};
    }
    // A segment may be squeezed to 60 % of its natural width when the toolbar is short of room:
    // one that asks for 80 can go down to 48.
    QSize minimumSizeHint() const override { return {int(sizeHint().width() * 0.6), 30}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        if (m_current) paintOutlinedBox(p, QRectF(rect()), 8, t.card, t.border);
        drawGanttLine(p, QRectF(rect()).adjusted(4, 0, -4, 0), ganttScaleLabel(m_scale),
                 ganttText(m_current ? t.accent : t.inkMuted, 13, 600), Qt::AlignCenter);
    }

private:
    GanttScale m_scale;
    bool m_current = false;
};

// Holds no scale of its own. A click goes to the view, and the raised segment changes when the
// toolbar's refresh calls setCurrent with the scale then in force.
class ScaleSelector : public QWidget {
public:
    ScaleSelector(GanttView* view, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(3, 3, 3, 3);
        row->setSpacing(2);
        for (GanttScale s : kGanttScales) {
            auto* seg = new ScaleSegment(s, this);
            row->addWidget(seg);
            m_segments.append(seg);
            // The guard turns null if the view is destroyed first. The raw `seg` needs no guard,
            // since the slot runs on that segment's own signal.
            const QPointer<GanttView> guard(view);
            connect(seg, &QAbstractButton::clicked, this, [guard, seg] {
                // The segment in force does nothing.
                if (guard && !seg->isCurrent()) guard->setScale(seg->scale());
            });
        }
    }
    // The scales in kGanttScales are all different, so this raises one segment and lowers the
    // other three in the same pass.
    void setCurrent(GanttScale s) {
        for (ScaleSegment* seg : m_segments) seg->setCurrent(seg->scale() == s);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The panel shows as a rim around the segments because the layout keeps a 3 px margin.
        p.setBrush(TolvaTokens::of(this).panel);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QList<ScaleSegment*> m_segments;
};

// A toggle pill: icon and label, `accentSoft` when on, transparent when off.
class TogglePill : public QAbstractButton {
public:
    // The pill is not checkable: a click leaves its state as it was. The toolbar asks the view for
    // the opposite state, and the pill follows once refresh calls set.
    TogglePill(const QString& key, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        m_level.setCurve(QEasingCurve::Linear);
    }
    // Icon and label change at once and may alter the width ("Hechas" to "Hechas (3)"), hence
    // updateGeometry. Only a flip of `on` starts a fade; a refresh with the same state does not
    // restart one that is under way.
    void set(bool on, const IconGlyph& icon, const QString& label) {
        const bool changed = on != m_on;
        m_on = on;
        m_icon = icon;
        m_label = label;
        setAccessibleName(label);
        updateGeometry();
        if (changed) {
            m_level.animateTo(on ? 1.0 : 0.0, 120);
        }
        update();
    }
    // Reports the state set last, not the progress of the fade, so a click halfway through the
    // animation still asks for the right opposite.
    bool isOn() const { return m_on; }
    QString label() const { return m_label; }
    QSize sizeHint() const override {
        // Must agree with paintEvent, which starts the text at 33 and leaves 11 at the right. A
        // label 60.4 wide gives 60 + 46 = 106, and 106 - 44 = 62 pixels to draw in, enough not to
        // be cut.
        return {int(measureText(m_label, ganttText(Qt::black, 13, 600)).width()) + 16 + 8 + 22, 32};
    }
    // The pill refuses to shrink below its full label; in a tight toolbar it is the summary line
    // that gives way.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        p.setPen(Qt::NoPen);
        p.setBrush(faded(t.accentSoft, m_level.value()));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The text and icon colour follows the state directly, while the background fades in or
        // out through m_level.
        const QColor c = m_on ? t.accent : t.inkMuted;
        TolvaIcons::paint(p, QRectF(11, (height() - 16) / 2.0, 16, 16), m_icon, 16, c);
        drawGanttLine(p, QRectF(33, 0, width() - 44, height()), m_label, ganttText(c, 13, 600));
    }

private:
    bool m_on = false;
    Transition<double> m_level{0.0, [this] { update(); }};
    IconGlyph m_icon;
    QString m_label;
};

// The narrow window's button that shows and hides the label column.
class LabelsButton : public QAbstractButton {
public:
    explicit LabelsButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(keys::ganttLabelsButton());
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 32);
    }
    void setSelected(bool on) {
        m_on = on;
        // The tooltip names what the next click will do, not the present state, and the accessible
        // name repeats it.
        setToolTip(on ? u"Ocultar la columna de tareas"_s : u"Ver la columna de tareas"_s);
        setAccessibleName(toolTip());
        update();
    }
    bool isSelected() const { return m_on; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        if (m_on) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.accentSoft);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        TolvaIcons::paint(p, QRectF(rect()), kSidebar, 18, m_on ? t.accent : t.inkMuted);
    }

private:
    bool m_on = false;
};

// One line of faint text cut with an ellipsis; its text is also its accessible name.
class SummaryLine : public QWidget {
public:
    explicit SummaryLine(QWidget* parent) : QWidget(parent) {
        setObjectName(keys::ganttSummary());
        // Together with the expanding policy this makes the summary take the leftover width of its
        // line and give it back first, down to 40 px.
        setMinimumWidth(40);
        setFixedHeight(32);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setText(const QString& text) {
        // The accessible name is also where the text is stored, and paintEvent reads it from
        // there. An unchanged text returns early and costs no repaint.
        if (text == accessibleName()) return;
        setAccessibleName(text);
        setToolTip(plainToolTip(text));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawGanttLine(p, QRectF(rect()), accessibleName(), ganttText(TolvaTokens::of(this).inkFaint, 13, 500));
    }
};

// A chip of the tray: one undated task.
class UndatedChip : public QWidget {
public:
    UndatedChip(GanttView* view, QWidget* parent) : QWidget(parent), m_view(view) {
        setFixedHeight(30);
        // Runs when a drag is about to begin. Returning nullopt refuses it, which is how the chip
        // of a task that cannot be edited stays in place while still answering taps.
        DragController::makeDraggable(this, [this]() -> std::optional<DragStart> {
            if (!m_editable) return std::nullopt;
            DragStart s;
            s.payload = QVariant::fromValue(m_task);
            // The copy is a separate widget without a parent, built by the second constructor,
            // which does not make it draggable in turn.
            s.feedback = new UndatedChip(m_view, m_task, true);
            m_dragging = true;
            // Clearing the press keeps the release that ends the drag from also counting as a tap.
            m_pressed = false;
            update();
            return s;
        });
        // The drag controller is shared, so every chip built by this constructor hears the end of
        // any drag; m_dragging picks out the one that started it and must return to full opacity.
        connect(&DragController::instance(), &DragController::finished, this, [this] {
            if (!m_dragging) return;
            m_dragging = false;
            update();
        });
    }
    // The copy that follows the pointer: an `accent` outline, at 90 % opacity.
    UndatedChip(GanttView* view, const Task& task, bool feedback) : QWidget(nullptr), m_view(view) {
        m_feedback = feedback;
        // Without this the copy under the pointer would receive the mouse events meant for the
        // widgets below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        set(task, true);
        // No layout manages the copy, so it has to take its size from the hint itself.
        resize(sizeHint());
    }
    // Called again on each refresh for a chip that is being reused. It leaves m_dragging alone, so
    // a refresh during a drag keeps the chip dimmed, and it need not clear the cached hint because
    // sizeHint compares the title itself.
    void set(const Task& task, bool editable) {
        m_task = task;
        m_editable = editable;
        setObjectName(keys::ganttChip(task.id));
        setAccessibleName(task.title);
        setCursor(editable ? Qt::OpenHandCursor : Qt::PointingHandCursor);
        setToolTip(plainToolTip(editable ? u"Toca para empezar hoy, o arrástrala a un día"_s : task.title));
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        // The tray's flow asks every chip several times per layout: the title is measured once
        // for each title and font.
        const TextStyle style = ganttText(Qt::black, 13, 500);
        // The cache holds while both title and font match. The text part is capped at 220, so a
        // title 300 wide gives a chip of 220 + 44 = 264 and is cut when painted, while one 100
        // wide gives 102 + 44 = 146.
        if (!m_hint || m_hintTitle != m_task.title || m_hintFont != style.font) {
            const double w = std::min(measureText(m_task.title, style).width() + 2, 220.0);
            m_hint = QSize(int(w) + 10 + 16 + 6 + 12, 30);
            m_hintTitle = m_task.title;
            m_hintFont = style.font;
        }
        return *m_hint;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        // The copy is drawn at 0.9 and the chip left behind in the tray at 0.35, which shows where
        // the dragged task came from.
        if (m_feedback) p.setOpacity(0.9);
        else if (m_dragging) p.setOpacity(0.35);
        paintOutlinedBox(p, QRectF(rect()), 8, t.panel, m_feedback ? t.accent : t.border);
        TolvaIcons::paint(p, QRectF(8, 7, 16, 16), m_editable ? kHandle : kCircle, 14, t.inkFaint);
        drawGanttLine(p, QRectF(30, 0, width() - 40, height()), m_task.title, ganttText(t.ink, 13, 500));
    }
    // Pressing another button resets the flag, so it also cancels a left press still being held.
    void mousePressEvent(QMouseEvent* e) override { m_pressed = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A tap needs a left press that did not become a drag and a left release inside the chip;
        // sliding off before letting go cancels it.
        if (!m_pressed || e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        m_pressed = false;
        // Kept as the last step and after the flag is reset, because the view may react with a
        // refresh that retires this chip. Chips that cannot be edited come here too: the decision
        // is left to tapUndated.
        if (m_view) m_view->tapUndated(m_task);
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        // The callback holds the guard and a copy of the id rather than `this`, so it does not
        // depend on the chip still existing when the menu calls it.
        const QPointer<GanttView> view(m_view);
        showTaskContextMenu(this, m_task, e->globalPos(), [view, id = m_task.id] {
            if (view) view->openTask(id);
        });
    }

private:
    QPointer<GanttView> m_view;
    // Mutable because sizeHint is const and fills these three on demand; they are replaced
    // together.
    mutable std::optional<QSize> m_hint;
    mutable QString m_hintTitle;
    mutable QFont m_hintFont;
    Task m_task;
    bool m_editable = false;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_feedback = false;
};

// The collapsed add row: a plus and "Añadir al cronograma".
class AddButton : public QAbstractButton {
public:
    explicit AddButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(keys::ganttAdd());
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(u"Añadir al cronograma"_s);
    }
    QSize sizeHint() const override { return {200, 40}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        TolvaIcons::paint(p, QRectF(12, 12, 16, 16), kPlus, 16, t.accent);
        drawGanttLine(p, QRectF(36, 0, width() - 44, height()), accessibleName(), ganttText(t.accent, 13, 600));
    }
};

}  // namespace

// ---- toolbar ----

GanttToolbar::GanttToolbar(GanttView* view) : QWidget(view), m_view(view) {
    // The controls are created once and stay children of the toolbar for its whole life. None is
    // placed in a layout here; the first refresh does that through arrange.
    m_scale = new ScaleSelector(view, this);
    m_today = new KitButton(ButtonVariant::outlined, u"Hoy"_s, this);
    m_today->setObjectName(keys::ganttToday());
    m_labelsButton = new LabelsButton(this);
    m_summary = new SummaryLine(this);
    m_phase = new TogglePill(keys::ganttByPhase(), this);
    m_done = new TogglePill(keys::ganttCompleted(), this);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    const QPointer<GanttView> guard(view);
    connect(m_today, &QAbstractButton::clicked, this, [guard] {
        // The day is read from the model at the moment of the click, so the button follows the
        // model after a change of date.
        if (guard) guard->scrollToDay(guard->model().today);
    });
    connect(m_labelsButton, &QAbstractButton::clicked, this, [guard, this] {
        // This button and both pills work alike: they ask the view for the opposite of what is
        // shown and do not change themselves. The new state comes back through refresh.
        if (guard) guard->setLabelsOpen(!static_cast<LabelsButton*>(m_labelsButton)->isSelected());
    });
    connect(m_phase, &QAbstractButton::clicked, this, [guard, this] {
        if (guard) guard->setByPhase(!static_cast<TogglePill*>(m_phase)->isOn());
    });
    connect(m_done, &QAbstractButton::clicked, this, [guard, this] {
        if (guard) guard->setShowCompleted(!static_cast<TogglePill*>(m_done)->isOn());
    });
}

// Puts the same controls on one line or two. refresh passes (true, false) for a wide roomy view,
// (false, false) for a wide but cramped one and (false, true) for a narrow window. isVisibleTo
// tells whether the button was hidden explicitly, which isVisible could not do while the toolbar
// itself is hidden.
void GanttToolbar::arrange(bool wide, bool labelsButton) {
    if (m_arrangedWide == wide && m_labelsButton->isVisibleTo(this) == labelsButton) return;
    m_arrangedWide = wide;
    // Takes the old lines apart. Deleting layout items does not delete the widgets they refer to,
    // so the controls survive and are added again below.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) delete inner;
        }
        delete item;
    }
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    m_rows->addLayout(first);
    if (wide) {
        m_labelsButton->hide();
        first->addWidget(m_scale);
        first->addWidget(m_today);
        // The stretch of 1 gives the summary all the spare width and thereby pushes the two pills
        // to the right edge.
        first->addWidget(m_summary, 1);
        first->addWidget(m_phase);
        first->addWidget(m_done);
        return;
    }
    m_labelsButton->setVisible(labelsButton);
    first->addWidget(m_scale, 0, Qt::AlignLeft);
    // The summary is on the second line here, so an empty stretch does the job of keeping the
    // remaining buttons at the right.
    first->addStretch(1);
    if (labelsButton) first->addWidget(m_labelsButton);
    first->addWidget(m_today);
    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    m_rows->addLayout(second);
    second->addWidget(m_summary, 1);
    second->addWidget(m_phase);
    second->addWidget(m_done);
}

void GanttToolbar::refresh(const GanttModel& m, bool labelsOpen) {
    // A wide window always shows the label column: no button for it, even on two lines.
    arrange(m.wide && !m.cramped, !m.wide);
    // The scale is read from the view's static value, not from the model. The casts here rely on
    // the exact types made in the constructor; replacing a control there means changing its cast
    // as well.
    static_cast<ScaleSelector*>(m_scale)->setCurrent(GanttView::scale());
    static_cast<LabelsButton*>(m_labelsButton)->setSelected(labelsOpen);
    static_cast<SummaryLine*>(m_summary)->setText(m.summary);
    static_cast<TogglePill*>(m_phase)->set(m.byPhase, kColumns, u"Por fase"_s);
    // The pill is hidden when grouping is not on offer, yet its state is set first, so it is
    // already right when it reappears.
    m_phase->setVisible(m.phaseToggle);
    static_cast<TogglePill*>(m_done)->set(m.showCompleted, m.showCompleted ? kCheck : kPlus, m.completedLabel);
}

// ---- add row ----

GanttAddRow::GanttAddRow(GanttView* view) : QWidget(view), m_view(view) {
    // Button and field share one layout and one of them is hidden at a time, so the row swaps
    // between them in place.
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_button = new AddButton(this);
    stack->addWidget(m_button);
    m_fieldRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_fieldRow);
    row->setContentsMargins(12, 4, 8, 4);
    row->setSpacing(8);
    auto* icon = new TolvaIcon(kPlus, 16, std::nullopt, {}, m_fieldRow);
    row->addWidget(icon);
    m_field = new QLineEdit(m_fieldRow);
    m_field->setObjectName(keys::ganttAddField());
    m_field->setPlaceholderText(u"Empieza hoy · Intro añade otra"_s);
    m_field->setFrame(false);
    // The filter catches what QLineEdit does not signal in the needed form: Escape, and losing
    // focus while empty.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    stack->addWidget(m_fieldRow);
    m_fieldRow->hide();
    connect(m_button, &QAbstractButton::clicked, this, [this] { open(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
}

void GanttAddRow::open() {
    m_adding = true;
    m_button->hide();
    // The field's row has to be shown before the focus is requested, as a hidden widget cannot
    // take it.
    m_fieldRow->show();
    m_field->setFocus(Qt::OtherFocusReason);
}

void GanttAddRow::close() {
    // Must come before hide: hiding the focused field sends it a FocusOut, and with m_adding still
    // set the event filter would call close a second time.
    m_adding = false;
    m_field->clear();
    m_fieldRow->hide();
    m_button->show();
}

void GanttAddRow::submit() {
    const QString title = m_field->text().trimmed();
    // Enter on a blank or spaces-only field ends the adding instead of creating an untitled task.
    if (title.isEmpty()) {
        close();
        return;
    }
    AppController* c = m_view->controller();
    const std::optional<TaskList>& list = m_view->model().list;
    if (c && list) {
        // Copied before addTask, so both dates rest on the same day even if adding leads to a new
        // model. `list` refers into that model, so it should not be read after the call either.
        const QDate today = m_view->model().today;
        // Dates are written only if addTask returned an id. The later date goes first: with today
        // at 3 May the task runs from 3 to 5 May, three days counting both ends.
        if (const std::optional<QString> id = c->addTask(ListViewRef{list->id}, title))
            c->setTaskDates(*id, today.addDays(2), today);
    }
    // Emptied either way, ready for the next title.
    m_field->clear();
    m_field->setFocus(Qt::OtherFocusReason);
}

bool GanttAddRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        // Escape drops the typed text and is consumed, so it does not travel on to close something
        // further out.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // A field with text stays open when it loses focus, so nothing typed is lost. The event is
        // passed on afterwards, since QLineEdit needs it as well. While m_moving is set, losing
        // focus closes nothing.
        if (event->type() == QEvent::FocusOut && m_adding && !m_moving && m_field->text().trimmed().isEmpty())
            close();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- tray ----

GanttTray::GanttTray(GanttView* view) : QWidget(view), m_view(view) {
    setObjectName(keys::ganttTray());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(8);
    // An empty widget that reserves 20 px and carries the count and hint as properties; the tray's
    // paintEvent draws the words at its position.
    m_title = new QWidget(this);
    m_title->setFixedHeight(20);
    column->addWidget(m_title);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The chips' host takes the viewport's width, so the flow wraps to it and there is nothing to
    // scroll sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMaximumHeight(76);
    m_chipsHost = new QWidget;
    m_flow = new FlowLayout(m_chipsHost, 8, 8);
    m_flow->setContentsMargins(0, 0, 0, 0);
    setSeeThroughWidget(m_scroll, m_chipsHost);  // the chips sit on the tray's own card
    m_scroll->setAutoFillBackground(false);
    column->addWidget(m_scroll);
}

// Chips are matched to tasks by id and reused, so a chip that is being dragged survives a refresh.
// Each match is taken out of m_chips, which leaves there just the chips whose task has gained a
// date or gone.
void GanttTray::refresh(const GanttModel& m) {
    setVisible(!m.unscheduled.isEmpty());
    // Emptying the flow removes its items but keeps the chips; adding them again one by one gives
    // the model's current order.
    QHash<QString, QWidget*> kept;
    while (m_flow->count() > 0) delete m_flow->takeAt(0);
    for (const Task& t : m.unscheduled) {
        auto* chip = static_cast<UndatedChip*>(m_chips.take(t.id));
        if (!chip) chip = new UndatedChip(m_view, m_chipsHost);
        chip->set(t, m.canEditTask(t));
        m_flow->addWidget(chip);
        // Needed for new chips: a child added to a parent that is already visible starts out
        // hidden.
        chip->show();
        kept.insert(t.id, chip);
    }
    for (QWidget* gone : std::as_const(m_chips)) {
        gone->hide();
        // Deletion waits for the event loop because this refresh may have been set off by the
        // chip's own mouse handler, which still has to return.
        gone->deleteLater();
    }
    m_chips = kept;
    const QString hint = m.trayHint;
    const int count = int(m.unscheduled.size());
    m_title->setProperty("hint", hint);
    m_title->setProperty("count", count);
    // The title widget draws nothing itself, but it is not opaque, so updating it makes the tray
    // repaint that strip.
    m_title->update();
    // The scroll is as tall as the chips, up to 76.
    const int needed = m_flow->heightForWidth(std::max(100, m_scroll->viewport()->width()));
    // Chips are 30 high with gaps of 8: one row needs 30, two need 68 and three need 106, which is
    // held at 76 and scrolls. The floor of 100 on the width keeps a viewport not yet laid out from
    // wrapping almost every chip onto its own row.
    m_scroll->setFixedHeight(std::min(76, std::max(30, needed)));
}

void GanttTray::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    paintOutlinedBox(p, QRectF(rect()), 12, t.card, t.border);
    // The three texts are placed one after another from measured widths. With the left edge at 14,
    // a title 60 wide and a count 10 wide, the count starts at 82 and the hint at 102. If no room
    // is left for the hint, drawGanttLine skips it.
    const QRectF line = QRectF(m_title->geometry());
    const TextStyle bold = ganttText(t.ink, 13, 700);
    const double tw = measureText(u"Sin fecha"_s, bold).width() + 2;
    drawGanttLine(p, QRectF(line.left(), line.top(), tw, line.height()), u"Sin fecha"_s, bold);
    const QString count = QString::number(m_title->property("count").toInt());
    TextStyle num = TolvaType::figure(t.inkMuted, 12, true);
    // Digits of equal width keep the hint from shifting when the count goes from 11 to 18.
    num.tabularFigures = true;
    const double cw = measureText(count, num).width() + 2;
    drawGanttLine(p, QRectF(line.left() + tw + 8, line.top(), cw, line.height()), count, num);
    const double hx = line.left() + tw + 8 + cw + 10;
    drawGanttLine(p, QRectF(hx, line.top(), line.right() - hx, line.height()), m_title->property("hint").toString(),
             ganttText(t.inkFaint, 12, 500));
}

// ---- bar sheet ----

GanttSheet::GanttSheet(QPointer<GanttView> view, const Task& task, std::optional<QList<Task>> subtasks, bool canEdit,
                       QWidget* parent)
    : QWidget(parent), m_view(std::move(view)), m_task(task), m_subtasks(std::move(subtasks)), m_canEdit(canEdit) {
    setObjectName(keys::ganttSheet());
    // Uses the member because the `view` parameter has already been moved from. These colours are
    // read once; rebuild changes texts and visibility, not styles.
    const TolvaTokens t = TolvaTokens::of(m_view);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(10);
    // The labels whose text depends on the task start empty and are filled by rebuild at the end
    // of the constructor.
    m_title = plainLabel(QString(), TolvaType::titleStyle(t.ink, 20));
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_dates = plainLabel(QString(), ganttText(t.inkMuted, 14, 500));
    column->addWidget(m_dates);
    m_note = plainLabel(u"Abarca sus subtareas: se mueve moviendo ellas."_s, ganttText(t.inkFaint, 13, 500));
    column->addWidget(m_note);

    m_steppers = new QWidget(this);
    auto* steps = new QVBoxLayout(m_steppers);
    steps->setContentsMargins(0, 4, 0, 0);
    steps->setSpacing(8);
    // Builds one line with a caption, a value and two buttons. The value label is handed back
    // through `value`; `minus` may be null when the caller has no need to disable that button
    // later. Both button keys derive from the line's key.
    auto stepper = [&](const QString& label, const QString& key, QLabel** value, KitButton** minus,
                       std::function<void()> onMinus, std::function<void()> onPlus) {
        auto* line = new QWidget(m_steppers);
        line->setObjectName(key);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QLabel* caption = plainLabel(label, ganttText(t.inkFaint, 13, 500));
        caption->setFixedWidth(80);
        row->addWidget(caption);
        *value = plainLabel(QString(), ganttText(t.ink, 14, 600));
        (*value)->setWordWrap(false);
        row->addWidget(*value, 1);
        auto* less = new KitButton(ButtonVariant::outlined, QString(), line);
        less->setGlyph(kMinus);
        less->setObjectName(key + u"-menos"_s);
        less->setAccessibleName(u"Menos"_s);
        auto* more = new KitButton(ButtonVariant::outlined, QString(), line);
        more->setGlyph(kPlus);
        more->setObjectName(key + u"-mas"_s);
        more->setAccessibleName(u"Más"_s);
        row->addWidget(less);
        row->addWidget(more);
        connect(less, &QAbstractButton::clicked, this, onMinus);
        connect(more, &QAbstractButton::clicked, this, onPlus);
        if (minus) *minus = less;
        steps->addWidget(line);
    };
    // A local is enough, as this text is fixed just below. The duration's label and its minus
    // button are members because rebuild updates them.
    QLabel* moveValue = nullptr;
    stepper(u"Mover"_s, keys::ganttSheetMove(), &moveValue, nullptr, [this] { step(false, -1); },
            [this] { step(false, 1); });
    moveValue->setText(u"Un día antes o después"_s);
    stepper(u"Duración"_s, keys::ganttSheetDuration(), &m_durationValue, &m_shorter, [this] { step(true, -1); },
            [this] { step(true, 1); });
    steps->addWidget(plainLabel(u"También puedes mantener pulsada la barra y llevarla a otro día."_s,
                                ganttText(t.inkFaint, 13, 500)));
    column->addWidget(m_steppers);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_done = new KitButton(ButtonVariant::outlined, QString(), this);
    m_done->setObjectName(keys::ganttSheetDone());
    m_done->setGlyph(kCheck);
    auto* open = new KitButton(ButtonVariant::filled, u"Abrir"_s, this);
    open->setObjectName(keys::ganttSheetOpen());
    open->setGlyph(kOpen);
    for (KitButton* b : {m_done, open}) b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without edit rights the button is hidden but still created, so rebuild can set its text
    // without checking.
    if (m_canEdit) buttons->addWidget(m_done, 1);
    else m_done->hide();
    buttons->addWidget(open, 1);
    column->addSpacing(4);
    column->addLayout(buttons);

    connect(m_done, &QAbstractButton::clicked, this, [this] {
        // Re-read: a task deleted or made read-only meanwhile is left alone.
        if (m_view)
            if (const std::optional<Task> now = m_view->editableNow(m_task.id))
                if (AppController* c = m_view->controller()) c->setCompleted(*now, !now->isCompleted());
        // The sheet closes whether or not the completion was written.
        closeRoute(this);
    });
    connect(open, &QAbstractButton::clicked, this, [this] {
        // Both are copied before closeRoute because closing may end the life of this sheet; after
        // it, no member should be touched.
        const QPointer<GanttView> view = m_view;
        const QString id = m_task.id;
        closeRoute(this);
        if (view) view->openTask(id);
    });
    // rebuild is handed over as a callback as well as called directly, so it has to stay
    // repeatable: it updates existing widgets and creates none.
    AppScope::of(this, [this] { rebuild(); });
    rebuild();
}

// Serves for display and makes no check of edit rights; the writes go through editableNow instead.
Task GanttSheet::current() const {
    if (m_view)
        if (AppController* c = m_view->controller())
            if (std::optional<Task> t = c->task(m_task.id)) return *t;
    return m_task;  // gone from the store: the task that was tapped
}

void GanttSheet::rebuild() {
    const Task now = current();
    // The task is read afresh, but the subtasks are those given when the sheet was opened. A null
    // pointer means no list was given, which differs from an empty list.
    const GanttSheetModel m = GanttSheetModel::compute(now, m_subtasks ? &*m_subtasks : nullptr, m_canEdit);
    // The limit of 2.4 line spacings fits two lines but not three: with a spacing of 25 it is 60
    // px, between 50 and 75.
    m_title->setText(m.title);
    // At most two lines.
    m_title->setMaximumHeight(int(QFontMetricsF(m_title->font()).lineSpacing() * 2.4));
    m_dates->setText(m.dates);
    m_note->setVisible(m.subtasksNote);
    m_steppers->setVisible(m.steppers);
    m_durationValue->setText(m.duration);
    m_shorter->setEnabled(m.shorterEnabled);
    m_done->setText(m.doneLabel);
    m_done->setAccessibleName(m.doneLabel);
}

// Reads the task again on each press, so repeated presses build on the previous result. For 3 to 5
// May, moving by 1 gives 4 to 6 May, while stretching by -1 gives 3 to 4 May. A task that can no
// longer be edited is left unchanged.
void GanttSheet::step(bool stretch, int n) {
    if (!m_view) return;
    const std::optional<Task> now = m_view->editableNow(m_task.id);
    if (!now) return;
    const QList<Task>* subs = m_subtasks ? &*m_subtasks : nullptr;
    m_view->apply(stretch ? ganttSheetStretch(*now, subs, n) : ganttSheetMove(*now, subs, n));
}

// The text style shared by painting and measuring. A width is valid for painting only if size and
// weight are the same in both places; the colour may differ.
TextStyle ganttText(const QColor& color, double size, int weight) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, size, weight);
    s.color = color;
    s.lineHeight = 1.2;
    return s;
}

void drawGanttLine(QPainter& p, const QRectF& r, const QString& text, const TextStyle& style, Qt::Alignment align) {
    // Callers pass widths left over after subtracting margins and other texts, which can be zero
    // or negative, so such a box is skipped here rather than at each call.
    if (r.width() <= 1 || text.isEmpty()) return;
    TextOptions o;
    o.align = align;
    o.maxLines = 1;
    o.wrap = false;
    drawText(p, r, text, style, o);
}

}  // namespace verdanel
