/*
 * Turns a task's comments into display rows and shows them in a card, together with a composer for
 * new ones and a history that folds. commentRows() settles names, avatars and the right to delete,
 * and the widgets take those results as they come. CommentsCard and HistoryTile hand KeyedColumn a
 * list of keyed entries, in which one function builds a row and another fills it. Delete presses
 * and typed text leave through the callbacks given to the constructors, so nothing is stored from
 * here. Colours are read from the active theme when a widget is filled, so after a theme change
 * the rows have to be set again and the composer needs restyle().
 */
#include "ui/tasks/task_comments.h"
#include "ui/kit/keyboard_focus.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/dates.h"
#include "ui/kit/avatars.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/wrap_label.h"
#include "ui/tasks/glyph_button.h"
#include "ui/tasks/task_detail_widgets.h"

namespace verdanel {

namespace {

constexpr IconGlyph kComment{0xE16F};
constexpr IconGlyph kSend{0xE397};
constexpr IconGlyph kHistory{0xE1A1};
constexpr IconGlyph kCaretDown{0xE137};
constexpr IconGlyph kCaretUp{0xE13D};
constexpr IconGlyph kTrash{0xE4A7};

// Compares before it sets, so a refresh that brings the same text, font and colour causes no new
// layout or repaint of the label.
void styled(QLabel* label, const QString& text, const TextStyle& style) {
    if (label->text() != text) label->setText(text);
    if (label->font() != style.font) label->setFont(style.font);
    if (label->palette().color(QPalette::WindowText) != style.color) {
        // The label's own palette is copied and changed in one role, which keeps its other
        // colours, such as those of a text selection.
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, style.color);
        label->setPalette(pal);
    }
}

// The label comes back without a parent. The caller has to put it in a layout, which gives it to
// the widget that the layout serves.
QLabel* plain(bool wrap = true) {
    auto* l = new WrapLabel;
    l->setWordWrap(wrap);
    return l;
}

// One comment of the card. The constructor builds empty parts and set() fills them, as often as
// needed. The row doesn't know its comment's id, so whoever builds it must name and connect
// m_delete.
class CommentRowWidget : public QWidget {
public:
    CommentRowWidget() {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 6, 10);
        row->setSpacing(10);
        m_avatarBox = new QWidget;
        // The box has a fixed size, so the texts beside it stay put while the avatar inside is
        // exchanged.
        m_avatarBox->setFixedSize(26, 26);
        m_avatarLayout = new QHBoxLayout(m_avatarBox);
        m_avatarLayout->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_avatarBox, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_header = plain(false);
        m_body = plain();
        m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(m_header);
        texts->addWidget(m_body);
        row->addLayout(texts, 1);
        m_delete = new GlyphButton(kTrash, 16, 30);
        m_delete->setToolTip(QStringLiteral("Borrar comentario"));
        row->addWidget(m_delete, 0, Qt::AlignTop);
    }
    // Can run again and again on the same widget. Texts and colours go through comparisons or
    // cheap setters, while the avatar is rebuilt only when its signature changes.
    void set(const CommentRowModel& c, bool divided) {
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        // Id, name and picture address together stand for the look of the avatar. A missing
        // address counts as an empty one, so a person who gains a picture gets a new signature and
        // a new avatar.
        const QString signature = c.avatar.id + c.avatar.displayName + c.avatar.avatarUrl.value_or(QString());
        if (signature != m_signature) {
            m_signature = signature;
            // Deleting a layout item leaves its widget alive, so both have to go. The widget is
            // released with deleteLater(), which waits for the event loop instead of destroying it
            // in the middle of an update.
            while (QLayoutItem* item = m_avatarLayout->takeAt(0)) {
                if (item->widget()) item->widget()->deleteLater();
                delete item;
            }
            m_avatarLayout->addWidget(new UserAvatar(c.avatar, 13));
        }
        styled(m_header, c.header, th.text.labelSmall.withColor(t.inkMuted));
        styled(m_body, c.body, th.text.bodyMedium.withColor(t.ink));
        m_delete->setVisible(c.deletable);
        m_delete->setGlyph(kTrash, t.inkFaint);
        // A row can change place: when the first comment goes, the second becomes first and must
        // lose its line. The repaint is asked for here because nothing else in the row need have
        // changed.
        if (divided != m_divided) {
            m_divided = divided;
            update();
        }
    }
    // Public so that CommentsCard can give it the name and the click handler of its comment.
    GlyphButton* m_delete;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_divided) return;
        QPainter p(this);
        // The line lies on the row's top edge, 12 px in from both sides: in a row 300 px wide it
        // starts at 12, is 276 long and ends at 288.
        p.fillRect(QRect(12, 0, width() - 24, 1), activeTheme().tokens.border);
    }

