/*
 * Shows the form that creates or edits a habit, as a dialog in wide windows and as a sheet in
 * narrow ones. build() makes the widgets once, and m_form holds what was entered. User edits go
 * through change(), which alters the form and calls refresh() to write the whole form back to the
 * widgets; text still being typed for a new step is stored directly. Writing back is silent, and
 * lists are rebuilt when their signature changes, so typing keeps its cursor. Pickers answer later
 * through guarded pointers. save() hands the form to the controller and closes the route with the
 * habit's id.
 */
#include "ui/habits/habit_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "core/dates.h"
#include "state/app_controller.h"
#include "ui/habits/habit_colors.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/emoji_picker.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/icon_tile_button.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/time_picker.h"
#include "ui/shell/home_slots.h"
#include "ui/spaces/area_composer.h"

namespace verdanel {

namespace {

constexpr IconGlyph kSmiley{0xE437};
constexpr IconGlyph kCross{0xE4F7};
constexpr IconGlyph kMinus{0xE32D};
constexpr IconGlyph kPlus{0xE3D7};
constexpr IconGlyph kCalendar{0xE10B};
constexpr IconGlyph kClock{0xE19B};
constexpr IconGlyph kStep{0xE45F};
constexpr IconGlyph kAdd{0xE3D5};
constexpr IconGlyph kBell{0xE0CF};
constexpr IconGlyph kList{0xEADD};
constexpr IconGlyph kArea{0xE467};
constexpr IconGlyph kReason{0xE63F};
constexpr IconGlyph kFlag{0xE244, IconFont::fill};
constexpr IconGlyph kCheck{0xE183};
// Counted in QString units, so an emoji outside the basic plane takes two of them.
constexpr int kMaxDescription = 2000;

// Indexed with the weekday less one, Monday first. X is the usual Spanish letter for miércoles,
// which keeps it apart from martes.
const char* const kDayLetters[] = {"L", "M", "X", "J", "V", "S", "D"};

// What the editor's emoji button offers first.
const QStringList& habitEmojiSuggestions() {
    // Split once, on the first call, and shared afterwards. The escapes are variation selectors
    // that ask for the coloured form of signs that also exist as plain text; each must stay
    // attached to its sign, with no space between.
    static const QStringList list = QString::fromUtf8(
                                        "💧 🧘 📚 🏃 🗓\uFE0F 💪 💊 🥗 ✍\uFE0F 🛌 🌿 🧠 🎯 ☀\uFE0F 🧹 🚶 🎸 ☕ 🍬 📱 🚬 🍺 🛡\uFE0F 🌱")
                                        .split(QLatin1Char(' '));
    return list;
}

// Clears both roles because plain widgets fill with Window while scroll viewports and text views
// use Base. Returns the same widget so that a call can be nested.
QWidget* transparent(QWidget* w) {
    w->setAutoFillBackground(false);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Base, Qt::transparent);
    w->setPalette(pal);
    return w;
}

QLabel* sectionLabel(const QString& text) {
    return plainLabel(text, TolvaType::label(activeTheme().tokens.inkFaint));
}

// The key becomes the object name, through which widgets can be found later. With an empty tip
// neither the tooltip nor the accessible name is set, so the caller has to provide a name, as
// crossButton does.
KitButton* iconButton(const IconGlyph& glyph, double size, const QString& key, const QString& tip) {
    auto* b = new KitButton(ButtonVariant::icon);
    b->setObjectName(key);
    b->setGlyph(glyph);
    b->setProperty(kIconSizeProperty, size);
    if (!tip.isEmpty()) {
        b->setToolTip(plainToolTip(tip));
        b->setAccessibleName(tip);
    }
    return b;
}

// A removal cross: small, faint, without a tooltip.
KitButton* crossButton(const QString& key, const QString& tip = {}) {
    KitButton* b = iconButton(kCross, 16, key, tip);
    QPalette pal = b->palette();
    // The colour is read from the theme once, when the button is made, unlike the painted widgets
    // below, which ask for the theme at each paint.
    pal.setColor(QPalette::ButtonText, activeTheme().tokens.inkFaint);
    b->setPalette(pal);
    if (tip.isEmpty()) b->setAccessibleName(QStringLiteral("Quitar"));
    return b;
}

// The row has no parent yet; the layout or widget it is added to takes it over.
QHBoxLayout* bareRow(int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// Installs the column on the widget at once, so the widget must not have a layout already.
QVBoxLayout* bareColumn(QWidget* w, int spacing = 0) {
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return col;
}

// A weekday toggle of a daily habit.
class DayToggle : public QAbstractButton {
public:
    explicit DayToggle(const QString& letter) {
        setText(letter);
        // A click flips the checked state by itself, then the editor's refresh() sets it again
        // from the form, which has the last word.
        setCheckable(true);
        setFixedHeight(34);
        setMinimumWidth(28);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(isChecked() ? t.accent : t.border, isChecked() ? 1.4 : 1));
        // Checked wins over hover, so a chosen day does not change its fill under the mouse.
        p.setBrush(isChecked() ? t.accentSoft : underMouse() ? t.panelHigh : t.panel);
        p.drawRoundedRect(r, 10, 10);
        const TextStyle s = th.text.labelLarge.withWeight(isChecked() ? 700 : 400)
                                .withColor(isChecked() ? t.accent : t.inkMuted);
        TextOptions o;
        o.align = Qt::AlignCenter;
        drawText(p, QRectF(rect()), text(), s, o);
    }
    // The fill depends on underMouse(), so entering and leaving must ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// An add pill: its icon at 14 and its label at 12, both muted, on the panel colour.
class AddPill : public QAbstractButton {
public:
    AddPill(const IconGlyph& icon, const QString& label) : m_icon(icon) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(label);
    }
    QSize sizeHint() const override {
        const QSizeF text = measureText(this->text(), style(), -1);
        // The width is padding 12, icon 14, gap 6, text and padding 12: a text 50 wide makes a
        // pill of 94. paintEvent uses the same numbers, so a change here has to be made there too.
        return {int(std::ceil(12 + 14 + 6 + text.width() + 12)), int(std::ceil(std::max(14.0, text.height()) + 16))};
    }

protected:
    // Hides QWidget::style() inside this class. Measuring and painting share it; different fonts
    // in the two would cut the label.
    TextStyle style() const {
        return activeTheme().text.labelMedium.withSize(12).withWeight(600).withColor(activeTheme().tokens.inkMuted);
    }
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens& t = activeTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(hasFocus() ? t.focus : t.border, 1));
        p.setBrush(underMouse() ? t.panelHigh : t.panel);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        TolvaIcons::paint(p, QRectF(12, (height() - 14) / 2.0, 14, 14), m_icon, 14, t.inkMuted);
        TextOptions o;
        o.align = Qt::AlignLeft | Qt::AlignVCenter;
        o.wrap = false;
        // The text begins after 12 + 14 + 6 = 32 and leaves 12 at the right, hence 44 less than
        // the full width.
        drawText(p, QRectF(32, 0, width() - 44, height()), text(), style(), o);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    IconGlyph m_icon;
};

