/*
 * Shows a command palette as an overlay card, with a search field over grouped entries, and
 * carries out the entry that is chosen. Typed text and store changes both go through rebuild,
 * which hands the source to the model, and refreshRows then mirrors the model's entries and
 * selection in a keyed column of rows. Arrow keys and pointer moves change only the model's
 * selection. Enter or a click records the entry's command and closes the route, after which the
 * callback given to showCommandPalette receives the command. carryOutCommand turns that command
 * into calls on the home screen.
 */
#include "ui/shell/palette_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/quick_add_requests.h"
#include "ui/kit/shadows.h"
#include "ui/kit/tolva_card.h"
#include "ui/shell/home_model.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/home_slots.h"

namespace verdanel {

namespace {

constexpr int kCardWidth = 560;
// Caps the search row, divider and list together; a longer list scrolls inside the card.
constexpr int kCardMaxHeight = 480;
// Where the card sits in the window: 24 from the sides, 64 from the top and the bottom.
constexpr int kSideInset = 24;
constexpr int kTopInset = 64;
constexpr IconGlyph kSearchGlyph{0xE30D};
constexpr IconGlyph kEnterGlyph{0xE055};
constexpr int kRowPadX = 10;
constexpr int kRowPadY = 6;
constexpr int kTrailing = 16;

// Room around the card for its raised shadows.
QMargins shadowRoom() {
    // The light tokens are used in both themes, so the geometry does not move when the theme
    // changes. Each side is rounded up, so an extent of 10.2 gives 11 and the shadow's edge is not
    // cut off.
    const QMarginsF m = shadowExtent(TolvaTokens::light().raised);
    return QMargins(int(std::ceil(m.left())), int(std::ceil(m.top())), int(std::ceil(m.right())),
                    int(std::ceil(m.bottom())));
}

// Selection changes the weight but not the size. Row heights are measured with the selected
// weight, see entryTextHeight.
TextStyle titleStyle(bool selected) {
    return activeTheme().text.bodyMedium.withSize(14).withWeight(selected ? 600 : 400).withColor(
        activeTheme().tokens.ink);
}

TextStyle subtitleStyle() {
    return activeTheme().text.bodySmall.withSize(12).withColor(activeTheme().tokens.inkMuted);
}

// A list's or a filter's glyph at 18, centred in a box 28 wide.
class GlyphSlot : public QWidget {
public:
    GlyphSlot(const GlyphChoice& choice, QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(28, 28);
        auto* glyph = new GlyphBox(choice, 18, this);
        glyph->move((28 - glyph->width()) / 2, (28 - glyph->height()) / 2);
    }
};

// The returned widget belongs to `parent` and is never null. Its width decides where the row's
// text starts, and its height is part of the row's height.
QWidget* makeLeading(const PaletteLeading& leading, QWidget* parent) {
    const TolvaTokens t = TolvaTokens::of(parent);
    switch (leading.kind) {
    case PaletteLeading::Kind::navTile: return new NavIconTile(leading.icon, false, parent);
    case PaletteLeading::Kind::glyph: return new GlyphSlot(leading.glyph, parent);
    case PaletteLeading::Kind::task: {
        // The leading element carries its state in the icon: the filled font is taken as a done
        // task and gets the accent colour.
        const bool done = leading.icon.font == IconFont::fill;
        auto* icon = new TolvaIcon(leading.icon, 20, done ? t.accent : t.inkFaint, {}, parent);
        icon->setFixedSize(24, 24);
        return icon;
    }
    case PaletteLeading::Kind::property: return new PropertyIcon(leading.icon, std::nullopt, parent);
    }
    // Reached only by a kind outside the cases above; an empty widget keeps the result usable for
    // the row.
    return new QWidget(parent);
}

// One entry: its leading element, the title over the subtitle, and on the selected row the mark
// of what Enter chooses. The pointer moving over it selects it; a click chooses it.
class PaletteRow : public QWidget {
public:
    PaletteRow(std::function<void(PaletteRow*)> onHover, std::function<void(PaletteRow*)> onChoose, QWidget* parent)
        : QWidget(parent), m_onHover(std::move(onHover)), m_onChoose(std::move(onChoose)) {
        // Without tracking, move events would come only while a button is held, and hovering would
        // select nothing.
        setMouseTracking(true);
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    // The row's position in the model's entries, rewritten on every refresh because a row is keyed
    // by its entry's id and can move to another position. It is -1 until the first refresh, a
    // value that choose ignores.
    int index = -1;

    // Brings the row to a new entry and selection, doing only the work the difference calls for. A
    // new leading element replaces the child widget, a subtitle that appears or goes changes the
    // height, and any other change just repaints.
    void set(const PaletteEntry& entry, bool selected) {
        // Compared before m_entry is overwritten below. The length of the texts does not matter
        // here, since each takes a single line.
        const bool relayout = !m_leading || !m_entry || m_entry->leading != entry.leading ||
                              m_entry->subtitle.has_value() != entry.subtitle.has_value();
        if (!m_leading || !m_entry || m_entry->leading != entry.leading) {
            delete m_leading;
            m_leading = makeLeading(entry.leading, this);
            // The moves and clicks over the icon have to reach the row, which is the widget that
            // tracks the pointer.
            m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            m_leading->show();
        }
        const bool changed = !m_entry || *m_entry != entry || m_selected != selected;
        m_entry = entry;
        m_selected = selected;
        setAccessibleName(entry.title);
        if (relayout) {
            setFixedHeight(sizeHint().height());
            placeLeading();
        }
        if (changed) update();
    }
    bool selected() const { return m_selected; }

    // The taller of the text and the leading element, plus the padding above and below. For
    // example, text 17 high beside a 28-high tile gives 28 + 2 * 6 = 40.
    QSize sizeHint() const override {
        const int text = entryTextHeight();
        const int lead = m_leading ? m_leading->height() : 28;
        return {200, std::max(text, lead) + 2 * kRowPadY};
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeLeading(); }
    void mouseMoveEvent(QMouseEvent*) override {
        if (m_onHover) m_onHover(this);
    }
    // Accepting the press makes this row the receiver of the matching release; QWidget's default
    // would pass the press on to the parent.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Letting go outside the row cancels the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onChoose) m_onChoose(this);
    }
    void paintEvent(QPaintEvent*) override {
        if (!m_entry) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        if (m_selected) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 10, 10);
            p.fillPath(path, t.selection);
        }
        // The text starts after the leading element: with a 28-wide tile at 10 + 28 + 12 = 50,
        // with a 24-wide task icon at 46.
        const int left = kRowPadX + (m_leading ? m_leading->width() : 0) + 12;
        // Room for the Enter mark is kept on unselected rows too, so the title's available width
        // does not change as the selection moves.
        const int right = width() - kRowPadX - kTrailing - 8;
        const TextOptions one{Qt::AlignLeft | Qt::AlignTop, 1, false};
        const TextStyle title = titleStyle(m_selected).withColor(t.ink);
        const TextStyle sub = subtitleStyle().withColor(t.inkMuted);
        // A fixed sample is measured instead of the real text, so the line height does not depend
        // on which letters a title has. entryTextHeight uses the same sample, which keeps the
        // painted lines in step with the row's height.
        const double titleH = measureText(QStringLiteral("Ag"), title, -1, one).height();
        const double subH = m_entry->subtitle ? measureText(QStringLiteral("Ag"), sub, -1, one).height() : 0;
        // Centres title and subtitle as one block: in a row 48 high with lines of 20 and 16, the
        // title starts at (48 - 36) / 2 = 6.
        double y = (height() - titleH - subH) / 2.0;
        drawText(p, QRectF(left, y, std::max(0, right - left), titleH), m_entry->title, title, one);
        if (m_entry->subtitle)
            drawText(p, QRectF(left, y + titleH, std::max(0, right - left), subH), *m_entry->subtitle, sub, one);
        if (m_selected)
            TolvaIcons::paint(p, QRectF(width() - kRowPadX - kTrailing, (height() - kTrailing) / 2.0, kTrailing, kTrailing),
                              kEnterGlyph, kTrailing, t.accent);
    }

private:
    // Measured as if selected whatever the current state, so that selecting a row cannot change
    // its height and shift the rows below it.
    int entryTextHeight() const {
        const TextOptions one{Qt::AlignLeft | Qt::AlignTop, 1, false};
        double h = measureText(QStringLiteral("Ag"), titleStyle(true), -1, one).height();
        if (m_entry && m_entry->subtitle) h += measureText(QStringLiteral("Ag"), subtitleStyle(), -1, one).height();
        return int(std::ceil(h));
    }
    void placeLeading() {
        if (m_leading) m_leading->move(kRowPadX, (height() - m_leading->height()) / 2);
    }

