/*
 * Lets the user pick an emoji in a dialog, by category or by searching names. pickEmoji() pushes
 * the dialog on the overlay host; every change of category or search text goes through refresh(),
 * which asks visibleEmojis() for the list and hands it to the grid. The names come from a resource
 * read once, on first use, and are folded the same way as the query so that accents and case don't
 * matter. A click in the grid emits picked, which closes the dialog with that emoji as its result.
 */
#include "ui/kit/emoji_picker.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

// An entry's position is its category number: 0 shows the suggestions, 1 to 8 are the categories
// of EmojiData. Reordering the list would pair labels with the wrong emojis.
const QList<EmojiCategory>& emojiCategoryBar() {
    static const QList<EmojiCategory> bar = {
        {IconGlyph{0xE6A3}, QStringLiteral("Sugeridos")},
        {IconGlyph{0xE437}, QStringLiteral("Caras y gente")},
        {IconGlyph{0xE649}, QStringLiteral("Animales y naturaleza")},
        {IconGlyph{0xE263}, QStringLiteral("Comida")},
        {IconGlyph{0xE717}, QStringLiteral("Actividades")},
        {IconGlyph{0xE003}, QStringLiteral("Viajes y lugares")},
        {IconGlyph{0xE2DD}, QStringLiteral("Objetos")},
        {IconGlyph{0xEC5F}, QStringLiteral("Símbolos")},
        {IconGlyph{0xE244, IconFont::fill}, QStringLiteral("Banderas")},
    };
    return bar;
}

const QStringList& defaultEmojiSuggestions() {
    // Exactly one space must separate the emojis, since split() would turn a double space into an
    // empty entry.
    static const QStringList list = QString::fromUtf8(
        "📝 🛒 🏠 💼 🎯 📚 💪 🍳 ✈️ 🎁 💡 🧹 🐶 🌿 🚗 💰 🎉 🩺 🎨 🛠️ ❤️ 📦 🌱 ⭐").split(u' ');
    return list;
}

// Lowercases first, because the table holds only lowercase letters, then replaces each accented
// letter by the one at the same position in `to`. The two strings must therefore stay equally
// long. "Árbol" becomes "arbol"; characters outside the table are kept.
QString foldEmojiText(const QString& text) {
    static const QString from = QString::fromUtf8("áàäâéèëêíìïîóòöôúùüûñç");
    static const QString to = QStringLiteral("aaaaeeeeiiiioooouuuunc");
    QString out = text.toLower();
    for (QChar& c : out) {
        if (c.unicode() < 0x80) continue;
        const qsizetype i = from.indexOf(c);
        if (i >= 0) c = to[i];
    }
    return out;
}

const EmojiData& EmojiData::instance() {
    static const EmojiData data;
    return data;
}

// Each line holds a category number, an emoji and a name, separated by tabs. Short lines are
// skipped, and so are numbers outside 1 to 8, which includes text that isn't a number, as toInt()
// gives 0 for it. Slot 0 stays empty, so the other slots can be indexed by category number. If the
// resource can't be opened, all lists stay empty.
EmojiData::EmojiData() : m_categories(9) {
    QFile f(QStringLiteral(":/verdanel/emoji/es.tsv"));
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString all = QString::fromUtf8(f.readAll());
    for (QStringView line : QStringView(all).split(u'\n', Qt::SkipEmptyParts)) {
        const auto parts = line.split(u'\t');
        if (parts.size() < 3) continue;
        const int c = parts[0].toInt();
        if (c < 1 || c > 8) continue;
        m_categories[c].append({parts[1].toString(), parts[2].toString()});
    }
    // Built once all lines are read, so search results come in category order, whatever the order
    // of the lines.
    for (int c = 1; c <= 8; ++c)
        for (const EmojiEntry& e : m_categories[c]) m_index.append({e.emoji, foldEmojiText(e.name)});
}

const QList<EmojiEntry>& EmojiData::category(int index) const {
    static const QList<EmojiEntry> none;
    return index >= 1 && index < m_categories.size() ? m_categories[index] : none;
}

// A query that isn't blank searches every category and ignores `category` and `suggestions`. Each
// of its words must occur somewhere in the folded name, in any order and also inside a word: "nav
// Árbol" becomes "nav" and "arbol" and would match the name "árbol de navidad". Otherwise the
// category's own list is returned.
QStringList visibleEmojis(const QString& query, int category, const QStringList& suggestions) {
    const QString q = foldEmojiText(query.trimmed());
    QStringList out;
    if (!q.isEmpty()) {
        static const QRegularExpression space(QStringLiteral("\\s+"));
        const QStringList words = q.split(space, Qt::SkipEmptyParts);
        for (const auto& [emoji, name] : EmojiData::instance().searchIndex())
            if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return name.contains(w); }))
                out << emoji;
        return out;
    }
    if (category == 0) return suggestions;
    for (const EmojiEntry& e : EmojiData::instance().category(category)) out << e.emoji;
    return out;
}

