/*
 * Builds one column of the task board: a header, a scrolling list of cards, a placeholder for an
 * empty list and a field for adding tasks. BoardColumn::setModel is the entry for data; it hands
 * the model to the header and the inputs to the rows, whose factory makes BoardCards tied to the
 * column. Cards and columns are both dragged through the one DragController, and drop handlers
 * tell them apart by the payload's type. Drops, menus and additions are passed to the BoardView,
 * and the column does not alter its own model in response. Fades and insertion lines are cleared
 * when the controller signals that a drag finished.
 */
#include "ui/views/board_column.h"

#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/effects_layer.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/shadows.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/glyph_button.h"
#include "ui/tasks/task_actions.h"
#include "ui/tasks/task_buttons.h"
#include "ui/tasks/task_rows.h"
#include "ui/views/board_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kDoneGlyph{0xE184, IconFont::fill};  // check circle, filled
constexpr IconGlyph kHandleGlyph{0xEAE3};                // six dots
constexpr IconGlyph kMenuGlyph{0xE1FF};                  // three dots
constexpr IconGlyph kPlusGlyph{0xE3D5};
constexpr double kRadius = 14;
constexpr int kPad = 8;             // inside the column, around its parts
constexpr int kHeaderHeight = 40;
constexpr int kShadowRoom = 28;     // around a dragged card, for its shadow

TextStyle boldTitle(const QColor& color) { return TolvaType::titleStyle(color, 14, 700); }
TextStyle plainText(const QColor& color, double size, int weight = 400) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, size, weight);
    s.color = color;
    return s;
}
const TextOptions kOneLine{Qt::AlignLeft | Qt::AlignVCenter, 1, false};

// Scales the colour's own alpha instead of replacing it: a colour at 0.5 scaled by 0.55 ends at
// 0.275, so a translucent token stays translucent.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

// A dragged card: the card's picture raised over a shadow, held where it was grabbed. The drag
// controller puts a feedback's top-left at the pointer; this one steps back by the grab point.
class CardFeedback : public QWidget {
public:
    // `grab` is measured from the picture's top-left corner, not from the tile's. The feedback
    // ignores the mouse so it does not sit between the pointer and what lies beneath.
    CardFeedback(const QPixmap& card, QPoint grab) : m_card(card) {
        setObjectName(keys::boardCardFeedback());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        // A picture grabbed on a dense screen has more pixels than its logical size: 560 pixels at
        // ratio 2 are 280 units, which gives a widget 336 wide with the shadow's room on both
        // sides.
        const QSizeF size = card.deviceIndependentSize();
        resize(int(std::ceil(size.width())) + 2 * kShadowRoom, int(std::ceil(size.height())) + 2 * kShadowRoom);
        m_offset = grab + QPoint(kShadowRoom, kShadowRoom);
    }
    // The card's top-left in the window (the point a drop compares with a card's middle).
    QPoint cardTopLeft() const { return pos() + QPoint(kShadowRoom, kShadowRoom); }

protected:
    // Each move by the controller is followed by a step back of m_offset. With a grab at (50, 20)
    // the offset is (78, 48): a move to (400, 300) ends at (322, 252), the card is drawn from
    // (350, 280), and the grabbed point is under the pointer again. The inner move raises another
    // Move event, and m_adjusting keeps that one from stepping back once more.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Move && !m_adjusting) {
            m_adjusting = true;
            move(pos() - m_offset);
            m_adjusting = false;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card(QPointF(kShadowRoom, kShadowRoom), m_card.deviceIndependentSize());
        // A theme without raised shadows still gets a faint black one, so the card reads as
        // lifted.
        const QColor shadow = t.raised.isEmpty() ? QColor(0, 0, 0, 60) : t.raised.last().color;
        paintShadows(p, card.adjusted(0, 4, 0, -4), 12, {TolvaShadow{QPointF(0, 10), 22, shadow}});
        p.drawPixmap(card.topLeft(), m_card);
    }

private:
    QPixmap m_card;
    QPoint m_offset;
    bool m_adjusting = false;
};