    std::function<void(PaletteRow*)> m_onHover;
    std::function<void(PaletteRow*)> m_onChoose;
    // Empty until the first call of set; until then nothing is painted.
    std::optional<PaletteEntry> m_entry;
    bool m_selected = false;
    QWidget* m_leading = nullptr;
};

// The application's style without the panel of line edits.
class BareFieldStyle : public QProxyStyle {
public:
    // Both primitives have to be dropped, the panel with its background and the frame around it.
    // Everything else goes on to the base style.
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        if (pe == PE_PanelLineEdit || pe == PE_FrameLineEdit) return;
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }
};

// A 1 px line in `border`.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), TolvaTokens::of(this).border); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

PaletteDialog::PaletteDialog(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    const TolvaTokens t = TolvaTokens::of(parent);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_searchRow = new QWidget(body);
    auto* search = new QHBoxLayout(m_searchRow);
    search->setContentsMargins(18, 14, 18, 14);
    search->setSpacing(12);
    m_searchIcon = new TolvaIcon(kSearchGlyph, 20, t.inkFaint, {}, m_searchRow);
    search->addWidget(m_searchIcon);
    m_field = new QLineEdit(m_searchRow);
    m_field->setObjectName(keys::paletteSearch());
    m_field->setFrame(false);
    // Bare text on the card: the kit's style gives frameless fields a panel, this one has none.
    auto* bare = new BareFieldStyle;
    // QWidget::setStyle does not take ownership, so the field is made the style's parent and the
    // two are destroyed together.
    bare->setParent(m_field);
    m_field->setStyle(bare);
    m_field->setPlaceholderText(palette_text::kHint);
    QFont font = activeTheme().font;
    font.setPixelSize(16);
    m_field->setFont(font);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The keyboard focus stays in the field while the list is navigated, so the arrow and Enter
    // keys are caught here before the line edit handles them.
    m_field->installEventFilter(this);
    search->addWidget(m_field, 1);
    column->addWidget(m_searchRow);

    m_divider = new Divider(body);
    column->addWidget(m_divider);

    m_scroll = new QScrollArea(body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(8, 4, 8, 8);
    innerLayout->setSpacing(0);
    m_column = new KeyedColumn(inner);
    innerLayout->addWidget(m_column);
    // Takes up the spare height when the rows are shorter than the viewport, which keeps them at
    // the top.
    innerLayout->addStretch();
    m_scroll->setWidget(inner);
    inner->setAutoFillBackground(false);  // setWidget turns it on
    column->addWidget(m_scroll, 1);

    m_empty = new QLabel(body);
    m_empty->setObjectName(keys::paletteNoResults());
    // Characters such as < in the message are shown as they are and not read as markup.
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(18, 16, 18, 18);
    m_empty->setFont(activeTheme().font);
    m_empty->hide();
    column->addWidget(m_empty);

    m_card = new TolvaCard(body, QMargins(), 16, true, this);
    m_card->setObjectName(keys::palette());

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.setText(text);
        rebuild(false);
    });
    // The callback runs on the controller's changes and reads the store again. The test against
    // `this` is there because window() returns the dialog itself while it has no parent, and its
    // own width says nothing about the shell's.
    m_controller = AppScope::of<AppController>(this, [this] {
        // The palette belongs to the desktop shell: a window narrowed to the mobile one closes it,
        // choosing nothing.
        if (QWidget* w = window(); w && w != this && w->width() < home_layout::kDesktopWidth) {
            closeRoute(this);
            return;
        }
        rebuild(true);
    });
    // Comes last, since rebuild touches the field, the list, the empty label and the controller
    // set up above.
    rebuild(true);
}