private:
    QWidget* m_avatarBox;
    QHBoxLayout* m_avatarLayout;
    QString m_signature;
    QLabel* m_header;
    QLabel* m_body;
    bool m_divided = false;
};

}  // namespace

// A filled square in the accent colour with the send glyph.
class SendButton : public QAbstractButton {
public:
    SendButton() {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        // Its face is in the focus colour: the focus shows as a halo around it.
        KeyboardFocus::setFocusHalo(this);
    }
    // Changes the colour of the glyph and nothing else. The button stays enabled, so a click on an
    // inactive one still reaches CommentComposer::send().
    void setActive(bool active) {
        if (active == m_active) return;
        m_active = active;
        update();
    }
    bool active() const { return m_active; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens& t = activeTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? t.accent.darker(110) : t.accent);
        p.drawRoundedRect(rect(), 8, 8);
        TolvaIcons::paint(p, QRectF(rect()), kSend, 18, m_active ? t.onAccent : t.inkFaint);
    }

private:
    bool m_active = false;
};

// Gives one row per comment in the order received, without sorting. The single `now` makes the
// ages in the headers agree with each other.
QList<CommentRowModel> commentRows(const QList<Comment>& comments, const QString& userId,
                                   const std::optional<Profile>& me, const QHash<QString, Profile>& profiles,
                                   bool owner, const QDateTime& now) {
    QList<CommentRowModel> out;
    out.reserve(comments.size());
    for (const Comment& c : comments) {
        CommentRowModel r;
        r.id = c.id;
        // Without a signed-in user the id is empty. The first test keeps that from matching a
        // comment whose own user id is empty too.
        const bool mine = !userId.isEmpty() && c.userId == userId;
        const auto known = profiles.constFind(c.userId);
        if (mine) {
            r.author = QStringLiteral("Tú");
            // The avatar comes from the best source there is: the given profile, then the stored
            // one, then a placeholder with the author's id. The shown name is "Tú" whichever is
            // used.
            r.avatar = me ? *me : known != profiles.constEnd() ? *known : Profile{c.userId, QStringLiteral("Tú")};
        } else if (known != profiles.constEnd()) {
            r.author = known->displayName;
            r.avatar = *known;
        } else {
            r.author = QStringLiteral("Alguien");
            r.avatar = Profile{c.userId, QStringLiteral("?")};
        }
        r.header = r.author + QStringLiteral(" · ") + dates::agoLabel(c.createdAt, now);
        r.body = c.body;
        // With `owner` true this holds for the whole list; otherwise just for the rows where
        // `mine` is true.
        r.deletable = mine || owner;
        out << r;
    }
    return out;
}

QString historyTitle(int count) { return QStringLiteral("Historial (%1)").arg(count); }

// ---------------------------------------------------------------------------------------------

CommentsCard::CommentsCard(std::function<void(const QString&)> onDelete, QWidget* parent)
    : QWidget(parent), m_onDelete(std::move(onDelete)) {
    setObjectName(keys::commentsCard());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // Created without a parent: the card that wraps it on the next line is what goes into the
    // layout.
    m_rows = new KeyedColumn;
    col->addWidget(new TolvaCard(m_rows, QMargins(0, 4, 0, 4), 16));
}