// --- Grid ---------------------------------------------------------------------------------------

namespace {
constexpr double kMaxCell = 46, kCellGap = 2, kGridPad = 12;
}

EmojiGrid::EmojiGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::emojiGrid());
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The enclosing scroll area asks heightForWidth() for the grid's height only when the policy
    // says that it depends on the width.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void EmojiGrid::setEmojis(const QStringList& emojis) {
    if (emojis == m_emojis) return;
    m_emojis = emojis;
    // Both are indexes into the old list. Resetting them keeps a press begun before the change
    // from picking whatever now has that index.
    m_pressed = m_hovered = -1;
    updateGeometry();
    update();
}

void EmojiGrid::setCurrent(const QString& current) {
    m_current = current;
    update();
}

// Rounding up gives the fewest columns whose cells are no wider than kMaxCell. At width 408 the
// inner width is 384, and (384 + 2) / (46 + 2) = 8.04 gives 9 columns; cellSide() then shares out
// the space as (384 - 8 * 2) / 9 = 40.9.
int EmojiGrid::columnsFor(int width) const {
    const double inner = std::max(0.0, width - 2 * kGridPad);
    return std::max(1, int(std::ceil((inner + kCellGap) / (kMaxCell + kCellGap))));
}

int EmojiGrid::columnCount() const { return columnsFor(width()); }

double EmojiGrid::cellSide() const {
    const int cols = columnCount();
    return std::max(0.0, (width() - 2 * kGridPad - (cols - 1) * kCellGap) / cols);
}

// Cells start kGridPad from the left but at 0 from the top. Painting and emojiAt() both rely on
// this rectangle, so what is drawn is what can be clicked.
QRectF EmojiGrid::cellRect(int index) const {
    if (index < 0 || index >= m_emojis.size()) return {};
    const int cols = columnCount();
    const double side = cellSide();
    return {kGridPad + (index % cols) * (side + kCellGap), (index / cols) * (side + kCellGap), side, side};
}

// Divides by the step to find the cell, then checks its rectangle, so the gaps count as no emoji.
// With cells of 40.9, x = 54 falls in column 0, whose cell ends at 52.9, and the result is -1.
// Positions left of the padding or above the grid are ruled out first, because int() rounds
// towards zero.
int EmojiGrid::emojiAt(const QPointF& pos) const {
    const int cols = columnCount();
    const double side = cellSide(), step = side + kCellGap;
    if (side <= 0 || pos.x() < kGridPad || pos.y() < 0) return -1;
    const int col = int((pos.x() - kGridPad) / step), row = int(pos.y() / step);
    if (col >= cols) return -1;
    const int index = row * cols + col;
    return index < m_emojis.size() && cellRect(index).contains(pos) ? index : -1;
}

// Repeats the sum of cellSide() for a width the grid may not have yet, and must be kept in step
// with it. At width 408, 24 emojis in 9 columns take 3 rows: 3 * 40.9 + 2 * 2 + 12, rounded up to
// 139. The padding is added once, for the bottom.
int EmojiGrid::heightForWidth(int width) const {
    if (m_emojis.isEmpty()) return 0;
    const int cols = columnsFor(width);
    const double side = std::max(0.0, (width - 2 * kGridPad - (cols - 1) * kCellGap) / cols);
    const int rows = int((m_emojis.size() + cols - 1) / cols);
    return int(std::ceil(rows * side + (rows - 1) * kCellGap + kGridPad));
}

QSize EmojiGrid::sizeHint() const { return {440 - 32, heightForWidth(440 - 32)}; }

void EmojiGrid::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const TextStyle style = TolvaType::emoji(24);
    const int cols = columnCount();
    const double step = cellSide() + kCellGap;
    if (step <= kCellGap) return;
    // Only the rows in the exposed area are drawn.
    const int firstRow = std::max(0, int(e->rect().top() / step));
    const int lastRow = int(e->rect().bottom() / step);
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 0; col < cols; ++col) {
            const int i = row * cols + col;
            // Cells are visited in index order, so nothing is left to draw after the first index
            // past the end.
            if (i >= m_emojis.size()) return;
            const QRectF r = cellRect(i);
            QColor fill;
            if (!m_current.isEmpty() && m_emojis[i] == m_current) fill = t.accentSoft;
            // The pressed fill replaces that of the current emoji, while the hover fill shows only
            // on a cell that has no other.
            if (i == m_pressed) fill = t.selection;
            else if (i == m_hovered && !fill.isValid()) fill = t.panelHigh;
            if (fill.isValid()) {
                QPainterPath path;
                path.addRoundedRect(r, 10, 10);
                p.fillPath(path, fill);
            }
            drawText(p, r, m_emojis[i], style, {Qt::AlignCenter, 1, false});
        }
}