// An optional block: the panel colour, a border, corners rounded 10, 12 inside; its title and
// removal cross above the content.
class OptionalBlock : public QWidget {
public:
    // Builds the frame alone. The caller connects `remove` and fills `content`; the cross has no
    // action of its own, and showing or hiding the block is left to the editor.
    OptionalBlock(const QString& title, const QString& removeKey) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(12, 12, 12, 12);
        col->setSpacing(8);
        auto* head = bareRow(8);
        head->addWidget(plainLabel(title, TolvaType::label(activeTheme().tokens.inkMuted)), 1);
        remove = crossButton(removeKey);
        head->addWidget(remove, 0, Qt::AlignVCenter);
        col->addLayout(head);
        // The inner column belongs to the outer one, so widgets added to it become children of
        // this block.
        content = new QVBoxLayout;
        content->setContentsMargins(0, 0, 0, 0);
        content->setSpacing(8);
        col->addLayout(content);
    }
    KitButton* remove;
    QVBoxLayout* content;

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens& t = activeTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.panel);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// A dense row with a rounded border: a leading element, a title and a trailing cross.
class PropertyRow : public QAbstractButton {
public:
    PropertyRow(QWidget* leading, const QString& crossKey, const QString& crossTip) {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 6, 6);
        row->setSpacing(12);
        // The leading element and the title let the mouse through, which makes the whole row one
        // button. The cross keeps its clicks, so removing a value does not also open its picker.
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(leading, 0, Qt::AlignVCenter);
        title = plainLabel({}, activeTheme().text.bodyMedium.withColor(activeTheme().tokens.ink));
        title->setWordWrap(false);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(title, 1);
        cross = iconButton(kCross, 16, crossKey, crossTip);
        row->addWidget(cross, 0, Qt::AlignVCenter);
    }
    QLabel* title;
    KitButton* cross;
    bool bordered = true;  // a choice of a list draws only its hover

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens& t = activeTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without the border a focused row shows no focus line either, since both use the same
        // pen.
        p.setPen(bordered ? QPen(hasFocus() ? t.focus : t.border, 1) : QPen(Qt::NoPen));
        p.setBrush(underMouse() ? t.panelHigh : Qt::transparent);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// The footer's summary: the habit's icon in a 24 box and the sentence, at most two lines.
class SummaryLine : public QWidget {
public:
    SummaryLine() {
        setObjectName(keys::habitSummary());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void set(const QString& text, const QString& emoji, const IconGlyph& glyph) {
        // refresh() calls this on each keystroke; returning early when nothing changed saves a
        // layout pass and a repaint.
        if (text == m_text && emoji == m_emoji && glyph == m_glyph) return;
        m_text = text;
        m_emoji = emoji;
        m_glyph = glyph;
        setAccessibleName(text);
        // The height depends on how the text wraps, so the layout has to ask for it again.
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    bool hasHeightForWidth() const override { return true; }
    // The text gets the width less 32, the 24 box and a gap of 8: at 240 it wraps within 208. The
    // result is at least the height of the box. The two-line limit must match paintEvent, or the
    // text would be measured and drawn differently.
    int heightForWidth(int w) const override {
        TextOptions o;
        o.maxLines = 2;
        const double h = measureText(m_text, style(), std::max(40, w - 32), o).height();
        return std::max(24, int(std::ceil(h)));
    }
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    QSize minimumSizeHint() const override { return {80, 24}; }

protected:
    TextStyle style() const {
        return activeTheme().text.bodySmall.withSize(12).withColor(activeTheme().tokens.inkMuted);
    }
    void paintEvent(QPaintEvent*) override {
        const Theme& th = activeTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, (height() - 24) / 2.0, 24, 24);
        // An emoji takes precedence; the glyph is drawn when the emoji is empty.
        if (!m_emoji.isEmpty()) {
            GlyphChoice c;
            c.kind = GlyphKind::emoji;
            c.emoji = m_emoji;
            paintGlyph(p, box, c, 16, th.tokens, th.brightness);
        } else {
            TolvaIcons::paint(p, box, m_glyph, 16, th.tokens.accent);
        }
        TextOptions o;
        o.maxLines = 2;
        o.align = Qt::AlignLeft | Qt::AlignVCenter;
        drawText(p, QRectF(32, 0, width() - 32, height()), m_text, style(), o);
    }

private:
    QString m_text;
    QString m_emoji;
    IconGlyph m_glyph;
};

// A flow of controls rebuilt only when what it shows changes.
class RebuiltFlow : public QWidget {
public:
    // `column`: one control per line, each as wide as the flow.
    explicit RebuiltFlow(int spacing, bool column = false) {
        // Both layouts sit behind one QLayout pointer, so rebuild() does not need to know which of
        // them is in use.
        if (column) {
            m_flow = new QVBoxLayout(this);
            m_flow->setContentsMargins(0, 0, 0, 0);
            m_flow->setSpacing(spacing);
        } else {
            m_flow = new FlowLayout(this, spacing, spacing);
        }
    }
    // Replaces the controls when `signature` differs from the last one.
    bool rebuild(const QString& signature, const std::function<QList<QWidget*>()>& build) {
        // The signature must cover everything the controls are built from, or stale ones stay. It
        // starts empty, so an empty first signature builds nothing, which suits an empty list.
        if (signature == m_signature) return false;
        m_signature = signature;
        // Taking an item out of a layout does not delete its widget. The widget is hidden at once
        // but deleted later, because a rebuild can start inside the click of one of these
        // controls: pressing a pill changes the form, and the refresh replaces the pills while
        // that click is still being handled.
        while (QLayoutItem* item = m_flow->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            // Frees the layout's wrapper; the widget it held lives on until its deferred deletion.
            delete item;
        }
        for (QWidget* w : build()) m_flow->addWidget(w);
        return true;
    }

private:
    QLayout* m_flow;
    QString m_signature;
};

// A text field of one to three lines that grows with its text.
class GrowingText : public QPlainTextEdit {
public:
    GrowingText() {
        // Tab moves on to the next field instead of entering a tab character in the text.
        setTabChangesFocus(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }
    void fit() {
        // The layout of a plain text edit reports its height in lines, not pixels, and counts
        // wrapped lines. Beyond three lines the field stops growing and scrolls.
        const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), 1, 3);
        // With a line spacing of 18 and a document margin of 4, two lines give 36 + 8 + 10 = 54.
        const int h = lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 10;
        // Setting the height causes a resize, which calls fit() again; the comparison ends that
        // loop at the second pass.
        if (height() != h) setFixedHeight(h);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QPlainTextEdit::resizeEvent(e);
        // A new width wraps the text differently, so the lines are counted again once the base
        // class has laid it out.
        fit();
    }
};

// Writes to the field without its change signal, which would otherwise lead back into change() and
// refresh(). Equal text is left alone because setPlainText moves the cursor to the start and
// clears the undo history.
void setPlain(QPlainTextEdit* edit, const QString& text) {
    if (edit->toPlainText() == text) return;
    const QSignalBlocker block(edit);
    edit->setPlainText(text);
}

// The same for one line: while the user types, field and form already agree, so the cursor stays
// where it is.
void setLine(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

}  // namespace

// The widgets that build() makes and refresh() updates. The pointers do not own anything: the
// widgets belong to the editor through their parents. Those of the footer are replaced whenever
// setSheet() builds it anew, so they must not be kept elsewhere.
struct HabitEditor::Parts {
    QLabel* title = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* body = nullptr;
    DioramaSwitch* kind = nullptr;
    IconTileButton* emoji = nullptr;
    QLineEdit* name = nullptr;
    QWidget* ideas = nullptr;
    RebuiltFlow* ideaChips = nullptr;
    QWidget* positive = nullptr;
    DioramaSwitch* period = nullptr;
    QWidget* daily = nullptr;
    QList<DioramaChip*> presets;
    QList<DayToggle*> days;
    QLabel* anyTime = nullptr;
    RebuiltFlow* momentChips = nullptr;
    // From moment id to its chip. Filled while the chips are built and cleared first, since the
    // old chips are about to be deleted.
    QHash<QString, DioramaChip*> momentChip;
    QWidget* negative = nullptr;
    KitButton* startDate = nullptr;
    KitButton* startTime = nullptr;
    GrowingText* quitReason = nullptr;
    OptionalBlock* meta = nullptr;
    KitButton* targetLess = nullptr;
    QLabel* target = nullptr;
    QLineEdit* unit = nullptr;
    QList<DioramaChip*> unitChips;
    OptionalBlock* steps = nullptr;
    RebuiltFlow* stepRows = nullptr;
    QLineEdit* stepField = nullptr;
    PropertyRow* reminder = nullptr;
    PropertyRow* area = nullptr;
    // Lives inside the `area` row; kept here so that its picture can change without making a new
    // row.
    ListGlyph* areaGlyph = nullptr;
    QString areaGlyphFor;
    OptionalBlock* reason = nullptr;
    GrowingText* reasonField = nullptr;
    OptionalBlock* end = nullptr;
    DioramaSwitch* endMode = nullptr;
    KitButton* endDate = nullptr;
    QWidget* streakRow = nullptr;
    KitButton* streakLess = nullptr;
    KitButton* streakMore = nullptr;
    QLabel* streak = nullptr;
    QLabel* streakText = nullptr;
    QWidget* blocks = nullptr;
    QList<std::pair<QWidget*, QSpacerItem*>> gaps;  // each block or row with the space above it
    RebuiltFlow* pills = nullptr;
    SummaryLine* summary = nullptr;
    KitButton* save = nullptr;
    QWidget* header = nullptr;
    QWidget* footer = nullptr;
};