// A dragged column: a raised chip with an accent border, the column's dot and its title; its
// top-left follows the pointer.
class ColumnFeedback : public QWidget {
public:
    ColumnFeedback(const QString& title, PhaseTone tone) : m_title(title), m_tone(tone) {
        setObjectName(keys::boardColumnFeedback());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        // The title is painted, not held by a label, so this property is how it can be read from
        // outside.
        setProperty("text", title);
        const QSizeF text = measureText(title, boldTitle(QColor()), -1, kOneLine);
        // Left margin 12, dot 8, gap 8, text, then 14: a text 100 wide gives a chip of 142.
        // Painting starts the text at 28 and leaves it 102, two more than it needs. Beyond 260 the
        // chip stops growing and the text gets what remains.
        m_chip = QSizeF(std::min(260.0, 12 + 8 + 8 + std::ceil(text.width()) + 14), 36);
        // The extra 16 lie only to the right and below, for the shadow. The chip itself stays at
        // (0, 0), because the widget's top-left is what follows the pointer.
        resize(int(m_chip.width()) + 16, int(m_chip.height()) + 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF chip(QPointF(0, 0), m_chip);
        if (!t.raised.isEmpty()) paintShadows(p, chip, 10, {TolvaShadow{QPointF(0, 4), 10, t.raised.last().color}});
        p.setPen(QPen(t.accent, 1.5));
        p.setBrush(t.card);
        p.drawRoundedRect(chip.adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(t.*m_tone.strong);
        p.drawEllipse(QRectF(12, chip.center().y() - 4, 8, 8));
        drawText(p, QRectF(28, 0, chip.width() - 28 - 12, chip.height()), m_title, boldTitle(t.ink), kOneLine);
    }

private:
    QString m_title;
    PhaseTone m_tone;
    QSizeF m_chip;
};

// The bar that marks, inside a column, where a card dropped on the column itself lands.
class EndBar : public QWidget {
public:
    explicit EndBar(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Four above, the bar's three and four below make 11; the rectangle in paintEvent relies
        // on this height.
        setFixedHeight(11);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TolvaTokens::of(this).accent);
        p.drawRoundedRect(QRectF(6, 4, width() - 12, 3), 1.5, 1.5);
    }
};

// The outlined placeholder of a column without cards.
class EmptyPlaceholder : public QWidget {
public:
    explicit EmptyPlaceholder(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedHeight(64);
    }
    void setText(const QString& text) {
        if (text == m_text) return;
        m_text = text;
        setProperty("text", text);
        update();
    }
    // Keeps its room but draws nothing: while a card hovers an empty column the column keeps
    // its height, so the pointer stays over it.
    void setBlank(bool blank) {
        // Painting is switched off rather than the widget hidden, since hiding it would take its
        // 64 pixels out of the column's layout.
        if (blank == m_blank) return;
        m_blank = blank;
        update();
    }
    bool isBlank() const { return m_blank; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_blank) return;
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(t.border, 1.2, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The inset is half the 1.2 pen, so the stroke is not cut at the sides, plus 4 of air
        // above and below.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 4.6, -0.6, -4.6), 10, 10);
        drawText(p, QRectF(rect()).adjusted(12, 0, -12, 0), m_text, plainText(t.inkFaint, 13),
                 {Qt::AlignCenter, 2, true});
    }

private:
    QString m_text;
    bool m_blank = false;
};

// The column's card list: a vertical scroll that asks for its cards' full height, so the
// column grows with them and scrolls only once the board's height runs out.
class CardScroll : public QScrollArea {
public:
    explicit CardScroll(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // The full height is read from the rows' minimumHeight, so this works only while that value
    // follows their content.
    QSize sizeHint() const override {
        const int h = widget() ? widget()->minimumHeight() : 0;
        return {100, h};
    }
    // Lets the layout squeeze the list and make it scroll: rows 300 high accept 72, while rows 40
    // high ask for 40 and leave no gap.
    QSize minimumSizeHint() const override {
        const int h = widget() ? widget()->minimumHeight() : 0;
        return {0, std::min(h, 72)};
    }
};

// The insertion line over a card that a dragged card would land next to.
class CardLine : public QWidget {
public:
    explicit CardLine(QWidget* parent) : QWidget(parent) {
        setObjectName(u"tablero-linea"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    QRectF strip;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintInsertionLine(p, strip, Qt::Vertical, TolvaTokens::of(this));
    }
};

}  // namespace

// --- Card ----------------------------------------------------------------------------------------

BoardCard::BoardCard(BoardColumn* column, QWidget* parent) : TaskTile(parent), m_column(column) {
    // The controller is shared, so every card hears this, not just the dragged one. That clears
    // both the fade on the source and a line left on whichever card was last hovered.
    connect(&DragController::instance(), &DragController::finished, this, [this] {
        setGraphicsEffect(nullptr);
        showSide(std::nullopt);
    });
}

// The line is normally a child of the rows, not of this card, so it would otherwise outlive the
// card.
BoardCard::~BoardCard() { delete m_line; }

// Two positions are kept: the global one measures how far the pointer has travelled, the local one
// tells which point of the tile was grabbed.
void BoardCard::mousePressEvent(QMouseEvent* e) {
    TaskTile::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
        m_pressAt = e->globalPosition();
        m_grab = e->position().toPoint();
    }
}

void BoardCard::mouseMoveEvent(QMouseEvent* e) {
    // The tile first: past the drag distance it gives up its long press.
    TaskTile::mouseMoveEvent(e);
    // The button state is checked because m_pressAt is not reset on release; a later move without
    // the button must not start a drag.
    if (!m_pressAt || !(e->buttons() & Qt::LeftButton) || DragController::instance().isActive()) return;
    // The distance is the sum of both axes: with a threshold of 10, a move of 6 across and 5 down
    // makes 11 and starts the drag.
    if ((e->globalPosition() - *m_pressAt).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before starting, so further moves of the same press cannot try again even when
    // startDrag declines.
    m_pressAt.reset();
    startDrag(e->globalPosition());
}

void BoardCard::startDrag(QPointF globalPos) {
    // A drag needs an editable board and a task with an id, since the drop refers to tasks by it.
    if (!m_column || !m_column->board() || !m_column->board()->model().canEdit || task().id.isEmpty()) return;
    // The card as it stands (its outer spacing left out), held at the point it was grabbed.
    const QRect card = tileLayout().card.toAlignedRect();
    // Taken before the fade below is applied, so the travelling picture is at full strength.
    QPixmap picture = grab(card);
    // The press is in tile coordinates and the picture begins at the card's box: a press at (60,
    // 24) on a card starting at (0, 4) becomes (60, 20).
    auto* feedback = new CardFeedback(picture, m_grab - card.topLeft());
    DragStart start;
    start.payload = QVariant::fromValue(task());
    start.feedback = feedback;
    QWidget* win = window();
    DragController::instance().start(this, start, win->mapFromGlobal(globalPos));
    // The card left in its place fades while it travels.
    if (DragController::instance().isActive()) {
        // Applied only when the controller really took the drag. The connection made in the
        // constructor removes it.
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.3);
        setGraphicsEffect(fade);
    }
}

// Column drags carry another payload type, so the type is tested before the value is read as a
// Task. Cards in the done column refuse, as there is no position to choose there; the column's own
// handler deals with such drops.
bool BoardCard::dragWillAccept(const QVariant& payload) {
    if (payload.metaType() != QMetaType::fromType<Task>() || !m_column || task().id.isEmpty()) return false;
    const BoardColumnModel& m = m_column->model();
    if (m.isDone() || !m.takesDrops) return false;
    const Task dragged = payload.value<Task>();
    return m_column->board()->takesTask(dragged) && cardTakes(dragged, task());
}

void BoardCard::dragEnter(const QVariant& payload, QPointF windowPos) { dragMove(payload, windowPos); }

void BoardCard::dragMove(const QVariant&, QPointF windowPos) {
    // The dragged card's top-left decides: above this card's middle it lands before it.
    QPointF corner = windowPos;
    // While a card is dragged the feedback's drawn corner is used, without its shadow margin. With
    // any other feedback the pointer itself decides.
    if (auto* f = dynamic_cast<CardFeedback*>(DragController::instance().feedback())) corner = f->cardTopLeft();
    const QRectF box = tileLayout().card;
    const QPointF local = mapFrom(window(), corner);
    // The position is taken relative to the card's box, not the tile, so outer spacing does not
    // move the middle: in a box 80 high, a corner 30 below its top is still before.
    showSide(dropSideAt(local.y() - box.top(), box.height(), box.height() > 0));
}

void BoardCard::dragLeave(const QVariant&) { showSide(std::nullopt); }

// The side is worked out again at the drop point, since the last move may have been elsewhere.
void BoardCard::dragDrop(const QVariant& payload, QPointF windowPos) {
    dragMove(payload, windowPos);
    // Must be read before showSide below resets m_side.
    const bool after = m_side == DropSide::after;
    showSide(std::nullopt);
    if (!m_column || !m_column->model().index) return;
    BoardDrop drop;
    drop.on = BoardDrop::On::card;
    drop.column = *m_column->model().index;
    drop.cardId = task().id;
    drop.after = after;
    // What the drop needs is already copied, and nothing of this card is used after the call, so
    // the board is free to rebuild its cards during it.
    QPointer<BoardView> board(m_column->board());
    board->dropTask(payload.value<Task>(), drop);
}

void BoardCard::showSide(std::optional<DropSide> side) {
    // An unchanged side needs no work unless the line has gone, for instance together with its
    // host; then it is built again.
    if (side == m_side && (!side || m_line)) return;
    m_side = side;
    if (!side) {
        // Later calls test m_line to learn whether a line exists, so it has to read as null after
        // this.
        delete m_line;
        return;
    }
    // Drawn on the rows, so the line may stand in the gap above or below the card.
    QWidget* host = parentWidget() ? parentWidget() : this;
    // The layout is in tile coordinates and the line in its host's, hence the mapping.
    const QRectF card = tileLayout().card.translated(mapTo(host, QPoint(0, 0)));
    const QRectF strip = insertionLineStrip(card, *side, Qt::Vertical, 0, 6);
    auto* line = static_cast<CardLine*>(m_line.data());
    if (!line) {
        line = new CardLine(host);
        m_line = line;
    }
    const QRect box = strip.toAlignedRect();
    // Widget geometry is whole pixels while the strip may be fractional. The rest is kept here: a
    // strip starting at 99.5 gets a box starting at 99 and is painted at 0.5.
    line->strip = strip.translated(-box.topLeft());
    line->setGeometry(box);
    line->raise();
    line->show();
    line->update();
}

// --- Header --------------------------------------------------------------------------------------

BoardColumnHeader::BoardColumnHeader(BoardColumn* column) : QWidget(column), m_column(column) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(kHeaderHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Asked when a drag of the header begins. An empty answer from the column means no drag, and
    // then the header must not fade either.
    DragController::makeDraggable(this, [this]() -> std::optional<DragStart> {
        std::optional<DragStart> s = m_column->headerDragStart();
        if (s) {
            // The header left in its place fades while its column travels.
            auto* fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0.4);
            setGraphicsEffect(fade);
        }
        return s;
    });
    connect(&DragController::instance(), &DragController::finished, this, [this] { setGraphicsEffect(nullptr); });
}