void EmojiGrid::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_pressed = emojiAt(e->position());
    update();
}

// Picks only when the left button is released on the cell where it was pressed, so dragging off a
// cell cancels. The pressed index is cleared before the signal goes out, as its receiver may close
// the dialog.
void EmojiGrid::mouseReleaseEvent(QMouseEvent* e) {
    const int pressed = std::exchange(m_pressed, -1);
    update();
    if (e->button() == Qt::LeftButton && pressed >= 0 && emojiAt(e->position()) == pressed)
        emit picked(m_emojis[pressed]);
}

void EmojiGrid::mouseMoveEvent(QMouseEvent* e) {
    const int h = emojiAt(e->position());
    if (h != m_hovered) {
        m_hovered = h;
        update();
    }
}

void EmojiGrid::leaveEvent(QEvent*) {
    m_hovered = -1;
    update();
}

// --- Dialog -------------------------------------------------------------------------------------

namespace {

// One entry of the category bar: its glyph at 20, `accent` on `accentSoft` when selected.
class CategoryButton : public QAbstractButton {
public:
    CategoryButton(const EmojiCategory& entry, QWidget* parent) : QAbstractButton(parent), m_glyph(entry.glyph) {
        setCheckable(true);
        setToolTip(plainToolTip(entry.label));
        setAccessibleName(entry.label);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        if (isChecked() || underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 10, 10);
            p.fillPath(path, isChecked() ? t.accentSoft : t.panelHigh);
        }
        TolvaIcons::paint(p, rect(), m_glyph, 20, isChecked() ? t.accent : t.inkFaint);
    }

private:
    IconGlyph m_glyph;
};

// Stacks a header, the search field, the category bar or a small gap, and the grid or a "no match"
// label. The constructor builds them all, and refresh() decides which are visible. The dialog ends
// through closeRoute(): with an emoji from the grid, with an empty string from "Sin emoji", or
// without a result from the close button.
class EmojiDialog : public DialogSurface {
public:
    EmojiDialog(const std::optional<QString>& current, const QStringList& suggestions)
        : m_suggestions(suggestions) {
        setObjectName(keys::emojiDialog());
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        QVBoxLayout* col = column();

        auto* header = new QHBoxLayout;
        header->setContentsMargins(16, 16, 8, 8);
        header->setSpacing(4);
        QLabel* title = plainLabel(QStringLiteral("Elige un emoji"), th.text.titleMedium);
        title->setWordWrap(false);
        header->addWidget(title, 1);
        auto* none = dialogButton(ButtonVariant::text, QStringLiteral("Sin emoji"));
        none->setObjectName(keys::emojiNone());
        none->setGlyph(IconGlyph{0xE3DF});
        none->setProperty(kIconSizeProperty, 16.0);
        connect(none, &QAbstractButton::clicked, this, [this] { closeRoute(this, QString()); });
        header->addWidget(none);
        auto* close = new KitButton(ButtonVariant::icon);
        close->setObjectName(keys::emojiClose());
        close->setGlyph(glyph::kClose);
        close->setProperty(kIconSizeProperty, 20.0);
        close->setToolTip(plainToolTip(QStringLiteral("Cerrar")));
        close->setAccessibleName(QStringLiteral("Cerrar"));
        connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        header->addWidget(close);
        col->addLayout(header);

        auto* searchRow = new QHBoxLayout;
        searchRow->setContentsMargins(16, 0, 16, 0);
        m_search = new QLineEdit;
        m_search->setObjectName(keys::emojiSearch());
        m_search->setPlaceholderText(QStringLiteral("Buscar: casa, árbol, viaje…"));
        m_search->addAction(TolvaIcons::icon(IconGlyph{0xE30D}, t.inkFaint), QLineEdit::LeadingPosition);
        m_clear = m_search->addAction(TolvaIcons::icon(glyph::kClose, t.inkFaint), QLineEdit::TrailingPosition);
        m_clear->setObjectName(keys::emojiSearchClear());
        m_clear->setToolTip(QStringLiteral("Borrar"));
        m_clear->setVisible(false);
        // Clearing the field emits textChanged, and the refresh() connected below then brings the
        // categories back.
        connect(m_clear, &QAction::triggered, m_search, &QLineEdit::clear);
        connect(m_search, &QLineEdit::textChanged, this, [this] { refresh(); });
        searchRow->addWidget(m_search);
        col->addLayout(searchRow);

        m_bar = new QScrollArea;
        m_bar->setObjectName(keys::emojiCategoryBar());
        m_bar->setFrameShape(QFrame::NoFrame);
        m_bar->setFixedHeight(44);
        m_bar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_bar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* barInner = new QWidget;
        auto* barRow = new QHBoxLayout(barInner);
        barRow->setContentsMargins(12, 4, 12, 4);
        barRow->setSpacing(2);
        const auto& entries = emojiCategoryBar();
        for (int i = 0; i < entries.size(); ++i) {
            auto* b = new CategoryButton(entries[i], barInner);
            b->setObjectName(keys::emojiCategory(i));
            connect(b, &QAbstractButton::clicked, this, [this, i] { select(i); });
            m_categoryButtons << b;
            barRow->addWidget(b);
        }
        barRow->addStretch();
        m_bar->setWidget(barInner);
        m_bar->setWidgetResizable(true);
        // These calls must follow setWidget(), which turns on the inner widget's background fill;
        // without them the dialog's surface would be covered. The same goes for the grid below.
        m_bar->viewport()->setAutoFillBackground(false);
        barInner->setAutoFillBackground(false);
        col->addWidget(m_bar);
        m_searchGap = new QWidget;
        m_searchGap->setFixedHeight(8);
        col->addWidget(m_searchGap);

        m_grid = new EmojiGrid;
        m_grid->setCurrent(current.value_or(QString()));
        connect(m_grid, &EmojiGrid::picked, this, [this](const QString& e) { closeRoute(this, e); });
        m_scroll = new QScrollArea;
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidget(m_grid);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_grid->setAutoFillBackground(false);
        col->addWidget(m_scroll, 1);
        m_empty = plainLabel(QStringLiteral("Ningún emoji encaja"), th.text.bodyMedium.withColor(t.inkFaint));
        m_empty->setObjectName(keys::emojiNoMatch());
        m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_empty->setContentsMargins(32, 32, 32, 32);
        col->addWidget(m_empty, 1);
        // Comes last, because refresh() touches every widget created above.
        select(0);
    }