// The form is complete before any widget exists, because build() reads its first values. The
// scope's callback may ask for a refresh before the widgets are there; m_built holds it back until
// build() has returned.
HabitEditor::HabitEditor(const HabitEditorArgs& args, bool sheet, QWidget* parent)
    : QWidget(parent), m_form(HabitForm::start(args)), m_sheet(sheet), m_parts(new Parts) {
    setObjectName(keys::habitEditor());
    transparent(this);
    m_controller = AppScope::of<AppController>(this, [this] { refresh(); });
    build();
    m_built = true;
    refresh();
}

// Frees the struct alone. The widgets it points to go afterwards, when the QWidget base deletes
// its children.
HabitEditor::~HabitEditor() { delete m_parts; }

// Uses the controller's clock so that the editor agrees with the rest of the app on the time; the
// system clock stands in when there is no controller. Both are in UTC.
QDateTime HabitEditor::now() const {
    return m_controller ? m_controller->clock().nowUtc() : QDateTime::currentDateTimeUtc();
}

// The way in for edits that affect what is shown. The step runs before this returns, so callers
// may capture their locals by reference.
void HabitEditor::change(const std::function<void(HabitForm&)>& step) {
    step(m_form);
    refresh();
}

void HabitEditor::build() {
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    Parts& ps = *m_parts;
    // The side margin is 16 in the sheet and 24 in the dialog. buildFooter() and setSheet() work
    // out the same values, so the three have to change together.
    const int side = m_sheet ? 16 : 24;

    auto* outer = bareColumn(this);

    // Header.
    ps.header = new QWidget;
    auto* head = new QHBoxLayout(ps.header);
    head->setContentsMargins(side, m_sheet ? 4 : 20, side - 8, 12);
    ps.title = plainLabel({}, TolvaType::titleStyle(t.ink, 20));
    ps.title->setWordWrap(false);
    head->addWidget(ps.title, 1);
    KitButton* close = iconButton(kCross, 20, keys::habitClose(), QStringLiteral("Cerrar"));
    // Closes without a value, so whoever opened the editor receives no habit id.
    connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    head->addWidget(close);
    outer->addWidget(ps.header);
    outer->addWidget(new KitDivider);

    // Body.
    ps.scroll = new QScrollArea;
    ps.scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the width of the viewport, which lets its texts and flows wrap; what does not
    // fit in height scrolls.
    ps.scroll->setWidgetResizable(true);
    ps.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ps.body = new QWidget;
    auto* col = new QVBoxLayout(ps.body);
    col->setContentsMargins(side, 16, side, 16);
    col->setSpacing(16);

    // Kind.
    ps.kind = new DioramaSwitch(
        {{glyph::kHabits, keys::habitKind(u"positive"), QStringLiteral("Cultivar"), QStringLiteral("positive")},
         {glyph::kShield, keys::habitKind(u"negative"), QStringLiteral("Dejar"), QStringLiteral("negative")}},
        m_form.kind, [this](const QVariant& v) { change([&](HabitForm& f) { f.kind = v.toString(); }); }, true);
    // Switching the kind changes that one value in the form. refresh() then swaps the two halves
    // by visibility, so the widgets of the hidden half remain.
    col->addWidget(ps.kind);

    // Icon and name, then the ideas 12 below.
    auto* nameBlock = new QWidget;
    auto* nameCol = bareColumn(nameBlock, 12);
    auto* nameRow = bareRow(12);
    ps.emoji = new IconTileButton(46);
    ps.emoji->setControlOutline(true);
    ps.emoji->setObjectName(keys::habitEmojiButton());
    ps.emoji->setToolTip(plainToolTip(QStringLiteral("Elegir emoji")));
    ps.emoji->setAccessibleName(QStringLiteral("Elegir emoji"));
    connect(ps.emoji, &QAbstractButton::clicked, this, [this] { pickEmoji(); });
    nameRow->addWidget(ps.emoji);
    // The text goes in before the signal is connected, so it does not count as an edit.
    ps.name = new QLineEdit(m_form.name);
    ps.name->setObjectName(keys::habitNameField());
    ps.name->setAccessibleName(QStringLiteral("Nombre"));
    ps.name->setMinimumHeight(40);
    connect(ps.name, &QLineEdit::textChanged, this, [this](const QString& text) {
        change([&](HabitForm& f) { f.name = text; });
    });
    // Enter reaches save() even while the button is disabled; save() checks the form again for
    // that reason.
    connect(ps.name, &QLineEdit::returnPressed, this, [this] { save(); });
    nameRow->addWidget(ps.name, 1);
    nameCol->addLayout(nameRow);
    ps.ideas = new QWidget;
    auto* ideasCol = bareColumn(ps.ideas, 8);
    ideasCol->addWidget(sectionLabel(QStringLiteral("IDEAS PARA EMPEZAR")));
    ps.ideaChips = new RebuiltFlow(8);
    ps.ideaChips->setObjectName(keys::habitIdeas());
    ideasCol->addWidget(ps.ideaChips);
    nameCol->addWidget(ps.ideas);
    col->addWidget(nameBlock);

    // A habit to cultivate: frequency, days and moments.
    ps.positive = new QWidget;
    auto* pos = bareColumn(ps.positive, 16);
    auto* freq = new QWidget;
    auto* freqCol = bareColumn(freq, 8);
    freqCol->addWidget(sectionLabel(QStringLiteral("FRECUENCIA")));
    ps.period = new DioramaSwitch(
        {{std::nullopt, keys::habitPeriod(u"daily"), QStringLiteral("Diario"), QStringLiteral("daily")},
         {std::nullopt, keys::habitPeriod(u"weekly"), QStringLiteral("Semanal"), QStringLiteral("weekly")},
         {std::nullopt, keys::habitPeriod(u"monthly"), QStringLiteral("Mensual"), QStringLiteral("monthly")}},
        m_form.period, [this](const QVariant& v) { change([&](HabitForm& f) { f.period = v.toString(); }); }, true);
    freqCol->addWidget(ps.period);
    ps.daily = new QWidget;
    auto* dailyCol = bareColumn(ps.daily, 8);
    auto* presetHost = new QWidget;
    auto* presetFlow = new FlowLayout(presetHost, 8, 8);
    // The position in the list ties each chip to presetSelected(i) in refresh(). The chip's action
    // keeps its own copy of the days.
    for (int i = 0; i < habitDayPresets().size(); ++i) {
        const HabitDayPreset& preset = habitDayPresets().at(i);
        auto* chip = new DioramaChip(preset.label, false, [this, days = preset.days] {
            change([&](HabitForm& f) { f.setDays(days); });
        });
        chip->setObjectName(keys::habitDayPreset(i));
        presetFlow->addWidget(chip);
        ps.presets << chip;
    }
    dailyCol->addWidget(presetHost);
    auto* dayRow = bareRow(4);
    for (int d = 1; d <= 7; ++d) {
        auto* toggle = new DayToggle(QString::fromLatin1(kDayLetters[d - 1]));
        toggle->setObjectName(keys::habitDay(d));
        toggle->setToolTip(plainToolTip(dates::capitalize(dates::weekdayName(d))));
        toggle->setAccessibleName(dates::weekdayName(d));
        // Uses clicked and not toggled: refresh() calls setChecked(), which emits toggled, and
        // that would flip the day in the form again.
        connect(toggle, &QAbstractButton::clicked, this, [this, d] { change([&](HabitForm& f) { f.toggleDay(d); }); });
        dayRow->addWidget(toggle, 1);
        ps.days << toggle;
    }
    dailyCol->addLayout(dayRow);
    freqCol->addWidget(ps.daily);
    pos->addWidget(freq);

    auto* momentsBox = new QWidget;
    auto* momentsCol = bareColumn(momentsBox, 4);
    auto* momentsHead = bareRow(8);
    momentsHead->addWidget(sectionLabel(QStringLiteral("MOMENTO DEL DÍA")));
    ps.anyTime = plainLabel(QStringLiteral("A cualquier hora"), th.text.bodySmall.withSize(12).withColor(t.inkFaint));
    ps.anyTime->setWordWrap(false);
    momentsHead->addWidget(ps.anyTime);
    momentsHead->addStretch(1);
    auto* manage = dialogButton(ButtonVariant::text, QStringLiteral("Gestionar"));
    manage->setObjectName(keys::habitMomentsManage());
    connect(manage, &QAbstractButton::clicked, this, [this] {
        // The slot is looked up at the moment of the click, so it can be filled after the editor
        // was built; while it is empty the button does nothing.
        if (const auto& slot = habitsPageSlots().showHabitMomentsDialog) slot(this);
    });
    momentsHead->addWidget(manage);
    momentsCol->addLayout(momentsHead);
    ps.momentChips = new RebuiltFlow(8);
    momentsCol->addWidget(ps.momentChips);
    pos->addWidget(momentsBox);
    col->addWidget(ps.positive);

    // A habit to quit: when it started and why.
    ps.negative = new QWidget;
    auto* neg = bareColumn(ps.negative, 0);
    neg->addWidget(sectionLabel(QStringLiteral("EMPEZÓ")));
    neg->addSpacing(8);
    auto* startRow = bareRow(8);
    ps.startDate = new KitButton(ButtonVariant::outlined);
    ps.startDate->setObjectName(keys::habitStartDate());
    ps.startDate->setGlyph(kCalendar);
    ps.startDate->setProperty(kIconSizeProperty, 16.0);
    ps.startDate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(ps.startDate, &QAbstractButton::clicked, this, [this] { pickStartDate(); });
    startRow->addWidget(ps.startDate, 1);
    ps.startTime = new KitButton(ButtonVariant::outlined);
    ps.startTime->setObjectName(keys::habitStartTime());
    ps.startTime->setGlyph(kClock);
    ps.startTime->setProperty(kIconSizeProperty, 16.0);
    connect(ps.startTime, &QAbstractButton::clicked, this, [this] { pickStartTime(); });
    startRow->addWidget(ps.startTime);
    neg->addLayout(startRow);
    neg->addSpacing(4);
    neg->addWidget(plainLabel(QStringLiteral("Puedes elegir una fecha pasada si ya llevabas días limpio."),
                              th.text.bodySmall.withSize(12).withColor(t.inkFaint)));
    neg->addSpacing(16);
    neg->addWidget(fieldCaption(QStringLiteral("Tu motivo (opcional)")));
    neg->addSpacing(4);
    ps.quitReason = new GrowingText;
    // The reason block further down uses the same key, since both fields edit the one description;
    // refresh() writes it to both.
    ps.quitReason->setObjectName(keys::habitDescription());
    ps.quitReason->setPlaceholderText(QStringLiteral("Por qué quieres dejarlo…"));
    ps.quitReason->setAccessibleName(QStringLiteral("Tu motivo (opcional)"));
    neg->addWidget(ps.quitReason);
    col->addWidget(ps.negative);

    // Shared by the two fields for the description, so the limit and the write to the form are the
    // same in each.
    const auto onDescription = [this](GrowingText* edit) {
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
            QString text = edit->toPlainText();
            if (text == m_form.description) return;
            // A paste that takes 1999 characters to 2004 is cut to 2000. The shortened text is put
            // back silently and the cursor is moved to the end, because setting the text sends it
            // to the start.
            if (text.size() > kMaxDescription) {
                text.truncate(kMaxDescription);
                setPlain(edit, text);
                edit->moveCursor(QTextCursor::End);
            }
            change([&](HabitForm& f) { f.description = text; });
        });
    };
    onDescription(ps.quitReason);

    // The blocks and rows.
    ps.blocks = new QWidget;
    auto* blocksCol = bareColumn(ps.blocks, 0);
    // Puts an adjustable space above each block or row and remembers the pair. The heights start
    // at 0; refresh() sets them, since they depend on which of the neighbours are shown.
    const auto place = [&](QWidget* w) {
        auto* gap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        blocksCol->addSpacerItem(gap);
        blocksCol->addWidget(w);
        ps.gaps.append({w, gap});
    };

    ps.meta = new OptionalBlock(QStringLiteral("META NUMÉRICA"), keys::habitBlockRemove(u"meta"));
    connect(ps.meta->remove, &QAbstractButton::clicked, this, [this] { change([](HabitForm& f) { f.removeMeta(); }); });
    auto* targetRow = bareRow(4);
    ps.targetLess = iconButton(kMinus, 20, keys::habitTargetLess(), QStringLiteral("Menos"));
    connect(ps.targetLess, &QAbstractButton::clicked, this, [this] { change([](HabitForm& f) { f.stepTarget(-1); }); });
    targetRow->addWidget(ps.targetLess);
    ps.target = plainLabel({}, TolvaType::figure(t.ink, 16, true));
    ps.target->setObjectName(keys::habitTarget());
    ps.target->setWordWrap(false);
    ps.target->setAlignment(Qt::AlignCenter);
    ps.target->setMinimumWidth(32);
    targetRow->addWidget(ps.target);
    KitButton* targetMore = iconButton(kPlus, 20, keys::habitTargetMore(), QStringLiteral("Más"));
    connect(targetMore, &QAbstractButton::clicked, this, [this] { change([](HabitForm& f) { f.stepTarget(1); }); });
    targetRow->addWidget(targetMore);
    targetRow->addSpacing(8);
    ps.unit = new QLineEdit(m_form.unit);
    ps.unit->setObjectName(keys::habitUnitField());
    ps.unit->setPlaceholderText(QStringLiteral("Unidad"));
    ps.unit->setAccessibleName(QStringLiteral("Unidad"));
    ps.unit->setToolTip(plainToolTip(QStringLiteral("Unidad")));
    connect(ps.unit, &QLineEdit::textChanged, this, [this](const QString& text) {
        change([&](HabitForm& f) { f.unit = text; });
    });
    targetRow->addWidget(ps.unit, 1);
    ps.meta->content->addLayout(targetRow);
    auto* unitHost = new QWidget;
    auto* unitFlow = new FlowLayout(unitHost, 4, 4);
    for (const char* name : {"veces", "min", "vasos", "páginas", "km"}) {
        const QString u = QString::fromUtf8(name);
        auto* chip = new DioramaChip(u, false, [this, u] { change([&](HabitForm& f) { f.unit = u; }); });
        chip->setObjectName(keys::habitUnitChip(u));
        // refresh() reads this back to mark the chip that matches the typed unit, so it does not
        // depend on the label.
        chip->setProperty("unit", u);
        unitFlow->addWidget(chip);
        ps.unitChips << chip;
    }
    ps.meta->content->addWidget(unitHost);
    place(ps.meta);

    ps.steps = new OptionalBlock(QStringLiteral("PASOS"), keys::habitBlockRemove(u"pasos"));
    connect(ps.steps->remove, &QAbstractButton::clicked, this, [this] { change([](HabitForm& f) { f.removeSteps(); }); });
    // In column mode, so each step takes a full line.
    ps.stepRows = new RebuiltFlow(4, true);
    ps.steps->content->addWidget(ps.stepRows);
    auto* addRow = bareRow(8);
    ps.stepField = new QLineEdit;
    ps.stepField->setObjectName(keys::habitStepField());
    ps.stepField->setPlaceholderText(QStringLiteral("Añadir paso…"));
    ps.stepField->setAccessibleName(QStringLiteral("Añadir paso"));
    // Typing here goes straight into the form without a refresh, as no other widget shows the
    // unfinished text. addStep() later reads it from the form.
    connect(ps.stepField, &QLineEdit::textChanged, this, [this](const QString& text) { m_form.newStep = text; });
    // One action for Enter and for the button. The refresh that follows copies newStep back, so
    // the field shows whatever addStep() left there.
    const auto addStep = [this] {
        change([](HabitForm& f) { f.addStep(); });
    };
    connect(ps.stepField, &QLineEdit::returnPressed, this, addStep);
    addRow->addWidget(ps.stepField, 1);
    auto* stepAdd = new KitButton(ButtonVariant::tonal);
    stepAdd->setObjectName(keys::habitStepAdd());
    stepAdd->setGlyph(kAdd);
    stepAdd->setProperty(kIconSizeProperty, 20.0);
    stepAdd->setToolTip(plainToolTip(QStringLiteral("Añadir paso")));
    stepAdd->setAccessibleName(QStringLiteral("Añadir paso"));
    connect(stepAdd, &QAbstractButton::clicked, this, addStep);
    addRow->addWidget(stepAdd);
    ps.steps->content->addLayout(addRow);
    place(ps.steps);

    ps.reminder = new PropertyRow(new TolvaIcon(kBell, 20.0, t.accent), keys::habitReminderClear(),
                                  QStringLiteral("Quitar recordatorio"));
    ps.reminder->setObjectName(keys::habitReminder());
    // The row itself opens the picker, to change a time already set; its cross clears the value,
    // and the refresh then hides the row.
    connect(ps.reminder, &QAbstractButton::clicked, this, [this] { pickReminder(); });
    connect(ps.reminder->cross, &QAbstractButton::clicked, this,
            [this] { change([](HabitForm& f) { f.reminderTime.reset(); }); });
    place(ps.reminder);

    // Made from an empty list as a starting point; refresh() gives it the picture of the chosen
    // area before the row is shown.
    ps.areaGlyph = new ListGlyph(TaskList{}, 20);
    ps.area = new PropertyRow(ps.areaGlyph, keys::habitAreaClear(), QStringLiteral("Quitar área"));
    connect(ps.area, &QAbstractButton::clicked, this, [this] { pickArea(); });
    connect(ps.area->cross, &QAbstractButton::clicked, this, [this] { change([](HabitForm& f) { f.areaId.reset(); }); });
    place(ps.area);

    ps.reason = new OptionalBlock(QStringLiteral("MOTIVO"), keys::habitBlockRemove(u"motivo"));
    connect(ps.reason->remove, &QAbstractButton::clicked, this, [this] { change([](HabitForm& f) { f.removeReason(); }); });
    ps.reasonField = new GrowingText;
    ps.reasonField->setObjectName(keys::habitDescription());
    ps.reasonField->setPlaceholderText(QStringLiteral("Por qué lo haces, cómo…"));
    ps.reasonField->setAccessibleName(QStringLiteral("Motivo"));
    onDescription(ps.reasonField);
    ps.reason->content->addWidget(ps.reasonField);
    place(ps.reason);

    ps.end = new OptionalBlock(QStringLiteral("CUÁNDO TERMINA"), keys::habitBlockRemove(u"fin"));
    connect(ps.end->remove, &QAbstractButton::clicked, this, [this] { change([](HabitForm& f) { f.removeEnd(); }); });
    ps.endMode = new DioramaSwitch(
        {{std::nullopt, keys::habitEndMode(u"date"), QStringLiteral("En fecha"), QStringLiteral("date")},
         {std::nullopt, keys::habitEndMode(u"streak"), QStringLiteral("Tras racha"), QStringLiteral("streak")}},
        QStringLiteral("streak"), [this](const QVariant& v) { change([&](HabitForm& f) { f.endMode = v.toString(); }); },
        true);
    ps.end->content->addWidget(ps.endMode);
    ps.endDate = new KitButton(ButtonVariant::outlined);
    ps.endDate->setObjectName(keys::habitEndDate());
    ps.endDate->setGlyph(kCalendar);
    ps.endDate->setProperty(kIconSizeProperty, 16.0);
    connect(ps.endDate, &QAbstractButton::clicked, this, [this] { pickEndDate(); });
    auto* endDateRow = bareRow(0);
    endDateRow->addWidget(ps.endDate);
    endDateRow->addStretch(1);
    ps.end->content->addLayout(endDateRow);
    ps.streakRow = new QWidget;
    auto* streakRow = new QHBoxLayout(ps.streakRow);
    streakRow->setContentsMargins(0, 0, 0, 0);
    streakRow->setSpacing(4);
    ps.streakLess = iconButton(kMinus, 20, keys::habitEndStreakLess(), QStringLiteral("Menos"));
    connect(ps.streakLess, &QAbstractButton::clicked, this, [this] { change([](HabitForm& f) { f.stepEndStreak(-1); }); });
    streakRow->addWidget(ps.streakLess);
    ps.streak = plainLabel({}, TolvaType::figure(t.ink, 16, true));
    ps.streak->setObjectName(keys::habitEndStreak());
    ps.streak->setWordWrap(false);
    ps.streak->setAlignment(Qt::AlignCenter);
    ps.streak->setMinimumWidth(36);
    streakRow->addWidget(ps.streak);
    ps.streakMore = iconButton(kPlus, 20, keys::habitEndStreakMore(), QStringLiteral("Más"));
    connect(ps.streakMore, &QAbstractButton::clicked, this, [this] { change([](HabitForm& f) { f.stepEndStreak(1); }); });
    streakRow->addWidget(ps.streakMore);
    streakRow->addSpacing(4);
    ps.streakText = plainLabel({}, th.text.bodySmall.withSize(12).withColor(t.inkMuted));
    streakRow->addWidget(ps.streakText, 1);
    ps.end->content->addWidget(ps.streakRow);
    place(ps.end);
    col->addWidget(ps.blocks);

    ps.pills = new RebuiltFlow(8);
    col->addWidget(ps.pills);
    // Takes the spare height when the form is shorter than the viewport, so the sections stay
    // together at the top.
    col->addStretch(1);

    ps.scroll->setWidget(ps.body);
    // The scroll area, its viewport and the body can each paint a background; all three have to be
    // clear for the surface behind to show.
    for (QWidget* w : {static_cast<QWidget*>(ps.scroll), ps.scroll->viewport(), ps.body}) transparent(w);
    outer->addWidget(ps.scroll, 1);
    outer->addWidget(new KitDivider);

    // Kept apart from the rest because setSheet() replaces the footer while the other widgets
    // stay.
    buildFooter();
    outer->addWidget(ps.footer);
}