void BoardColumnHeader::setModel(const BoardColumnModel& model) {
    // Only what is painted or changes the drag is compared. For the items the number is enough,
    // since the header shows just their count.
    const bool changed = model.title != m_model.title || model.items.size() != m_model.items.size() ||
                         model.tone != m_model.tone || model.movable != m_model.movable ||
                         model.index != m_model.index;
    // This is a partial copy. A field that painting or the context menu starts to read has to be
    // added here, or it keeps its default.
    m_model.title = model.title;
    m_model.key = model.key;
    m_model.index = model.index;
    m_model.tone = model.tone;
    m_model.movable = model.movable;
    m_model.items = model.items;
    setObjectName(keys::boardColumnHeader(model.key));
    setProperty("text", model.title);
    setCursor(model.movable ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (changed) update();
}

void BoardColumnHeader::setTrailing(QWidget* control) {
    if (control == m_trailing) return;
    // Deferred deletion, so a change caused by the control's own click does not destroy it while
    // its signal is still running.
    if (m_trailing) m_trailing->deleteLater();
    m_trailing = control;
    if (control) {
        control->setParent(this);
        control->show();
    }
    placeTrailing();
    update();
}

// Right-aligned and vertically centred: a 30 by 30 control in a header 200 wide and 40 high lands
// at (170, 5). It has to run again at each resize.
void BoardColumnHeader::placeTrailing() {
    if (!m_trailing) return;
    const QSize s = m_trailing->sizeHint();
    m_trailing->setGeometry(width() - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

QSize BoardColumnHeader::sizeHint() const { return {200, kHeaderHeight}; }

void BoardColumnHeader::resizeEvent(QResizeEvent*) { placeTrailing(); }

void BoardColumnHeader::enterEvent(QEnterEvent*) {
    m_hover = true;
    update();
}

void BoardColumnHeader::leaveEvent(QEvent*) {
    m_hover = false;
    update();
}

void BoardColumnHeader::contextMenuEvent(QContextMenuEvent* e) {
    BoardView* board = m_column->board();
    // Without edit rights the event goes to the base class, which ignores it, so a parent may
    // still handle it.
    if (!board || !board->model().canEdit) return QWidget::contextMenuEvent(e);
    e->accept();
    if (m_model.isDone()) {
        // An empty done column swallows the click without opening a menu.
        if (!m_model.items.isEmpty()) board->showDoneMenu(e->globalPos());
    } else {
        // Relies on every column other than the done one having an index.
        board->showColumnMenu(*m_model.index, e->globalPos(), true);
    }
}

void BoardColumnHeader::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cy = height() / 2.0;
    const QRectF mark(4, cy - 8, 16, 16);
    if (m_model.isDone()) {
        TolvaIcons::paint(p, mark, kDoneGlyph, 16, t.accent);
    } else if (m_model.movable && m_hover) {
        // The handle takes the dot's place only under the pointer and only where the column can be
        // moved; both share the same 16 pixel box, so the title does not shift.
        TolvaIcons::paint(p, mark, kHandleGlyph, 16, t.inkMuted);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(t.*m_model.tone.strong);
        p.drawEllipse(QRectF(mark.center().x() - 4, cy - 4, 8, 8));
    }
    // The count's pill after the title, the title cut to what is left.
    const QString count = QString::number(m_model.items.size());
    const TextStyle countStyle = TolvaType::figure(t.inkMuted, 12, true);
    const QSizeF countSize = measureText(count, countStyle, -1, kOneLine);
    const double pillW = std::ceil(countSize.width()) + 14, pillH = 20;
    const double trailing = m_trailing ? m_trailing->width() + 4 : 0;
    const double x = mark.right() + 8;
    // What is left for the title: in a header 280 wide with a 30 wide control (34 with its gap),
    // the title starting at 28, a pill of 22 and a gap of 8 leave 188. The floor at zero covers
    // headers too narrow for all of it.
    const double room = std::max(0.0, width() - trailing - x - pillW - 8);
    const TextStyle title = boldTitle(t.ink);
    // The extra pixel keeps a title that just fits from being cut by rounding. A short title takes
    // only its own width, so the pill follows it closely.
    const double titleW = std::min(room, std::ceil(measureText(m_model.title, title, -1, kOneLine).width()) + 1);
    drawText(p, QRectF(x, 0, titleW, height()), m_model.title, title, kOneLine);
    const QRectF pill(x + titleW + 8, cy - pillH / 2, pillW, pillH);
    p.setPen(Qt::NoPen);
    p.setBrush(m_model.isDone() ? t.accentSoft : t.card);
    p.drawRoundedRect(pill, pillH / 2, pillH / 2);
    drawText(p, pill, count, countStyle, {Qt::AlignCenter, 1, false});
}

// --- Composer ------------------------------------------------------------------------------------

BoardComposer::BoardComposer(const QString& key, std::function<void(const QString&)> onAdd, QWidget* parent)
    : QWidget(parent), m_onAdd(std::move(onAdd)) {
    setObjectName(keys::boardAdd(key));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(0);
    TaskFlatButton::Look look;
    look.icon = kPlusGlyph;
    look.iconColor = &TolvaTokens::inkMuted;
    look.labelColor = &TolvaTokens::inkMuted;
    look.labelWeight = 600;
    look.padding = QMarginsF(8, 0, 8, 0);
    look.minimum = QSizeF(0, 36);
    m_closed = new TaskFlatButton(u"Añadir tarea"_s, look, this);
    connect(m_closed, &QAbstractButton::clicked, this, [this] { open(); });
    v->addWidget(m_closed);

    m_box = new QWidget(this);
    auto* box = new QVBoxLayout(m_box);
    box->setContentsMargins(10, 8, 8, 8);
    box->setSpacing(6);
    m_field = new QLineEdit(m_box);
    m_field->setObjectName(keys::boardAddField(key));
    m_field->setFrame(false);
    m_field->setPlaceholderText(u"Título de la tarea"_s);
    m_field->setFont(makeFont({kFigtreeFamily}, 14, 400));
    // Catches the field's own keys and its loss of focus; the same filter is put on the whole
    // application while the composer is open.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
    box->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(u"Intro añade · Esc cierra"_s, m_box);
    hint->setTextFormat(Qt::PlainText);
    hint->setFont(makeFont({kFigtreeFamily}, 12, 400));
    hint->setObjectName(u"tablero-anadir-pista"_s);
    row->addWidget(hint, 1);
    m_add = new KitButton(ButtonVariant::filled, u"Añadir"_s, m_box);
    m_add->setObjectName(keys::boardAddButton(key));
    // Reachable with Tab, but a click does not take the focus, so the field keeps it and typing
    // can go on.
    m_add->setFocusPolicy(Qt::TabFocus);
    connect(m_add, &QAbstractButton::clicked, this, [this] { submit(); });
    row->addWidget(m_add);
    box->addLayout(row);
    v->addWidget(m_box);
    // Comes last because it touches the opener, the box, the field and the hint, which must all
    // exist.
    sync();
}

QAbstractButton* BoardComposer::opener() const { return m_closed; }

BoardComposer::~BoardComposer() {
    // qApp is null once the application object is gone, which a late destruction can meet.
    if (qApp) qApp->removeEventFilter(this);
}

void BoardComposer::open() {
    if (m_open) return;
    m_open = true;
    // Before the window's shortcuts and the page's keys: Escape belongs to the field.
    qApp->installEventFilter(this);
    sync();
    // The focus waits for the next turn of the event loop, after the click that opened the box has
    // been handled. By then the composer may be closed or gone, so both are checked.
    QPointer<BoardComposer> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_open) self->m_field->setFocus(Qt::OtherFocusReason);
    });
}