    QLineEdit* search() const { return m_search; }

private:
    void select(int index) {
        m_category = index;
        // Sets every button, the clicked one too: a click toggles a checkable button, so clicking
        // the selected category would otherwise leave it unchecked.
        for (int i = 0; i < m_categoryButtons.size(); ++i) m_categoryButtons[i]->setChecked(i == index);
        refresh();
    }

    // Brings the whole dialog in line with the search text and the category. Text of spaces only
    // counts as no search, the same test as in visibleEmojis(). m_category is left alone during a
    // search, so clearing the text returns to the category shown before. The list starts from the
    // top again each time, and either the grid or the "no match" label is visible, never both.
    void refresh() {
        const bool searching = !m_search->text().trimmed().isEmpty();
        m_clear->setVisible(searching);
        m_bar->setVisible(!searching);
        m_searchGap->setVisible(searching);
        const QStringList shown = visibleEmojis(m_search->text(), m_category, m_suggestions);
        m_grid->setEmojis(shown);
        m_scroll->verticalScrollBar()->setValue(0);
        m_scroll->setVisible(!shown.isEmpty());
        m_empty->setVisible(shown.isEmpty());
    }

    QStringList m_suggestions;
    int m_category = 0;
    QLineEdit* m_search;
    QAction* m_clear;
    QScrollArea* m_bar;
    QWidget* m_searchGap;
    QList<QAbstractButton*> m_categoryButtons;
    EmojiGrid* m_grid;
    QScrollArea* m_scroll;
    QLabel* m_empty;
};

}  // namespace

// `context` must not be null, since its window is read here. Only an absent `suggested` falls back
// to the default list; an empty one is kept, and the dialog then opens on the "no match" label.
Route* pickEmoji(QWidget* context, const std::optional<QString>& current,
                 std::function<void(std::optional<QString>)> done, const std::optional<QStringList>& suggested) {
    auto* dialog = new EmojiDialog(current, suggested.value_or(defaultEmojiSuggestions()));
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.inset = QMargins(16, 16, 16, 16);
    // At most 440 wide, leaving 16 on each side. The height is 560 in windows at least 640 high
    // and the window's less 32 in lower ones: 1000 x 800 gives 440 x 560, and 400 x 600 gives 368
    // x 568.
    o.size = [](QSize win) {
        const int maxH = win.height() >= 640 ? 560 : win.height() - 32;
        return QSize(std::min(440, win.width() - 32), std::max(0, std::min(maxH, win.height() - 32)));
    };
    // The field takes the focus only on wide windows, where no on-screen keyboard pops up.
    if (context->window()->width() >= kWideWindow) o.initialFocus = dialog->search();
    return OverlayHost::of(context)->push(dialog, o, resultAs<QString>(std::move(done)));
}

}  // namespace verdanel