// The footer: the summary above a wide save button in the sheet, beside "Cancelar" and the save
// button in the dialog.
void HabitEditor::buildFooter() {
    // Replaces the footer, summary and save pointers. The texts and the enabled state are missing
    // until refresh() runs, so each call has to be followed by one.
    Parts& ps = *m_parts;
    const int side = m_sheet ? 16 : 24;
    ps.footer = new QWidget;
    ps.summary = new SummaryLine;
    ps.save = dialogButton(ButtonVariant::filled, {});
    ps.save->setObjectName(keys::habitSave());
    connect(ps.save, &QAbstractButton::clicked, this, [this] { save(); });
    if (m_sheet) {
        auto* foot = new QVBoxLayout(ps.footer);
        foot->setContentsMargins(side, 12, side, 16);
        foot->setSpacing(12);
        foot->addWidget(ps.summary);
        ps.save->setFixedHeight(48 + kCantoReserve);
        ps.save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        foot->addWidget(ps.save);
    } else {
        auto* foot = new QHBoxLayout(ps.footer);
        foot->setContentsMargins(side, 12, side, 16);
        foot->setSpacing(0);
        foot->addWidget(ps.summary, 1);
        foot->addSpacing(12);
        auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
        cancel->setObjectName(keys::habitCancel());
        connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        foot->addWidget(cancel);
        foot->addSpacing(8);
        foot->addWidget(ps.save);
    }
}