QSize PaletteDialog::sizeHint() const {
    const QMargins room = shadowRoom();
    return {kCardWidth + room.left() + room.right(), contentHeight() + room.top() + room.bottom()};
}

// The card's height without the shadow room: the search row, 1 for the divider, then either the
// list or the empty message. A search row of 50 with 600 of rows gives 651, which is cut to 480.
// The model decides which part counts, not the widgets' visibility.
int PaletteDialog::contentHeight() const {
    int h = m_searchRow->sizeHint().height() + 1;
    if (m_model.entries().isEmpty()) h += m_empty->sizeHint().height();
    else h += m_scroll->widget()->sizeHint().height();
    return std::min(h, kCardMaxHeight);
}

void PaletteDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_card->setGeometry(rect().marginsRemoved(shadowRoom()));
}

// Resizes the dialog to its content within what the host leaves free. With shadow room of 30 above
// and below, the dialog sits at y = 34; in a host 700 high, room is 700 - 34 - 34 = 632, so the
// card ends at most at 636, 64 above the host's bottom.
void PaletteDialog::fitHeight() {
    QWidget* host = parentWidget();
    if (!host) return;
    // The card keeps 64 free below it, like above it.
    const int room = host->height() - y() - std::max(0, kTopInset - shadowRoom().bottom());
    // A host too small for the insets gives a negative room, which becomes a height of 0.
    const int h = std::max(0, std::min(sizeHint().height(), room));
    if (h != height()) resize(width(), h);
}