// Leaves the field's text alone: Escape and a blank submit clear it first, and loss of focus
// closes only a blank field.
void BoardComposer::close() {
    if (!m_open) return;
    m_open = false;
    qApp->removeEventFilter(this);
    sync();
}

void BoardComposer::submit() {
    const QString text = m_field->text().trimmed();
    // Intro on blank text is a way to close. With a text the composer stays open and focused,
    // ready for the next task.
    if (text.isEmpty()) {
        m_field->clear();
        close();
        return;
    }
    // The field is used again right after this, so the callback must leave the composer alive.
    if (m_onAdd) m_onAdd(text);
    m_field->clear();
    m_field->setFocus(Qt::OtherFocusReason);
}

// Shows exactly one of the opener and the box according to m_open, and takes the colours from the
// theme as it stands now.
void BoardComposer::sync() {
    m_closed->setVisible(!m_open);
    m_box->setVisible(m_open);
    const TolvaTokens t = TolvaTokens::of(this);
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, t.ink);
    pal.setColor(QPalette::PlaceholderText, t.inkFaint);
    m_field->setPalette(pal);
    // The hint is found as the first label in the box; another QLabel placed there could receive
    // the colour in its stead.
    if (auto* hint = m_box->findChild<QLabel*>()) {
        QPalette hp = hint->palette();
        hp.setColor(QPalette::WindowText, t.inkFaint);
        hint->setPalette(hp);
    }
    update();
}