void HabitEditor::refresh() {
    // Fields report changes while they are being set up; the form shows once it is whole.
    if (!m_built) return;
    Parts& ps = *m_parts;
    HabitForm& f = m_form;
    const TolvaTokens& t = activeTheme().tokens;
    // Without a controller the form still shows, with no moments and no areas to offer.
    const QList<HabitMoment> moments = m_controller ? m_controller->habitMoments() : QList<HabitMoment>{};
    const QList<TaskList> areas = m_controller ? m_controller->areas() : QList<TaskList>{};
    // Read once, so that the start, the end date and the summary all refer to the same instant.
    const QDateTime now = this->now();
    const bool negative = f.negative();

    ps.title->setText(f.title());
    ps.kind->setValue(f.kind);

    // Icon and name.
    if (isHabitEmoji(f.icon)) ps.emoji->setEmoji(f.icon, 28);
    else {
        ps.emoji->setEmoji({}, 28);
        const std::optional<IconGlyph> keyed = habitKeyGlyph(f.icon);
        // A stored icon that is no emoji may be the key of a glyph. If it is not known either, the
        // tile shows the shield for a habit to quit and the smiley for the others.
        ps.emoji->setGlyph(keyed.value_or(negative ? glyph::kShield : kSmiley), 20);
    }
    setLine(ps.name, f.name);
    ps.name->setPlaceholderText(f.nameHint());
    ps.ideas->setVisible(f.showsIdeas());
    if (f.showsIdeas())
        ps.ideaChips->rebuild(f.kind, [this] {
            // The ideas depend on the kind alone, so the kind serves as the signature and typing a
            // name does not rebuild them. Each chip holds a copy of its idea.
            QList<QWidget*> chips;
            const QList<HabitIdea>& ideas = habitIdeas(m_form.kind);
            for (int i = 0; i < ideas.size(); ++i) {
                const HabitIdea idea = ideas.at(i);
                auto* chip = new DioramaChip(idea.emoji + QLatin1Char(' ') + idea.name, false, [this, idea] {
                    change([&](HabitForm& form) { form.applyIdea(idea); });
                    // The refresh inside change() has put the idea's name in the field by now, so
                    // the cursor can go to its end for the user to continue.
                    m_parts->name->setCursorPosition(int(m_parts->name->text().size()));
                });
                chip->setObjectName(keys::habitIdea(i));
                chips << chip;
            }
            return chips;
        });

    // A habit to cultivate.
    ps.positive->setVisible(!negative);
    ps.period->setValue(f.period);
    ps.daily->setVisible(f.period == QLatin1String("daily"));
    for (int i = 0; i < ps.presets.size(); ++i) ps.presets.at(i)->setSelected(f.presetSelected(i));
    for (int d = 1; d <= 7; ++d) {
        ps.days.at(d - 1)->setChecked(f.days.contains(d));
        ps.days.at(d - 1)->update();
    }
    ps.anyTime->setVisible(f.moments.isEmpty());
    QString momentSignature;
    // The two control characters separate fields and records. Without them an id "ab" with name
    // "c" would look the same as "a" with "bc", and the chips would not be rebuilt.
    for (const HabitMoment& m : moments) momentSignature += m.id + u'\x1f' + m.name + u'\x1f' + m.icon + u'\x1e';
    ps.momentChips->rebuild(momentSignature, [this, moments] {
        QList<QWidget*> chips;
        // The old chips are on their way to deletion; left in the map, the selection loop below
        // would reach them.
        m_parts->momentChip.clear();
        for (const HabitMoment& m : moments) {
            const QString id = m.id;
            std::optional<IconGlyph> icon;
            if (!isHabitEmoji(m.icon)) icon = momentIcon(m.icon);
            auto* chip = new DioramaChip(m.name, false, [this, id] { change([&](HabitForm& form) { form.toggleMoment(id); }); },
                                         icon);
            chip->setObjectName(keys::habitMoment(id));
            m_parts->momentChip.insert(id, chip);
            chips << chip;
        }
        return chips;
    });
    // The selection is set outside the rebuild and is not in the signature, so choosing a moment
    // keeps the chips and their focus.
    for (auto it = ps.momentChip.cbegin(); it != ps.momentChip.cend(); ++it)
        it.value()->setSelected(f.moments.contains(it.key()));

    // A habit to quit.
    ps.negative->setVisible(negative);
    if (negative) {
        const QDateTime start = f.startedAtFor(now);
        ps.startDate->setText(dates::formatDate(start, u"d MMM yyyy"));
        ps.startTime->setText(dates::formatDate(start, u"HH:mm"));
    }
    setPlain(ps.quitReason, f.description);

    // Blocks and rows.
    ps.meta->setVisible(f.metaShown());
    ps.target->setText(QString::number(f.target));
    // Off at 1, so the button cannot take the target down to 0. The streak's minus button further
    // down follows the same rule.
    ps.targetLess->setEnabled(f.target >= 2);
    setLine(ps.unit, f.unit);
    // Compared without outer spaces, so " km " typed by hand still marks the "km" chip.
    for (DioramaChip* chip : ps.unitChips) chip->setSelected(chip->property("unit").toString() == f.unit.trimmed());

    ps.steps->setVisible(f.stepsShown());
    QString stepSignature;
    for (const HabitChecklistItem& s : f.checklist) stepSignature += s.id + u'\x1f' + s.title + u'\x1e';
    ps.stepRows->rebuild(stepSignature, [this] {
        QList<QWidget*> rows;
        const TolvaTokens& tokens = activeTheme().tokens;
        for (const HabitChecklistItem& s : m_form.checklist) {
            auto* row = new QWidget;
            row->setObjectName(keys::habitStep(s.id));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            h->addWidget(new TolvaIcon(kStep, 16.0, tokens.inkMuted));
            QLabel* title = plainLabel(s.title, activeTheme().text.bodyMedium.withSize(14).withColor(tokens.ink));
            h->addWidget(title, 1);
            KitButton* remove = iconButton(kCross, 16, keys::habitStepRemove(s.id), QStringLiteral("Quitar paso"));
            // Copied because `s` refers into the form's list, which removeStep() changes.
            const QString id = s.id;
            connect(remove, &QAbstractButton::clicked, this, [this, id] { change([&](HabitForm& form) { form.removeStep(id); }); });
            h->addWidget(remove);
            rows << row;
        }
        return rows;
    });
    setLine(ps.stepField, f.newStep);

    ps.reminder->setVisible(f.reminderTime.has_value());
    if (f.reminderTime) ps.reminder->title->setText(QStringLiteral("Recordatorio · ") + *f.reminderTime);

    // The row appears when the area can be resolved among the present ones; the pills below are
    // given the same answer.
    const std::optional<TaskList> area = f.resolvedArea(areas);
    ps.area->setVisible(area.has_value());
    if (area) {
        // The object name carries the area's id and therefore changes with the choice. The pill
        // that offers an area uses "null" in its place.
        ps.area->setObjectName(keys::habitAreaField(area->id));
        ps.area->title->setText(area->displayName());
        ps.areaGlyph->setChoice(listGlyphChoice(*area, false));
    }

    ps.reason->setVisible(f.reasonShown());
    setPlain(ps.reasonField, f.description);

    ps.end->setVisible(f.endShown());
    const bool byDate = f.endMode == QLatin1String("date");
    // Every mode other than "date" is shown as a streak, so the switch has a selected side
    // whatever the form holds.
    ps.endMode->setValue(byDate ? QStringLiteral("date") : QStringLiteral("streak"));
    ps.endDate->setVisible(byDate);
    ps.streakRow->setVisible(!byDate);
    if (f.endShown() && byDate) ps.endDate->setText(dates::formatDate(f.endDateFor(now), u"d 'de' MMMM 'de' yyyy"));
    ps.streak->setText(QString::number(f.endStreak));
    ps.streakLess->setEnabled(f.endStreak >= 2);
    ps.streakMore->setEnabled(f.endStreak < kHabitMaxEndStreak);
    ps.streakText->setText(f.endText());

    // Blocks 16 apart, rows 12 below what comes before them.
    bool first = true;
    for (const auto& [w, gap] : ps.gaps) {
        // Asks for the widget's own hidden flag. isVisible() would be false for all of them while
        // the editor or the container is not on screen yet, as in the refresh at the end of the
        // constructor, and every gap would become 0.
        const bool shown = !w->isHidden();
        // The first one shown gets no space, since the body's own spacing is above it. With the
        // reminder, the area and the end block shown the gaps are 0, 12 and 16.
        const int space = !shown || first ? 0 : dynamic_cast<OptionalBlock*>(w) ? 16 : 12;
        gap->changeSize(0, space, QSizePolicy::Minimum, QSizePolicy::Fixed);
        if (shown) first = false;
    }
    // If nothing was shown `first` is still true. Hiding the empty container spares the body a
    // second spacing around it.
    ps.blocks->setVisible(!first);
    // Changing a spacer's size does not tell its layout, so the new gaps would not be used without
    // this.
    ps.blocks->layout()->invalidate();

    // Pills.
    const QList<HabitPill> pills = f.pills(area.has_value());
    QString pillSignature;
    for (HabitPill p : pills) pillSignature += QString::number(int(p));
    ps.pills->rebuild(pillSignature, [this, pills] {
        QList<QWidget*> out;
        for (HabitPill p : pills) {
            // A new kind of pill needs its own case in this switch, because the connection after
            // it uses the pointer.
            AddPill* pill = nullptr;
            switch (p) {
            case HabitPill::meta:
                pill = new AddPill(kPlus, QStringLiteral("Meta"));
                pill->setObjectName(keys::habitPill(u"meta"));
                break;
            case HabitPill::steps:
                pill = new AddPill(kList, QStringLiteral("Pasos"));
                pill->setObjectName(keys::habitPill(u"pasos"));
                break;
            case HabitPill::reminder:
                pill = new AddPill(kBell, QStringLiteral("Recordatorio"));
                pill->setObjectName(keys::habitPill(u"aviso"));
                break;
            case HabitPill::area:
                pill = new AddPill(kArea, QStringLiteral("Área"));
                pill->setObjectName(keys::habitAreaField(u"null"));
                break;
            case HabitPill::reason:
                pill = new AddPill(kReason, QStringLiteral("Motivo"));
                pill->setObjectName(keys::habitPill(u"motivo"));
                break;
            case HabitPill::end:
                pill = new AddPill(kFlag, QStringLiteral("Cuándo termina"));
                pill->setObjectName(keys::habitPill(u"fin"));
                break;
            }
            // The reminder and the area need a value first, so their pills open a picker and the
            // form changes once something is chosen. The other pills go straight to the form's
            // openPill().
            connect(pill, &QAbstractButton::clicked, this, [this, p] {
                if (p == HabitPill::reminder) pickReminder();
                else if (p == HabitPill::area) pickArea();
                else change([&](HabitForm& form) { form.openPill(p); });
            });
            out << pill;
        }
        return out;
    });

    // Footer.
    const bool emojiIcon = isHabitEmoji(f.icon);
    // The emoji is passed when the icon is one; otherwise it is empty and the summary draws the
    // glyph of the habit's kind.
    ps.summary->set(f.summary(moments, now), emojiIcon ? f.icon : QString(), negative ? glyph::kShield : glyph::kHabits);
    ps.save->setText(f.saveLabel(!m_sheet));
    ps.save->setEnabled(f.canSave());
    Q_UNUSED(t);
    // The natural height may have changed with the blocks shown, so the size hint has to be asked
    // for again.
    updateGeometry();
}