// Called on every rebuild, because the palettes set here hold fixed colours that would otherwise
// stay those of the earlier theme.
void PaletteDialog::applyColours() {
    const TolvaTokens t = TolvaTokens::of(this);
    m_searchIcon->setColor(t.inkFaint);
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Text, t.ink);
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, t.inkFaint);
    m_field->setPalette(pal);
    QPalette emptyPal = m_empty->palette();
    emptyPal.setColor(QPalette::WindowText, t.inkMuted);
    m_empty->setPalette(emptyPal);
}

// Feeds the model and then the rows. `readStore` asks for the lists, filters and island name to be
// read again; a text change passes false and reuses the ones held in m_source.
void PaletteDialog::rebuild(bool readStore) {
    applyColours();
    PaletteSource& source = m_source;
    source.dark = activeTheme().brightness == Brightness::dark;
    // Without a controller the palette still works on whatever the source holds by default.
    if (!m_controller) {
        m_model.build(source);
        refreshRows();
        return;
    }
    // Built as it opens, as the store changes and as the text changes: a failed read is told
    // once and the palette shows what it had. A key typed reads only the search's first tasks;
    // the lists, filters and island name are those read at the last change.
    QPointer<AppController> controller = m_controller;
    controller->guardReads([&] {
        if (readStore || !m_sourceRead) {
            // Cleared before the reads and set only after all three. If one of them breaks off the
            // block, the flag stays false and the next rebuild reads again, even one caused by
            // typing.
            m_sourceRead = false;
            source.islandName = controller->islandName();
            source.lists = controller->lists();
            source.filters = controller->filters();
            m_sourceRead = true;
        }
        // The function is stored in m_source and so outlives this call. It holds a guarded pointer
        // and finds no tasks once the controller is gone.
        source.searchTasks = [controller](const QString& q) {
            return controller ? controller->searchTasks(q, kPaletteTaskLimit) : QList<Task>();
        };
        m_model.build(source);
        // Kept inside the guard, so a read that breaks off leaves the rows on screen as they were.
        refreshRows();
    });
}