bool BoardComposer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_field && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Qt asks with ShortcutOverride before firing a shortcut. Accepting it makes Escape
            // come back as a KeyPress, which then closes the composer below.
            if (type == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            m_field->clear();
            close();
            return true;
        }
    }
    // Only a blank field closes by itself; typed text survives a click elsewhere. The decision
    // waits one turn because the focus may return at once. While open, the event passes both the
    // application's filter and the field's, so two timers may be queued; after the first closes,
    // the second finds m_open false.
    if (watched == m_field && type == QEvent::FocusOut && m_open && m_field->text().trimmed().isEmpty()) {
        QPointer<BoardComposer> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_open && !self->m_field->hasFocus() && self->m_field->text().trimmed().isEmpty())
                self->close();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void BoardComposer::paintEvent(QPaintEvent*) {
    if (!m_open) return;
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame belongs to the composer and is drawn behind m_box, following its geometry. Half
    // the 1.5 pen is taken off each side so the stroke stays inside.
    const QRectF box = QRectF(m_box->geometry()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(t.accent, 1.5));
    p.setBrush(t.card);
    p.drawRoundedRect(box, 10, 10);
}

// --- Column --------------------------------------------------------------------------------------

BoardColumn::BoardColumn(BoardView* board) : QWidget(nullptr), m_board(board) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The column is handed to m_line, m_line to m_target, and outer() gives out m_target: that is
    // the widget to place on a board, not the column.
    m_line = new InsertionLine(this, Qt::Horizontal, 12, 4);
    m_target = ReorderDropTarget::create<BoardColumnDrag>(
        Qt::Horizontal,
        [this](const BoardColumnDrag& drag) {
            // A column is not dropped on itself, nor one from another list, whose indices would
            // mean nothing here.
            return m_model.movable && m_model.index && drag.index != *m_model.index &&
                   drag.listId == m_board->model().listId;
        },
        [this](const BoardColumnDrag& drag, DropSide side) {
            if (!m_model.index) return;
            m_board->reorderColumns(drag.index, columnDropIndex(drag.index, *m_model.index, side == DropSide::after));
        });
    m_target->setContent(m_line);
    m_target->setCanAcceptOther([this](const QVariant& payload) -> std::optional<bool> {
        // No answer, as opposed to a refusal: a payload that is not a task is no concern of this
        // rule.
        if (payload.metaType() != QMetaType::fromType<Task>()) return std::nullopt;
        return m_model.takesDrops && m_board->takesTask(payload.value<Task>());
    });
    m_target->setOnAcceptOther([this](const QVariant& payload) {
        if (payload.metaType() != QMetaType::fromType<Task>()) return;
        BoardDrop drop;
        // A column without an index is the done column. The 0 stored next to it is then only a
        // filler, so `on` has to be read first.
        drop.on = m_model.index ? BoardDrop::On::column : BoardDrop::On::done;
        drop.column = m_model.index.value_or(0);
        QPointer<BoardView> board(m_board);
        board->dropTask(payload.value<Task>(), drop);
    });
    m_target->setBuilder([this](std::optional<DropSide> side, bool otherHovering) {
        // The two hovers are shown differently: a dragged column gets a line beside this one, a
        // dragged card tints this column and shows the end bar.
        m_line->setSide(side);
        setCardHover(otherHovering);
    });

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(kPad, 2, kPad, kPad);
    v->setSpacing(0);
    m_header = new BoardColumnHeader(this);
    v->addWidget(m_header);
    m_scroll = new CardScroll(this);
    m_rows = new TaskRows;
    // Makes the rows build BoardCards that know this column, which is how they reach its model and
    // board when dragged or dropped on.
    m_rows->setTileFactory([this](QWidget* parent) -> TaskTile* { return new BoardCard(this, parent); });
    TaskRows::Callbacks callbacks;
    callbacks.onTap = [this](const Task& t) {
        if (m_board) m_board->openTask(t.id);
    };
    m_rows->setCallbacks(callbacks);
    m_scroll->setWidget(m_rows);
    // Layout requests from the rows arrive at the viewport, and eventFilter below uses them to
    // refresh the list's size hint.
    m_scroll->viewport()->installEventFilter(this);
    v->addWidget(m_scroll, 1);
    m_endBar = new EndBar(this);
    m_endBar->hide();
    v->addWidget(m_endBar);
    m_empty = new EmptyPlaceholder(this);
    v->addWidget(m_empty);

}