// Builds the whole list anew on each call. The build function captures only the id, which is fixed
// for a key, and whatever may change between calls goes into the fill function as a copy.
void CommentsCard::setRows(const QList<CommentRowModel>& rows) {
    QList<KeyedColumn::Entry> entries;
    entries.reserve(rows.size());
    bool first = true;
    for (const CommentRowModel& c : rows) {
        // Three comments give false, true, true, so a line stands between rows and not above the
        // first.
        const bool divided = !first;
        first = false;
        entries.append({keys::comment(c.id),
                        [this, id = c.id] {
                            auto* w = new CommentRowWidget;
                            w->m_delete->setObjectName(keys::commentDelete(id));
                            // The id is captured by value, since the model it came from is gone by
                            // the time of the click. With `this` as context, the connection ends
                            // with the card.
                            connect(w->m_delete, &QAbstractButton::clicked, this, [this, id] {
                                if (m_onDelete) m_onDelete(id);
                            });
                            return w;
                        },
                        [c, divided](QWidget* w) { static_cast<CommentRowWidget*>(w)->set(c, divided); }});
    }
    m_rows->setEntries(entries);
}

// ---------------------------------------------------------------------------------------------

CommentComposer::CommentComposer(std::function<void(const QString&)> onSend, QWidget* parent)
    : QWidget(parent), m_onSend(std::move(onSend)) {
    setObjectName(keys::commentComposer());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 9, 16, 10);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(10);
    auto* icon = new PropertyIcon(kComment);
    // restyle() finds the icon by this name, as there is no member for it.
    icon->setObjectName(QStringLiteral("icono"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    m_field = new QPlainTextEdit;
    m_field->setObjectName(keys::commentField());
    m_field->setPlaceholderText(QStringLiteral("Escribe un comentario"));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setProperty("kitBare", true);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control rather than writing a tab into the comment.
    m_field->setTabChangesFocus(true);
    // follow() adds this margin twice, for top and bottom, when it works out the height.
    m_field->document()->setDocumentMargin(2);
    // Key presses and resizes go to the field and not to the composer, so eventFilter() has to
    // watch it.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    m_send = new SendButton;
    m_send->setObjectName(keys::commentSend());
    m_send->setToolTip(QStringLiteral("Enviar comentario"));
    row->addWidget(m_send, 0, Qt::AlignBottom);
    outer->addWidget(new TolvaCard(content, QMargins(0, 0, 0, 0), 14));
    connect(m_send, &QAbstractButton::clicked, this, [this] { send(); });
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { follow(); });
    // The font must be in place before the height is measured, because follow() takes the line
    // spacing from it.
    restyle();
    follow();
}

// To be called after a theme change. The palette and font of the field are stored values and don't
// follow the theme by themselves.
void CommentComposer::restyle() {
    const Theme& th = activeTheme();
    const QFont f = th.text.bodyLarge.withWeight(400).font;
    if (m_field->font() != f) m_field->setFont(f);
    QPalette pal = m_field->palette();
    // A transparent base and a viewport that isn't filled let the card's face show behind the
    // text.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, th.tokens.ink);
    pal.setColor(QPalette::PlaceholderText, th.tokens.inkFaint);
    m_field->setPalette(pal);
    m_field->viewport()->setAutoFillBackground(false);
    if (auto* icon = findChild<PropertyIcon*>(QStringLiteral("icono"))) icon->update();
    m_send->update();
    // Another font can change both the line spacing and the wrapping, so the height is worked out
    // again.
    follow();
    update();
}

// Brings the send button and the height of the field in line with the text. It runs after edits,
// resizes and restyling.
void CommentComposer::follow() {
    m_send->setActive(!m_field->toPlainText().trimmed().isEmpty());
    // 1 to 5 lines, counted as laid out.
    const QFontMetrics fm(m_field->font());
    int lines = 0;
    // A long paragraph counts once for each line it wraps into: three paragraphs, one of them
    // wrapped in two, make 4. A block that has no lines laid out yet counts as 1.
    for (QTextBlock b = m_field->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    lines = std::clamp(lines, 1, 5);
    // With a line spacing of 20 and the margin of 2, three lines give 3 * 20 + 4 + 4 = 68.
    const int h = lines * fm.lineSpacing() + 2 * int(m_field->document()->documentMargin()) + 4;
    // setFixedHeight() resizes the field, and the resize comes back here through eventFilter();
    // this test ends that circle. The minimum is compared too, since a layout may have given the
    // field this height without it being fixed.
    if (m_field->height() != h || m_field->minimumHeight() != h) m_field->setFixedHeight(h);
    m_field->setVerticalScrollBarPolicy(lines >= 5 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// The text is taken before the field is cleared, and the field is already empty when the callback
// runs. clear() also triggers follow(), which shrinks the field to one line and turns the send
// glyph faint.
void CommentComposer::send() {
    const QString text = m_field->toPlainText();
    m_field->clear();
    if (m_onSend) m_onSend(text);
}

bool CommentComposer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier)) {
            // Returning true keeps the key from the field, which would otherwise add a line break
            // to the text just cleared.
            send();
            return true;
        }
    }
    // The number of lines depends on the width, so a resize leads to follow() as well. The event
    // still goes on to the field.
    if (watched == m_field && event->type() == QEvent::Resize) follow();
    return QWidget::eventFilter(watched, event);
}