// Describes the wanted column as a flat list of headings and rows, each with a key, a way to
// create it and, for rows, a way to update it. Runs after every change of the entries or of the
// selection.
void PaletteDialog::refreshRows() {
    const QList<PaletteEntry>& entries = m_model.entries();
    QList<KeyedColumn::Entry> wanted;
    // The upper bound, reached when each entry has a heading of its own.
    wanted.reserve(entries.size() * 2);
    QPointer<PaletteDialog> self(this);
    for (int i = 0; i < entries.size(); ++i) {
        const PaletteEntry& e = entries[i];
        // A heading is put wherever the section differs from the entry before, so entries of one
        // section must be adjacent or its heading appears twice. Sections A, A, B give heading,
        // row, row, heading, row.
        if (i == 0 || entries[i - 1].section != e.section) {
            const QString section = e.section;
            wanted.append({keys::paletteHeading(e.id),
                           [section] { return new SectionHeader(section, QMargins(10, 12, 10, 6)); }, {}});
        }
        const bool selected = i == m_model.selected();
        // The creating function makes a blank row and the updating one fills it. The row's
        // callbacks read r->index when they fire instead of capturing `i`, because the same row
        // can later stand at another position.
        wanted.append({keys::paletteRow(e.id),
                       [self] {
                           return new PaletteRow([self](PaletteRow* r) { if (self) self->hovered(r->index); },
                                                 [self](PaletteRow* r) { if (self) self->choose(r->index); },
                                                 nullptr);
                       },
                       [e, i, selected](QWidget* w) {
                           // The cast holds because the creating function under this key makes
                           // nothing but a PaletteRow. The entry was captured by value, so the
                           // updater does not depend on the model's list staying unchanged.
                           auto* row = static_cast<PaletteRow*>(w);
                           row->index = i;
                           row->set(e, selected);
                       }});
    }
    m_column->setEntries(wanted);

    const auto none = m_model.noResults();
    m_scroll->setVisible(!none);
    m_divider->setVisible(true);
    m_empty->setVisible(none.has_value());
    if (none) m_empty->setText(*none);
    updateGeometry();
    // Has to follow the steps above: the height is computed from the rows and the message just
    // set.
    fitHeight();
}

void PaletteDialog::hovered(int index) {
    // Move events arrive for every small step of the pointer; the rows are refreshed only when the
    // model reports a change.
    if (!m_model.hover(index)) return;
    refreshRows();
}

void PaletteDialog::choose(int index) {
    // Turns away a row that has no index yet and an index beyond a list that has since become
    // shorter.
    if (index < 0 || index >= m_model.entries().size()) return;
    // Stored before the route closes, since the callback in showCommandPalette reads it from the
    // dialog.
    m_chosen = m_model.entries()[index].command;
    closeRoute(this, QVariant(true));
}

bool PaletteDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            if (key->key() == Qt::Key_Down) m_model.down();
            else m_model.up();
            // The rows are brought up to date first, so that the lookup below finds the row of the
            // new selection.
            refreshRows();
            if (QWidget* row = m_column->widget(keys::paletteRow(
                    m_model.entries().value(m_model.selected()).id)))
                m_scroll->ensureWidgetVisible(row, 0, 8);
            // Consumed, so the line edit does not act on the arrow as well.
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no entries Enter does nothing, but it is still consumed.
            if (!m_model.entries().isEmpty()) choose(m_model.selected());
            return true;
        default: break;
        }
    }
    // All other keys, including those that type text, go on to the field.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