// The height at which nothing needs to scroll: header, body and footer, plus 2 for the two
// dividers. The body's layout is asked directly, as the scroll area would report a size of its
// own. Wrapped texts and flows make the result depend on the width.
int HabitEditor::naturalHeight(int width) const {
    const Parts& ps = *m_parts;
    QLayout* body = ps.body->layout();
    const int bodyHeight = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    const int footer = ps.footer->layout()->hasHeightForWidth() ? ps.footer->layout()->heightForWidth(width)
                                                                 : ps.footer->sizeHint().height();
    return ps.header->sizeHint().height() + 2 + bodyHeight + footer;
}

QSize HabitEditor::sizeHint() const {
    // Before the first layout there is no width yet, so the preferred 500 is used for measuring.
    const int w = width() > 0 ? width() : 500;
    return {500, naturalHeight(w)};
}

void HabitEditor::save() {
    if (!m_form.canSave() || !m_controller) return;
    // A route that is already closing is left alone, so a second Enter during that time does not
    // create the habit twice.
    if (Route* route = Route::of(this); !route || route->isClosed()) return;
    const QList<HabitMoment> moments = m_controller->habitMoments();
    QString id;
    // An existing habit keeps its id and gets its fields updated; a new one receives its id from
    // the controller. Either way the id is what the route returns.
    if (m_form.editing()) {
        id = m_form.habit->id;
        m_controller->updateHabit(id, m_form.updateFields(moments, now()));
    } else {
        const auto [name, options] = m_form.newHabit(moments, now());
        id = m_controller->createHabit(name, options);
    }
    // Not saved (the user was told why): the editor stays open with what was typed.
    if (m_controller->storeWriteFailed()) return;
    closeRoute(this, id);
}