BoardColumn::~BoardColumn() = default;

QWidget* BoardColumn::outer() const { return m_target; }

std::optional<DropSide> BoardColumn::columnSide() const { return m_line->side(); }

std::optional<DragStart> BoardColumn::headerDragStart() {
    // An empty answer stops the drag before it begins and also spares the header its fade.
    if (!m_model.movable || !m_model.index || !m_board) return std::nullopt;
    DragStart s;
    // The list id travels with the index so that a target can refuse columns of another list.
    s.payload = QVariant::fromValue(BoardColumnDrag{m_board->model().listId, *m_model.index});
    s.feedback = new ColumnFeedback(m_model.title, m_model.tone);
    return s;
}

void BoardColumn::setModel(const BoardColumnModel& model, QList<TaskTileInputs> cards, int width) {
    // Stored first: the drop rules, the menu button's handler and sync all read m_model rather
    // than their own copies.
    m_model = model;
    setObjectName(keys::boardColumn(model.key));
    setFixedWidth(width);
    m_header->setModel(model);

    // The header's trailing control: the column menu, or "Limpiar" on "Hecho".
    if (model.menu) {
        // The button is made once and kept over refreshes; only its object name follows the key.
        auto* button = qobject_cast<GlyphButton*>(m_menuButton.data());
        if (!button) {
            button = new GlyphButton(kMenuGlyph, 18, 30);
            button->setTip(u"Opciones de la columna"_s);
            // The index is read at the click, not captured, so a column that has moved since opens
            // the menu for its present place.
            connect(button, &QAbstractButton::clicked, this, [this, button] {
                if (m_model.index)
                    m_board->showColumnMenu(*m_model.index, button->mapToGlobal(button->rect().bottomLeft()), false);
            });
            m_menuButton = button;
            m_header->setTrailing(button);
        }
        button->setObjectName(keys::boardColumnMenu(model.key));
    } else if (model.clearDone) {
        auto* clear = qobject_cast<ClearDoneButton*>(m_clearButton.data());
        if (!clear) {
            clear = new ClearDoneButton(model.items);
            m_clearButton = clear;
            m_header->setTrailing(clear);
        }
        // A kept button still needs the new tasks at each refresh, or it would act on the earlier
        // ones.
        clear->setDoneTasks(model.items);
    } else {
        // The header disposes of the control, so both pointers are dropped with it and the next
        // model that needs one builds it afresh.
        m_header->setTrailing(nullptr);
        m_menuButton = nullptr;
        m_clearButton = nullptr;
    }

    m_rows->setRows(std::move(cards));
    // An empty list gives its room to the placeholder, which sync shows under the opposite
    // condition.
    m_scroll->setVisible(!model.items.isEmpty());
    // The size hint depends on the rows just set, and the layout keeps the old one until told.
    m_scroll->updateGeometry();

    // The composer keeps its state while the column stands; it goes with the right to edit.
    if (model.composer) {
        const int index = model.index.value_or(0);
        // The index is captured by value, so an existing composer must be given a new callback at
        // each refresh; setOnAdd below does that, and without it tasks would go to the column's
        // former place.
        auto onAdd = [board = QPointer<BoardView>(m_board), index](const QString& text) {
            if (board) board->addTo(index, text);
        };
        if (!m_composer) {
            m_composer = new BoardComposer(model.key, onAdd, this);
            layout()->addWidget(m_composer);
        }
        m_composer->setObjectName(keys::boardAdd(model.key));
        m_composer->setOnAdd(onAdd);
    } else if (m_composer) {
        // Deleted at once, along with any text still in the field.
        delete m_composer;
        m_composer = nullptr;
    }
    sync();
}