Route* showCommandPalette(QWidget* context, std::function<void(std::optional<CommandResult>)> done) {
    OverlayHost* host = OverlayHost::of(context);
    // With no overlay host nothing opens, and `done` is not called.
    if (!host) return nullptr;
    auto* dialog = new PaletteDialog(host);
    const QMargins room = shadowRoom();
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.placement = OverlayPlacement::topCenter;
    // The inset applies to the dialog, whose edge is the shadow's and not the card's, so the
    // shadow room is subtracted. With 20 of room at the top the inset is 44 and the card itself
    // lands at 64. A shadow larger than the inset gives 0.
    o.inset = QMargins(std::max(0, kSideInset - room.left()), std::max(0, kTopInset - room.top()),
                       std::max(0, kSideInset - room.right()), std::max(0, kTopInset - room.bottom()));
    o.initialFocus = dialog->findChild<QLineEdit*>(keys::paletteSearch());
    QPointer<PaletteDialog> d(dialog);
    // `done` gets a command only if the route closed with a result, the dialog still exists and an
    // entry was chosen. Every other way of closing gives nullopt, so a caller can tell that
    // nothing was picked.
    return host->push(dialog, o, [d, done = std::move(done)](RouteResult result) {
        if (!done) return;
        if (result && d && d->chosen()) done(d->chosen());
        else done(std::nullopt);
    });
}

// Dispatches on the command's type at compile time, one branch for each kind. Steps put off to the
// next turn of the event loop use `home` as the timer's context, so they are dropped if the screen
// is destroyed first.
void carryOutCommand(HomeScreen* home, const CommandResult& command) {
    if (!home) return;
    QPointer<HomeScreen> self(home);
    const ViewRef myDay = SmartViewRef{SmartView::myDay};
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, OpenViewCommand>) {
                home->select(c.view);
            } else if constexpr (std::is_same_v<T, OpenTaskCommand>) {
                home->model().openTaskInList(c.listId, c.taskId);
            } else if constexpr (std::is_same_v<T, CreateCommand>) {
                const bool known = c.kind == QLatin1String("project") || c.kind == QLatin1String("area") ||
                                   c.kind == QLatin1String("habit");
                // A kind other than project, area or habit creates a list.
                home->create(known ? c.kind : QStringLiteral("list"));
            } else if constexpr (std::is_same_v<T, CreateFilterCommand>) {
                home->create(QStringLiteral("filter"));
            } else if constexpr (std::is_same_v<T, OpenSettingsCommand>) {
                home->openSettings();
            } else if constexpr (std::is_same_v<T, QuickAddCommand>) {
                // A section view or a search has no quick-add field: My Day has one.
                const ViewRef& view = home->model().view();
                if (!isTaskView(view) || view.is<SearchViewRef>()) home->select(myDay);
                // On the next turn, once the page of the view is on screen to answer it.
                QTimer::singleShot(0, home, [] { QuickAddRequests::instance().request(); });
            } else if constexpr (std::is_same_v<T, SuggestionsCommand>) {
                home->select(myDay);
                // Put off by one turn so that the switch to My Day is handled first.
                QTimer::singleShot(0, home, [self] {
                    const auto& slot = homeSlots().showMyDaySuggestions;
                    // The slot may be unset, in which case the command only opens My Day.
                    if (!self || !slot) return;
                    slot(self, [self](const QString& taskId) {
                        // The task can be picked long after the command ran, so the screen is
                        // checked again here.
                        if (self) self->openTask(taskId);
                    });
                });
            } else if constexpr (std::is_same_v<T, ToggleThemeCommand>) {
                // Goes by the brightness shown now and sets an explicit mode: dark becomes light,
                // anything else becomes dark.
                if (auto* controller = AppScope::read<AppController>(home))
                    controller->setThemeMode(activeTheme().brightness == Brightness::dark ? ThemeMode::light
                                                                                          : ThemeMode::dark);
            }
        },
        command);
}

void openCommandPaletteOn(HomeScreen* home) {
    if (!home) return;
    // The palette stays open for as long as the user likes, so its callback must not rely on the
    // screen still being there.
    QPointer<HomeScreen> self(home);
    showCommandPalette(home, [self](std::optional<CommandResult> result) {
        if (self && result) carryOutCommand(self, *result);
    });
}

}  // namespace verdanel