void HabitEditor::pickEmoji() {
    // The picker answers after this method has returned, and the editor may be gone by then. The
    // other pickers use the same guard.
    QPointer<HabitEditor> self(this);
    // An icon stored as a glyph key is not an emoji, so the picker opens with nothing selected.
    const std::optional<QString> current = isHabitEmoji(m_form.icon) ? std::optional<QString>(m_form.icon) : std::nullopt;
    // The namespace is written out because the member of the same name hides the free function.
    verdanel::pickEmoji(
        this, current,
        [self](std::optional<QString> chosen) {
            if (!self || !chosen) return;
            self->change([&](HabitForm& f) { f.icon = *chosen; });
        },
        habitEmojiSuggestions());
}

// The choice comes back as one string: an area's id, an empty text for no area, or "+" for a new
// one. The tiles that send it and the callback that reads it must agree on these.
void HabitEditor::pickArea() {
    if (!m_controller) return;
    const QList<TaskList> areas = m_controller->areas();
    const std::optional<QString> current = m_form.areaId;
    QPointer<HabitEditor> self(this);
    ChoicesOptions o;
    o.title = QStringLiteral("Área");
    o.titleOnMobile = true;
    showChoices(
        this,
        [areas, current](QWidget* ctx) {
            QList<QWidget*> tiles;
            const TolvaTokens& t = activeTheme().tokens;
            const auto tile = [ctx](QWidget* leading, const QString& title, const QString& value, const QString& key,
                                    QWidget* trailing, std::optional<QColor> color) {
                auto* row = new PropertyRow(leading, {}, {});
                row->bordered = false;
                row->cross->hide();
                // Position 2 is after the leading element and the title and before the hidden
                // cross. The cast relies on PropertyRow using a horizontal layout.
                if (trailing) static_cast<QHBoxLayout*>(row->layout())->insertWidget(2, trailing);
                row->title->setText(title);
                if (color) {
                    QPalette pal = row->title->palette();
                    pal.setColor(QPalette::WindowText, *color);
                    row->title->setPalette(pal);
                }
                row->setObjectName(key);
                row->setContentsMargins(12, 0, 12, 0);
                // Closing from the row finds the route of the list it sits in, not that of the
                // editor, so the editor stays open.
                QObject::connect(row, &QAbstractButton::clicked, row, [row, value] { closeRoute(row, value); });
                Q_UNUSED(ctx);
                return row;
            };
            for (const TaskList& a : areas) {
                auto* box = new QWidget;
                box->setFixedSize(28, 28);
                auto* glyph = new ListGlyph(a, 20, false, box);
                // Centres the glyph in its box: one 20 wide is moved by (28 - 20) / 2 = 4.
                glyph->move((28 - glyph->sizeHint().width()) / 2, (28 - glyph->sizeHint().height()) / 2);
                QWidget* check = nullptr;
                if (current && *current == a.id) check = new TolvaIcon(kCheck, 20.0, t.accent);
                tiles << tile(box, a.displayName(), a.id, keys::habitAreaChoice(a.id), check, std::nullopt);
            }
            // The tile that clears the area is offered when there is one to clear.
            if (current)
                tiles << tile(new PropertyIcon(kMinus), QStringLiteral("Sin área"), QString(), keys::habitAreaChoice(u""),
                              nullptr, std::nullopt);
            tiles << tile(new PropertyIcon(kAdd, t.accent), QStringLiteral("Nueva área…"), QStringLiteral("+"),
                          keys::habitAreaNew(), nullptr, t.accent);
            return tiles;
        },
        [self](RouteResult r) {
            // No result means that the list was closed without a choice, and the form stays as it
            // was.
            if (!self || !r) return;
            const QString value = r->toString();
            if (value == QLatin1String("+")) {
                createAreaFlow(self, [self](std::optional<QString> id) {
                    // Creating an area is a second wait for the user, so the editor is checked
                    // again before the new id is used.
                    if (self && id) self->change([&](HabitForm& f) { f.areaId = *id; });
                });
            } else if (value.isEmpty()) {
                self->change([](HabitForm& f) { f.areaId.reset(); });
            } else {
                self->change([&](HabitForm& f) { f.areaId = value; });
            }
        },
        o);
}