void BoardColumn::setCardHover(bool hover) {
    if (hover == m_cardHover) return;
    m_cardHover = hover;
    // The tint runs for 180 ms, while the placeholder and the end bar change immediately through
    // sync.
    m_tint.animateTo(hover ? 1.0 : 0.0, 180);
    sync();
}

// Called after a new model and after a change of hover, since the parts below depend on both. In
// an empty hovered column the placeholder goes blank and the end bar appears.
void BoardColumn::sync() {
    m_empty->setObjectName(keys::boardEmpty(m_model.key));
    static_cast<EmptyPlaceholder*>(m_empty)->setText(m_model.emptyText);
    m_empty->setVisible(m_model.items.isEmpty());
    static_cast<EmptyPlaceholder*>(m_empty)->setBlank(m_cardHover);
    // The done column shows no landing bar, only the tint, as a drop there carries no position.
    m_endBar->setVisible(m_cardHover && !m_model.isDone());
    update();
}

bool BoardColumn::eventFilter(QObject* watched, QEvent* event) {
    // The rows' height changed: the column grows or shrinks with it.
    if (watched == m_scroll->viewport() && event->type() == QEvent::LayoutRequest) m_scroll->updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void BoardColumn::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The done column rests at 55 % of the panel's alpha, which sets it back from the others.
    const QColor resting = m_model.isDone() ? withAlpha(t.panel, 0.55) : t.panel;
    const double tint = m_tint.value();
    const QColor fill = lerpColor(resting, t.accentSoft, tint);
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // The border fades in with the tint: none at 0, the accent at half its alpha at 0.5, and in
    // full at 1.
    p.setPen(tint > 0 ? QPen(withAlpha(t.accent, tint), 1.5) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, kRadius, kRadius);
}

}  // namespace verdanel