void CommentComposer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens& t = activeTheme().tokens;
    p.fillRect(QRect(0, 0, width(), 1), t.border);
}

// ---------------------------------------------------------------------------------------------

HistoryTile::HistoryTile(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::historyTile());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    auto* header = new DetailRow;
    header->setObjectName(keys::historyToggle());
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(new PropertyIcon(kHistory));
    m_title = plain(false);
    row->addWidget(m_title, 1);
    auto* chevron = new TolvaIcon(kCaretDown, 16.0);
    m_chevron = chevron;
    row->addWidget(chevron);
    header->passMouseThroughLabels();
    connect(header, &QAbstractButton::clicked, this, [this] {
        // Only the flag changes here; relayout() rebuilds the rows from the lines already held.
        m_expanded = !m_expanded;
        relayout();
    });
    m_header = header;
    inner->addWidget(header);
    m_entries = new KeyedColumn;
    inner->addWidget(m_entries);
    col->addWidget(new TolvaCard(content, QMargins(0, 0, 0, 0), 16));
    // Stays hidden until setLines() brings at least one entry.
    setVisible(false);
}

void HistoryTile::setLines(const QList<HistoryLine>& lines) {
    // The lines are kept because folding and unfolding happen without new data. The fold state
    // isn't touched, so an open history stays open when entries arrive.
    m_lines = lines;
    relayout();
}

// The one path for new lines and for the toggle alike, so title, chevron and rows can't disagree.
void HistoryTile::relayout() {
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    setVisible(!m_lines.isEmpty());
    styled(m_title, historyTitle(int(m_lines.size())), th.text.bodyLarge.withWeight(400).withColor(t.ink));
    auto* chevron = static_cast<TolvaIcon*>(m_chevron);
    chevron->setIcon(m_expanded ? kCaretUp : kCaretDown);
    chevron->setColor(t.inkFaint);
    // While folded the list stays empty, which leaves the column without rows. The title still
    // counts the entries.
    QList<KeyedColumn::Entry> entries;
    if (m_expanded) {
        entries.reserve(m_lines.size());
        for (const HistoryLine& line : m_lines) {
            entries.append({keys::historyEntry(line.id),
                            [] {
                                auto* w = new QWidget;
                                auto* row = new QHBoxLayout(w);
                                row->setContentsMargins(52, 3, 14, 3);
                                row->setSpacing(10);
                                auto* sentence = plain();
                                // The fill function gets a bare QWidget and finds the two labels
                                // by these names, so names and lookups have to change together.
                                sentence->setObjectName(QStringLiteral("frase"));
                                auto* ago = plain(false);
                                ago->setObjectName(QStringLiteral("cuando"));
                                row->addWidget(sentence, 1);
                                row->addWidget(ago, 0, Qt::AlignTop);
                                return w;
                            },
                            [line](QWidget* w) {
                                const Theme& th2 = activeTheme();
                                styled(w->findChild<QLabel*>(QStringLiteral("frase")), line.sentence,
                                       th2.text.bodyMedium.withColor(th2.tokens.ink));
                                styled(w->findChild<QLabel*>(QStringLiteral("cuando")), line.ago,
                                       th2.text.bodySmall.withColor(th2.tokens.inkFaint));
                            }});
        }
    }
    m_entries->setEntries(entries);
    // The space under the last line is there only while open; folded, the card ends at its header.
    m_entries->setContentsMargins(0, 0, 0, m_expanded ? 8 : 0);
}

}  // namespace verdanel