void HabitEditor::pickReminder() {
    QPointer<HabitEditor> self(this);
    showTimePicker(this, m_form.reminderPickerTime(), [self](std::optional<QTime> time) {
        if (self && time) self->change([&](HabitForm& f) { f.setReminder(*time); });
    });
}

void HabitEditor::pickStartDate() {
    const QDateTime now = this->now();
    DatePickerOptions o;
    o.first = QDate(2015, 1, 1);
    // The latest day on offer is today in local time, so a start in the future cannot be picked.
    o.last = now.toLocalTime().date();
    o.today = o.last;
    QPointer<HabitEditor> self(this);
    showDatePicker(
        this, m_form.startPickerDay(now),
        [self](std::optional<QDate> day) {
            // The time is read again when the day is chosen, since the picker may have been open
            // for a while.
            if (self && day) self->change([&](HabitForm& f) { f.setStartDate(*day, self->now()); });
        },
        o);
}

void HabitEditor::pickStartTime() {
    const QDateTime start = m_form.startedAtFor(now());
    QPointer<HabitEditor> self(this);
    // Hands over hours and minutes alone, without the seconds of the stored start.
    showTimePicker(this, QTime(start.time().hour(), start.time().minute()), [self](std::optional<QTime> time) {
        if (self && time) self->change([&](HabitForm& f) { f.setStartTime(*time, self->now()); });
    });
}

void HabitEditor::pickEndDate() {
    DatePickerOptions o;
    o.first = QDate(2020, 1, 1);
    o.last = QDate(2100, 1, 1);
    o.today = now().toLocalTime().date();
    QPointer<HabitEditor> self(this);
    showDatePicker(
        this, m_form.endDateFor(now()),
        [self](std::optional<QDate> day) {
            // No choice leaves the end date as it was. The mode is not touched here, because this
            // button shows in date mode.
            if (self && day) self->change([&](HabitForm& f) { f.endDate = *day; });
        },
        o);
}

void HabitEditor::setSheet(bool sheet) {
    if (sheet == m_sheet) return;
    // The fields stay as they are, with what was entered; the margins and the footer change.
    m_sheet = sheet;
    Parts& ps = *m_parts;
    const int side = m_sheet ? 16 : 24;
    if (QLayout* head = ps.header->layout()) head->setContentsMargins(side, m_sheet ? 4 : 20, side - 8, 12);
    if (QLayout* col = ps.body->layout()) col->setContentsMargins(side, 16, side, 16);
    // build() installs a vertical box on the editor, which is what this cast relies on.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // Taken before the footer is removed, because losing its parent would also lose the record of
    // which widget had the focus.
    QWidget* focus = window() ? window()->focusWidget() : nullptr;
    const bool footerFocus = focus && ps.footer->isAncestorOf(focus);
    outer->removeWidget(ps.footer);
    ps.footer->hide();
    // Detached right away so that a search by key does not find the old save button next to the
    // new one; both have the same object name. The deletion waits for the event loop in case one
    // of its buttons is still handling an event.
    ps.footer->setParent(nullptr);
    ps.footer->deleteLater();
    buildFooter();
    outer->addWidget(ps.footer);
    refresh();
    // Focus from any button of the old footer goes to the save button, the one that both footers
    // have.
    if (footerFocus) ps.save->setFocus(Qt::OtherFocusReason);
    // The field being typed in stays in sight, from the form's top when it fits there.
    if (focus && ps.body->isAncestorOf(focus)) {
        QPointer<QScrollArea> scroll(ps.scroll);
        QPointer<QWidget> field(focus);
        // Waits one turn of the event loop so that the new margins and size are laid out before
        // anything is measured. By then either widget may be gone, hence the guarded pointers.
        QTimer::singleShot(0, this, [scroll, field] {
            if (!scroll || !field || !scroll->widget()) return;
            // The field's lower edge in body coordinates: at 300 in a viewport 500 high the form
            // returns to its top, at 700 it scrolls just enough to show the field.
            const int bottom = field->mapTo(scroll->widget(), QPoint(0, field->height())).y();
            if (bottom <= scroll->viewport()->height()) scroll->verticalScrollBar()->setValue(0);
            else scroll->ensureWidgetVisible(field);
        });
    }
}

Route* showHabitEditor(QWidget* context, const HabitEditorArgs& args, std::function<void(std::optional<QString>)> done) {
    QWidget* window = context ? context->window() : nullptr;
    // Without a context or window the editor takes the sheet form.
    const bool wide = window && window->width() >= kHabitEditorWideFrom;
    RouteDone finish = resultAs<QString>(std::move(done));
    // The editor finds the controller through the scope of the overlay's window.
    OverlayHost* host = OverlayHost::of(context);
    auto* editor = new HabitEditor(args, !wide, host);
    // Guarded because the editor belongs to the overlay once it is shown and may be deleted apart
    // from this function.
    QPointer<HabitEditor> made(editor);
    const bool fresh = !args.habit;
    DialogOrSheet forms;
    // Called when the window crosses between the two forms. The same editor is kept and adapted,
    // so nothing entered is lost.
    forms.reshape = [](QWidget* core, bool sheet) {
        if (auto* e = qobject_cast<HabitEditor*>(core)) e->setSheet(sheet);
    };
    forms.dialog = [fresh](DialogSurface*, QWidget* core) {
        QPointer<HabitEditor> sized(qobject_cast<HabitEditor*>(core));
        OverlayOptions o;
        o.size = [sized](QSize win) {
            const int w = std::min(500, win.width() - 32);
            const int h = sized ? sized->naturalHeight(w) + 3 : 600;
            // The content's height, but at most 680 and at least 64 less than the window: in a
            // window 700 high the limit is 636, and a taller form scrolls.
            return QSize(w, std::min({h, 680, win.height() - 64}));
        };
        o.followContent = true;
        // A new habit starts in the name field; when editing, no field is singled out.
        if (fresh && sized) o.initialFocus = sized->findChild<QLineEdit*>(keys::habitNameField());
        return o;
    };
    Route* route = showDialogOrSheet(context, editor, forms, std::move(finish));
    if (!wide && made && fresh) {
        QPointer<QLineEdit> name = made->findChild<QLineEdit*>(keys::habitNameField());
        name->setFocus();
        // Asks for the focus again after one turn of the event loop, in case showing the sheet has
        // moved it elsewhere in the meantime.
        QTimer::singleShot(0, name, [name] {
            if (name) name->setFocus();
        });
    }
    return route;
}

// Registers the editor and the area dialogs with the pages that open them, which call through
// slots and need not include this code. A slot that is already filled is kept, so a second call
// changes nothing and an earlier replacement stands.
void fillHabitEditorSlots() {
    HabitsPageSlots& page = habitsPageSlots();
    if (!page.showHabitEditor)
        page.showHabitEditor = [](QWidget* context, const std::optional<QString>& areaId,
                                  const std::optional<QString>& momentId) {
            // The habit is left out, which makes this a new one; the area and the moment are
            // passed on as starting values.
            showHabitEditor(context, HabitEditorArgs{std::nullopt, areaId, momentId});
        };
    HomeSlots& home = homeSlots();
    if (!page.editHabit)
        page.editHabit = [](QWidget* context, const Habit& habit) { showHabitEditor(context, HabitEditorArgs{habit}); };
    if (!home.showHabitEditor) home.showHabitEditor = [](QWidget* context) { showHabitEditor(context, {}); };
    if (!home.createAreaFlow) home.createAreaFlow = [](QWidget* context) { createAreaFlow(context); };
    if (!home.showListComposer)
        home.showListComposer = [](QWidget* context, std::function<void(std::optional<NewListResult>)> done) {
            AreaComposerOptions o;
            // The same composer serves both purposes; this flag asks for a list where an area
            // would be the default.
            o.isList = true;
            showAreaComposerDialog(context, std::move(done), o);
        };
}

}  // namespace verdanel
