/*
 * Shows one task with its steps, properties, notes, files and conversation, and sends the user's
 * changes to the AppController. refresh() is the centre: readTaskDetail() collects a snapshot,
 * buildTaskDetailModel() turns it into a model, and the refresh methods bring the widgets made
 * once by build() in line with it. Most handlers only call the controller and leave it to a later
 * refresh to show the result. Title and notes differ, since their fields hold text that isn't
 * stored yet: saveTitle() and saveNotes() write it, and refreshes spare a focused field. Handlers
 * that depend on the task's present state read it again with liveTask() instead of using the
 * snapshot.
 */
#include "ui/tasks/task_detail.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/dates.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/avatars.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/marks.h"
#include "ui/kit/menus.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/shell/home_slots.h"
#include "ui/tasks/task_comments.h"
#include "ui/tasks/task_detail_widgets.h"
#include "ui/tasks/task_menu.h"

namespace verdanel {

namespace detail_glyph {
constexpr IconGlyph kSun{0xE473};
constexpr IconGlyph kStart{0xE715};
constexpr IconGlyph kDue{0xE10B};
constexpr IconGlyph kRepeat{0xE037};
constexpr IconGlyph kBell{0xE0CF};
constexpr IconGlyph kTag{0xE479};
constexpr IconGlyph kPlus{0xE3D5};
constexpr IconGlyph kCross{0xE4F7};
constexpr IconGlyph kBack{0xE059};
constexpr IconGlyph kMore{0xE209};
constexpr IconGlyph kStar{0xE46B};
// The filled font marks a state that is on: an important task shows this in place of kStar, as a
// finished step shows kCheckCircle in place of kCircle.
constexpr IconGlyph kStarFilled{0xE46A, IconFont::fill};
constexpr IconGlyph kNotes{0xE63F};
constexpr IconGlyph kChevron{0xE13B};
constexpr IconGlyph kCaretDown{0xE137};
constexpr IconGlyph kParent{0xE01F};
constexpr IconGlyph kCircle{0xE18B};
constexpr IconGlyph kCheckCircle{0xE184, IconFont::fill};
constexpr IconGlyph kTrash{0xE4A7};
constexpr IconGlyph kAssign{0xE4D1};
constexpr IconGlyph kFile{0xE231};
constexpr IconGlyph kPdf{0xE703};
constexpr IconGlyph kImage{0xE2CB};
constexpr IconGlyph kPaperclip{0xE39B};
constexpr IconGlyph kCamera{0xE10F};
constexpr IconGlyph kSkip{0xE5A7};
constexpr IconGlyph kWarning{0xE4E3};
}  // namespace detail_glyph

using namespace detail_glyph;

namespace {

// The longest title and notes the page edits; longer ones show their start, cut, read-only.
constexpr qsizetype kLongestTitleShown = 2000;
constexpr qsizetype kLongestNotesShown = 6000;

// One line of text cut with "…" when it does not fit.
class ElidedText : public QWidget {
public:
    explicit ElidedText(QWidget* parent = nullptr) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Does nothing when text, font and colour are the same, so refreshes are cheap. Otherwise the
    // height is fixed again, because it depends on the font, and the layout is told of the new
    // natural width.
    void set(const QString& text, const TextStyle& style) {
        if (text == m_text && style.font == m_style.font && style.color == m_style.color) return;
        m_text = text;
        m_style = style;
        setFixedHeight(QFontMetrics(style.font).height() + 2);
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override {
        return {QFontMetrics(m_style.font).horizontalAdvance(m_text) + 4, QFontMetrics(m_style.font).height() + 2};
    }
    // The small minimum width lets a layout squeeze the text below its natural width. Without it a
    // long name would push its row wider instead of being cut.
    QSize minimumSizeHint() const override { return {16, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(m_style.font);
        p.setPen(m_style.color);
        // Cut at paint time for the width of the moment. m_text stays whole, so text() returns the
        // full string and a wider widget shows more of it.
        const QString shown = QFontMetrics(m_style.font).elidedText(m_text, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString m_text;
    TextStyle m_style;
};

QLabel* textLabel(QWidget* parent = nullptr) {
    auto* l = new QLabel(parent);
    // Titles and names are typed by people. As plain text a title such as "<b>pan</b>" appears
    // just as written and isn't read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

// Sets only what differs, so the frequent refreshes of this page cause no layout work for labels
// that stay the same.
void styleLabel(QLabel* label, const QString& text, const TextStyle& style) {
    if (label->text() != text) label->setText(text);
    if (label->font() != style.font) label->setFont(style.font);
    if (label->palette().color(QPalette::WindowText) != style.color) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, style.color);
        label->setPalette(pal);
    }
}

// A title shown beside the page's own field (a step's): one longer than the field edits is cut
// with "…" there too, rather than laid out whole.
QString shownTitle(const QString& title) {
    if (title.size() <= kLongestTitleShown) return title;
    // The cut steps back while it would fall before the second half of a surrogate pair or before
    // a combining mark. If position 2000 holds such a second half, the cut moves to 1999 and the
    // whole character is left out rather than split.
    qsizetype at = kLongestTitleShown;
    while (at > 0 && (title.at(at).isLowSurrogate() || title.at(at).isMark())) --at;
    return title.left(at) + QChar(0x2026);
}

QWidget* gap(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

// Takes the same ids as runOffer(). An id that isn't listed gets the camera, which is how "photo"
// is served, so a new offer needs a line here and a branch there.
IconGlyph offerGlyph(const QString& id) {
    if (id == QLatin1String("myday")) return kSun;
    if (id == QLatin1String("due")) return kDue;
    if (id == QLatin1String("start")) return kStart;
    if (id == QLatin1String("reminder")) return kBell;
    if (id == QLatin1String("repeat")) return kRepeat;
    if (id == QLatin1String("label")) return kTag;
    if (id == QLatin1String("assign")) return kAssign;
    if (id == QLatin1String("file")) return kPaperclip;
    return kCamera;
}

// The body text of the property rows: the large body style at weight 400.
TextStyle rowStyle(const Theme& th, const QColor& color) {
    return th.text.bodyLarge.withWeight(400).withColor(color);
}

// One row of the property card: its leading icon (or avatar), one or two lines or the labels,
// and a remove button.
class PropertyRowWidget : public DetailRow {
public:
    // Builds the parts for every kind of row at once. updatePropertyRow() then shows those that
    // the kind needs, which lets one widget class serve the whole card.
    PropertyRowWidget() {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 8, 8);
        row->setSpacing(12);
        m_leading = new QWidget;
        m_leading->setFixedSize(28, 28);
        m_leadingLayout = new QHBoxLayout(m_leading);
        m_leadingLayout->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_leading, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 3, 0, 0);
        texts->setSpacing(2);
        m_text = textLabel();
        m_detail = textLabel();
        m_labels = new QWidget;
        m_flow = new FlowLayout(m_labels, 6, 6);
        texts->addWidget(m_text);
        texts->addWidget(m_detail);
        texts->addWidget(m_labels);
        row->addLayout(texts, 1);
        // The texts let presses through to the row; the label chips keep their own buttons.
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_detail->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_skip = new GlyphButton(kSkip, 18, 32);
        m_skip->setToolTip(QStringLiteral("Saltar esta vez"));
        m_skip->hide();
        row->addWidget(m_skip, 0, Qt::AlignTop);
        // The three handlers look up their std::function at the moment of the click.
        // updatePropertyRow() can therefore replace the functions on each refresh without
        // connecting anything again.
        connect(m_skip, &QAbstractButton::clicked, this, [this] {
            if (onSkip) onSkip();
        });
        m_remove = new GlyphButton(kCross, 18, 32);
        row->addWidget(m_remove, 0, Qt::AlignTop);
        connect(m_remove, &QAbstractButton::clicked, this, [this] {
            if (onRemove) onRemove();
        });
        connect(this, &QAbstractButton::clicked, this, [this] {
            // The row remains a button even when it isn't meant to be tapped, so the click is
            // passed on only while it reacts.
            if (reacts() && onTap) onTap();
        });
    }

    // Takes over the widget in either case: it is placed, or deleted if the signature is the one
    // already shown. The caller must not use it afterwards. The signature has to contain whatever
    // changes the look, such as kind and colour, or an outdated icon stays.
    void setLeading(QWidget* widget, const QString& signature) {
        if (signature == m_leadingSignature) {
            // The new widget has no parent and was never shown, so it can be deleted at once,
            // unlike the old one below, which waits for the event loop.
            delete widget;
            return;
        }
        m_leadingSignature = signature;
        while (QLayoutItem* item = m_leadingLayout->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        m_leadingLayout->addWidget(widget, 0, Qt::AlignCenter);
        // Presses on the icon fall through to the row, so tapping it counts as tapping the row.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The label chips are rebuilt only when the labels or the right to change them differ.
    void setLabels(const QStringList& labels, bool canEdit, std::function<void(const QString&)> remove,
                   std::function<void()> add, Brightness brightness) {
        // The labels "casa" and "cine" on an editable task in the dark theme give "casa", a line
        // break and "cine1d". Losing the right to edit or changing brightness alters the end and
        // so forces a rebuild.
        const QString signature = labels.join(QLatin1Char('\n')) + (canEdit ? u'1' : u'0') +
                                  (brightness == Brightness::dark ? u'd' : u'l');
        // Stored before the early return on purpose: chips that are kept call through these
        // members and so reach the newest functions.
        m_onLabelRemove = std::move(remove);
        m_onLabelAdd = std::move(add);
        if (signature == m_labelsSignature) return;
        m_labelsSignature = signature;
        while (QLayoutItem* item = m_flow->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        for (const QString& label : labels) {
            // The chip captures its own copy of the label, since the list it comes from belongs to
            // the caller.
            auto* chip = new LabelChip(label, canEdit, [this, label] {
                if (m_onLabelRemove) m_onLabelRemove(label);
            });
            chip->setObjectName(keys::detailLabel(label));
            m_flow->addWidget(chip);
        }
        if (canEdit) {
            auto* plus = new GlyphButton(kPlus, 16, 28);
            plus->setObjectName(keys::detailLabelAdd());
            plus->setToolTip(QStringLiteral("Añadir etiqueta"));
            plus->setGlyph(kPlus, activeTheme().tokens.accent);
            connect(plus, &QAbstractButton::clicked, this, [this] {
                if (m_onLabelAdd) m_onLabelAdd();
            });
            m_flow->addWidget(plus);
        }
        // The number of chips may have changed the height needed, so the surrounding layout is
        // asked to measure again.
        m_labels->updateGeometry();
    }

    QLabel* m_text;
    QLabel* m_detail;
    QWidget* m_labels;
    FlowLayout* m_flow;
    GlyphButton* m_remove;
    GlyphButton* m_skip;
    std::function<void()> onRemove;
    std::function<void()> onTap;
    std::function<void()> onSkip;

private:
    QWidget* m_leading;
    QHBoxLayout* m_leadingLayout;
    QString m_leadingSignature;
    QString m_labelsSignature;
    std::function<void(const QString&)> m_onLabelRemove;
    std::function<void()> m_onLabelAdd;
};

// A step of the title card: its check, its title with an optional line under it, a chevron.
class StepRowWidget : public DetailRow {
public:
    // Holds only the arrangement. refreshTitleCard() connects the check and the row when it builds
    // one and fills in texts and colours on each refresh. The line above is always on, because the
    // title row stands over the steps.
    StepRowWidget() {
        setDivided(true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 12, 6);
        row->setSpacing(10);
        m_check = new GlyphButton(kCircle, 22, 32);
        row->addWidget(m_check, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 5, 0, 0);
        texts->setSpacing(2);
        m_title = textLabel();
        m_meta = textLabel();
        texts->addWidget(m_title);
        texts->addWidget(m_meta);
        row->addLayout(texts, 1);
        m_chevron = new TolvaIcon(kChevron, 16.0);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
        passMouseThroughLabels();
    }
    GlyphButton* m_check;
    QLabel* m_title;
    QLabel* m_meta;
    TolvaIcon* m_chevron;
};

// An attachment of the card: its glyph (or a spinner while it opens), name, size and uploader.
class AttachmentRowWidget : public DetailRow {
public:
    AttachmentRowWidget() {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 8, 8);
        row->setSpacing(12);
        m_leading = new QWidget;
        m_leading->setFixedSize(28, 28);
        m_leadingLayout = new QHBoxLayout(m_leading);
        m_leadingLayout->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_leading);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        m_name = new ElidedText;
        m_detail = new ElidedText;
        texts->addWidget(m_name);
        texts->addWidget(m_detail);
        row->addLayout(texts, 1);
        m_remove = new GlyphButton(kCross, 18, 32);
        m_remove->setToolTip(QStringLiteral("Quitar archivo"));
        row->addWidget(m_remove);
    }
    // Exchanges the spinner and the glyph only when the state or the glyph changes. A refresh
    // while a file is opening thus leaves the running spinner in place.
    void setLeading(bool busy, IconGlyph glyph) {
        const QString signature = busy ? QStringLiteral("busy") : QString::number(glyph.codePoint);
        if (signature == m_signature) return;
        m_signature = signature;
        while (QLayoutItem* item = m_leadingLayout->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        QWidget* w = busy ? static_cast<QWidget*>(new SmallSpinner(18)) : new PropertyIcon(glyph);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_leadingLayout->addWidget(w, 0, Qt::AlignCenter);
    }
    ElidedText* m_name;
    ElidedText* m_detail;
    GlyphButton* m_remove;
    // Both functions are replaced on each refresh and may be empty, so the click handlers test
    // them first.
    std::function<void()> onOpen;
    std::function<void()> onRemove;

private:
    QWidget* m_leading;
    QHBoxLayout* m_leadingLayout;
    QString m_signature;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Services and reads

TaskDetailServices& taskDetailServices() {
    // Made on the first call and shared by the whole program. It is returned by reference, so a
    // change made through it holds for later callers too.
    static TaskDetailServices services;
    return services;
}

// Does the reads for one refresh in a single place, so the model is built from one snapshot. The
// result is a plain value that can be used without the controller.
TaskDetailInputs readTaskDetail(AppController& c, const QString& taskId, const std::optional<QString>& attaching) {
    TaskDetailInputs in;
    // Read once, so that the ages and due texts on the page are measured from the same moment.
    in.now = c.clock().nowUtc();
    in.userId = c.user() ? c.user()->id : QString();
    in.attaching = attaching;
    in.task = c.task(taskId);
    // For a vanished task only the time, the user and the running upload are filled in. refresh()
    // then shows the empty state.
    if (!in.task) return in;
    const Task& t = *in.task;
    in.list = c.listById(t.listId);
    // Members are read only for a list of two or more people; otherwise in.members stays empty.
    if (in.list && in.list->memberCount >= 2) in.members = c.members(in.list->id);
    in.reminders = c.reminders(t.id);
    // A subtask has no steps of its own, so none are read for it.
    if (!t.isSubtask()) in.steps = c.subtasks(t.id);
    in.attachments = c.attachments(t.id);
    in.commentCount = t.commentCount;
    in.comments = c.comments(t.id);
    if (t.recurrence || t.seriesId) in.series = c.seriesStats(t);
    const QList<Activity> entries = c.activity(50, std::nullopt, t.id);
    in.history.reserve(entries.size());
    for (const Activity& e : entries)
        in.history << HistoryLine{e.id, c.describeActivity(e), dates::agoLabel(e.at, in.now)};
    // Each person once: the creator, the completer, the assignees and the uploaders.
    QSet<QString> asked;
    // Reads a person's profile at most once per snapshot. The id is noted before the read, so
    // someone without a stored profile isn't looked up again for each comment. Missing and empty
    // ids are skipped.
    const auto want = [&](const std::optional<QString>& id) {
        if (!id || id->isEmpty() || asked.contains(*id)) return;
        asked.insert(*id);
        if (std::optional<Profile> p = c.profile(*id)) in.profiles.insert(*id, *p);
    };
    want(t.createdBy);
    want(t.completedBy);
    want(t.assigneeId);
    for (const Task& step : in.steps) want(step.assigneeId);
    for (const Attachment& a : in.attachments) want(a.userId);
    for (const Comment& comment : in.comments) want(comment.userId);
    if (c.user()) {
        // Comes after the profiles are collected, so a user who took part in the task is found
        // there without another read. Otherwise the profile is read, and an empty one stands in
        // when there is none.
        in.me = in.profiles.contains(in.userId) ? in.profiles.value(in.userId) : c.profile(in.userId).value_or(Profile{});
        // An empty id means that no profile was stored; the signed-in account then supplies id,
        // name and picture.
        if (in.me->id.isEmpty()) in.me = Profile{c.user()->id, c.user()->displayName, c.user()->avatarUrl};
    }
    return in;
}

// ---------------------------------------------------------------------------------------------
// TaskDetailPage

TaskDetailPage::TaskDetailPage(QString taskId, bool pane, std::function<void()> onClose,
                               std::function<void(const QString&)> onOpenTask, QWidget* parent)
    : QWidget(parent),
      m_taskId(std::move(taskId)),
      m_pane(pane),
      m_onClose(std::move(onClose)),
      m_onOpenTask(std::move(onOpenTask)) {
    setObjectName(keys::taskDetail());
    // Also hands refresh() over as the callback, so the page can be brought up to date from
    // outside.
    m_app = AppScope::of<AppController>(this, [this] { refresh(); });
    build();
    // The fields start from the task as it is now; later refreshes leave a focused field alone.
    const std::optional<Task> task = m_app ? m_app->task(m_taskId) : std::nullopt;
    m_title->setText(task ? task->title : QString());
    // Filling the field isn't an edit. With signals on, textChanged would start the timer that
    // saves the notes.
    m_notes->blockSignals(true);
    m_notes->setText(task ? task->notes : QString());
    m_notes->blockSignals(false);
    refresh();
    // Quitting destroys the window after the event loop ends; saving here as well keeps what
    // was typed even if the page outlives the controller's last chance to write.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { saveAll(); });
}

TaskDetailPage::~TaskDetailPage() {
    // The last chance to keep typed text when the page is removed without closePage(). The fields
    // still exist here, as QWidget destroys its children only after this body has run.
    saveAll();
}

// Creates the lasting widgets and their connections, once. It shows no data of the task: the
// refresh methods do that, and they find several parts again by the object names set here.
void TaskDetailPage::build() {
    const Theme& th = activeTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The bar: close, the list crumb, the menu.
    m_bar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(8, 8, 8, 4);
    bar->setSpacing(4);
    // A pane beside the list shows a cross, a page of its own a back arrow. setPane() exchanges
    // them later.
    auto* close = new GlyphButton(m_pane ? kCross : kBack, 20, 36);
    close->setObjectName(keys::detailClose());
    close->setToolTip(QStringLiteral("Cerrar"));
    connect(close, &QAbstractButton::clicked, this, [this] { closePage(); });
    m_closeButton = close;
    bar->addWidget(close);
    auto* crumb = new DetailRow;
    crumb->setObjectName(keys::detailCrumb());
    auto* crumbRow = new QHBoxLayout(crumb);
    crumbRow->setContentsMargins(8, 6, 8, 6);
    crumbRow->setSpacing(6);
    crumb->setProperty("glyph", QVariant());
    auto* crumbName = new ElidedText;
    // refreshBar() looks up the name and the caret by these object names. "marca" is used again
    // inside the check button, which causes no mix-up because the search starts at the crumb.
    crumbName->setObjectName(QStringLiteral("nombre"));
    auto* crumbMark = new TolvaIcon(kCaretDown, 14.0, th.tokens.inkFaint);
    crumbMark->setObjectName(QStringLiteral("marca"));
    crumbRow->addWidget(crumbName, 1);
    crumbRow->addWidget(crumbMark);
    crumb->passMouseThroughLabels();
    connect(crumb, &QAbstractButton::clicked, this, [this] {
        // The right to edit is tested at the click, since it can change while the page is open.
        if (m_model.canEdit) pickList();
    });
    m_crumb = crumb;
    bar->addWidget(crumb);
    bar->addStretch(1);
    auto* more = new GlyphButton(kMore, 20, 36);
    more->setObjectName(keys::detailMore());
    more->setToolTip(QStringLiteral("Más opciones"));
    connect(more, &QAbstractButton::clicked, this, [this] { showMoreMenu(); });
    m_moreButton = more;
    bar->addWidget(more);
    outer->addWidget(m_bar);

    // The scrolling body.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 4, 16, 24);
    col->setSpacing(0);

    auto* parentLink = new DetailRow;
    parentLink->setObjectName(keys::detailParent());
    auto* parentRow = new QHBoxLayout(parentLink);
    parentRow->setContentsMargins(4, 6, 4, 6);
    parentRow->setSpacing(6);
    parentRow->addWidget(new TolvaIcon(kParent, 16.0, th.tokens.inkMuted));
    auto* parentText = new ElidedText;
    parentText->setObjectName(QStringLiteral("texto"));
    parentRow->addWidget(parentText, 1);
    parentLink->passMouseThroughLabels();
    connect(parentLink, &QAbstractButton::clicked, this, [this] {
        // Uses the task of the last refresh. A task without a parent has nothing to open, and the
        // click then does nothing.
        if (m_task && m_task->parentId) openTask(*m_task->parentId);
    });
    m_parentLink = parentLink;
    col->addWidget(parentLink);

    // The title card: check, title, star; then the steps.
    auto* titleContent = new QWidget;
    auto* titleCol = new QVBoxLayout(titleContent);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(8, 10, 8, 10);
    titleRow->setSpacing(8);
    auto* check = new DetailRow;
    check->setObjectName(keys::detailCheck());
    check->setFixedSize(36, 36);
    auto* checkLayout = new QHBoxLayout(check);
    checkLayout->setContentsMargins(6, 6, 6, 6);
    auto* taskCheck = new TaskCheck(false, false);
    taskCheck->setObjectName(QStringLiteral("marca"));
    checkLayout->addWidget(taskCheck);
    check->passMouseThroughLabels();
    connect(check, &QAbstractButton::clicked, this, [this] { toggleCompleted(); });
    m_checkButton = check;
    titleRow->addWidget(check, 0, Qt::AlignTop);
    m_title = new DetailTextEdit(1, kLongestTitleShown);
    m_title->setObjectName(keys::detailTitle());
    // Belongs to the document, which destroys it. refreshTitleCard() finds it there to pass on the
    // theme's brightness.
    new HashtagHighlighter(m_title->document());
    connect(m_title, &DetailTextEdit::focusLost, this, [this] {
        saveTitle();
        // An emptied title is not saved: the stored one comes back as soon as the field is left.
        if (m_title->toPlainText().trimmed().isEmpty()) refresh();
    });
    titleRow->addWidget(m_title, 1, Qt::AlignTop);
    auto* star = new GlyphButton(kStar, 22, 36);
    star->setObjectName(keys::detailStar());
    connect(star, &QAbstractButton::clicked, this, [this] { toggleImportant(); });
    m_starButton = star;
    titleRow->addWidget(star, 0, Qt::AlignTop);
    titleCol->addLayout(titleRow);
    m_steps = new KeyedColumn;
    titleCol->addWidget(m_steps);
    auto* titleCard = new TolvaCard(titleContent, QMargins(0, 0, 0, 0), 16);
    col->addWidget(titleCard);

    // The property card.
    m_propertyGap = gap(12);
    col->addWidget(m_propertyGap);
    m_properties = new KeyedColumn;
    m_propertyCard = new TolvaCard(m_properties, QMargins(0, 0, 0, 0), 16);
    col->addWidget(m_propertyCard);

    // The notes.
    col->addWidget(gap(12));
    auto* notesContent = new QWidget;
    auto* notesRow = new QHBoxLayout(notesContent);
    notesRow->setContentsMargins(12, 10, 12, 10);
    notesRow->setSpacing(12);
    auto* notesIcon = new PropertyIcon(kNotes, th.tokens.inkFaint);
    notesRow->addWidget(notesIcon, 0, Qt::AlignTop);
    m_notes = new DetailTextEdit(3, kLongestNotesShown);
    m_notes->setObjectName(keys::detailNotes());
    notesRow->addWidget(m_notes, 1);
    col->addWidget(new TolvaCard(notesContent, QMargins(0, 0, 0, 0), 16));
    col->addWidget(gap(12));
    m_notesTimer = new QTimer(this);
    m_notesTimer->setSingleShot(true);
    // Each change starts the wait anew, so notes are saved 2 seconds after the last one: keys
    // pressed at 0 and 1.5 seconds lead to a single save at 3.5.
    m_notesTimer->setInterval(2000);
    connect(m_notesTimer, &QTimer::timeout, this, [this] { saveNotes(); });
    connect(m_notes, &QTextEdit::textChanged, this, [this] {
        if (!m_notes->signalsBlocked()) m_notesTimer->start();
    });
    // Leaving the field saves at once instead of waiting for the timer.
    connect(m_notes, &DetailTextEdit::focusLost, this, [this] { saveNotes(); });

    // The attachments, with their own gap below.
    m_attachments = new KeyedColumn;
    m_attachmentCard = new TolvaCard(m_attachments, QMargins(0, 0, 0, 0), 16);
    m_attachmentCard->setObjectName(keys::detailAttachments());
    col->addWidget(m_attachmentCard);
    auto* attachmentGap = gap(12);
    // No member holds this gap; refreshAttachments() finds it by name and shows it only with the
    // card.
    attachmentGap->setObjectName(QStringLiteral("hueco-archivos"));
    col->addWidget(attachmentGap);

    // The conversation: the comments, then the history, each with its gap below.
    QPointer<TaskDetailPage> self(this);
    // The callback goes through a guarded pointer, so it does nothing once the page has been
    // destroyed.
    m_comments = new CommentsCard([self](const QString& id) {
        if (self) self->confirmDeleteComment(id);
    });
    col->addWidget(m_comments);
    m_commentsGap = gap(12);
    col->addWidget(m_commentsGap);
    m_history = new HistoryTile;
    col->addWidget(m_history);
    m_historyGap = gap(12);
    col->addWidget(m_historyGap);

    m_footer = textLabel();
    m_footer->setObjectName(keys::detailFooter());
    m_footer->setAlignment(Qt::AlignHCenter);
    col->addWidget(m_footer);
    col->addStretch(1);
    m_scroll->setWidget(body);
    body->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);
    // The composer stays under the scrolling body, always in view.
    m_composer = new CommentComposer([self](const QString& text) {
        if (self && self->m_app) self->m_app->addComment(self->m_taskId, text);
    });
    // Hidden at first: whether the task takes comments is known only when refresh() has built the
    // model.
    m_composer->hide();
    outer->addWidget(m_composer);

    // The vanished task: only the empty state.
    m_gone = new QWidget(this);
    m_gone->setObjectName(keys::detailGone());
    auto* goneLayout = new QVBoxLayout(m_gone);
    goneLayout->addStretch(1);
    goneLayout->addWidget(new EmptyState({QStringLiteral("🍃"), QStringLiteral("Esta tarea ya no existe")}), 0,
                          Qt::AlignCenter);
    goneLayout->addStretch(1);
    // Shares the place of the scrolling body, with the same stretch. refresh() shows one of the
    // two and hides the other.
    outer->addWidget(m_gone, 1);
    m_gone->hide();
}

// Replaces task, list, members and model together before any part is filled, because the methods
// called below read these members. Without a controller it leaves the page as it is.
void TaskDetailPage::refresh() {
    if (!m_app) return;
    const TaskDetailInputs in = readTaskDetail(*m_app, m_taskId, m_attaching);
    m_task = in.task;
    m_list = in.list;
    m_members = in.members;
    m_model = buildTaskDetailModel(in);
    const bool exists = m_model.exists;
    m_bar->setVisible(exists);
    m_scroll->setVisible(exists);
    m_gone->setVisible(!exists);
    m_composer->setVisible(exists && m_model.showComposer);
    if (!exists) {
        // With the task gone there is nothing to save the notes to, so a waiting save is dropped.
        // The return keeps the remaining parts from being filled from an empty model.
        m_notesTimer->stop();
        update();
        return;
    }
    refreshBar();
    refreshTitleCard();
    refreshProperties();
    refreshNotes();
    refreshAttachments();
    refreshConversation();
    const Theme& th = activeTheme();
    TextStyle footer = th.text.bodySmall.withSize(12).withColor(th.tokens.inkFaint);
    styleLabel(m_footer, m_model.footer, footer);
    update();
}

// Lets the page change between pane and full page without being rebuilt, so text being typed stays
// in its field. Both callbacks are replaced, and an empty one makes closePage() or openTask() use
// its own fallback.
void TaskDetailPage::setPane(bool pane, std::function<void()> onClose, std::function<void(const QString&)> onOpenTask) {
    m_pane = pane;
    m_onClose = std::move(onClose);
    m_onOpenTask = std::move(onOpenTask);
    static_cast<GlyphButton*>(m_closeButton)->setGlyph(m_pane ? kCross : kBack, std::nullopt);
    update();
}

void TaskDetailPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvaTokens& t = activeTheme().tokens;
    p.fillRect(rect(), m_pane ? t.bgAlt : t.bg);
}

void TaskDetailPage::refreshBar() {
    const Theme& th = activeTheme();
    auto* crumb = static_cast<DetailRow*>(m_crumb);
    crumb->setVisible(m_model.showCrumb);
    if (m_model.showCrumb && m_list) {
        auto* layout = static_cast<QHBoxLayout*>(crumb->layout());
        // The glyph needs a list to be made, and build() has none. It is therefore created on the
        // first refresh that brings one, placed before the name, and only updated after that.
        auto* glyph = crumb->findChild<ListGlyph*>();
        if (!glyph) {
            glyph = new ListGlyph(*m_list, 16, false);
            glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->insertWidget(0, glyph);
        } else {
            glyph->setChoice(listGlyphChoice(*m_list, false));
        }
        crumb->findChild<ElidedText*>(QStringLiteral("nombre"))
            ->set(m_model.crumbName, th.text.bodyMedium.withSize(14).withColor(th.tokens.inkMuted));
        crumb->findChild<TolvaIcon*>(QStringLiteral("marca"))->setVisible(m_model.canEdit);
        // Without the right to edit the crumb still names the list but shows no caret and doesn't
        // react to the pointer.
        crumb->setReacts(m_model.canEdit);
        crumb->setToolTip(plainToolTip(m_model.crumbTip));
    }
    m_moreButton->setVisible(m_model.showMore);
}

// Fills the parent link, the title row and the steps. The steps go through KeyedColumn, keyed by
// id, with the field for a new step last.
void TaskDetailPage::refreshTitleCard() {
    const Theme& th = activeTheme();
    const TolvaTokens& tk = th.tokens;
    // Parent link.
    m_parentLink->setVisible(m_model.parentLink.has_value());
    if (m_model.parentLink)
        m_parentLink->findChild<ElidedText*>(QStringLiteral("texto"))
            ->set(*m_model.parentLink, th.text.bodyMedium.withColor(tk.inkMuted));

    // Check, title and star.
    auto* check = static_cast<DetailRow*>(m_checkButton);
    // The check only displays the state. A click goes through toggleCompleted(), and the mark
    // follows when the model is refreshed.
    check->findChild<TaskCheck*>()->setChecked(m_model.completed);
    check->setToolTip(m_model.checkTip);
    check->setEnabled(m_model.canEdit);
    auto* star = static_cast<GlyphButton*>(m_starButton);
    star->setGlyph(m_model.important ? kStarFilled : kStar, m_model.important ? tk.warn : tk.inkFaint);
    star->setToolTip(m_model.starTip);
    star->setEnabled(m_model.canEdit);
    TextStyle title = TolvaType::titleStyle(m_model.completed ? tk.inkFaint : tk.ink, 20, 700);
    title.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    title.font.setStrikeOut(m_model.completed);
    m_title->setStyle(title, 1.25);
    m_title->setEnabled(m_model.canEdit);
    if (auto* h = m_title->document()->findChild<HashtagHighlighter*>()) h->setBrightness(th.brightness);
    // A focused title is left alone, since a refresh may come in the middle of typing and would
    // wipe out what was typed. The comparison spares an equal text, because setting it again could
    // lose the cursor.
    if (!m_title->hasFocus() && m_title->text() != m_model.title) m_title->setText(m_model.title);

    // The steps and the new-step field.
    QList<KeyedColumn::Entry> entries;
    if (m_model.showSteps) {
        for (const DetailStepRow& s : m_model.steps) {
            const QString id = s.step.id;
            entries.append({keys::detailStep(id),
                            [this, id] {
                                auto* row = new StepRowWidget;
                                // Only what depends on the fixed id is set up while building; the
                                // rest is filled below from a copy of the step.
                                row->m_check->setObjectName(keys::detailStepCheck(id));
                                connect(row->m_check, &QAbstractButton::clicked, this, [this, id] {
                                    if (!m_app) return;
                                    // The step is read again at the click. The copy from the last
                                    // refresh could be out of date, and turning over its state
                                    // might then set what is already set.
                                    if (std::optional<Task> step = liveTask(id))
                                        m_app->setCompleted(*step, !step->isCompleted());
                                });
                                connect(row, &QAbstractButton::clicked, this, [this, id] { openTask(id); });
                                return row;
                            },
                            [this, s](QWidget* w) {
                                auto* row = static_cast<StepRowWidget*>(w);
                                const Theme& t = activeTheme();
                                const bool done = s.step.isCompleted();
                                row->m_check->setGlyph(done ? kCheckCircle : kCircle,
                                                       done ? t.tokens.accent : t.tokens.borderStrong);
                                row->m_check->setToolTip(done ? QStringLiteral("Marcar como pendiente")
                                                              : QStringLiteral("Marcar como hecha"));
                                row->m_check->setEnabled(m_model.canEdit);
                                TextStyle ts = t.text.bodyLarge.withSize(16).withWeight(400).withColor(
                                    done ? t.tokens.inkFaint : t.tokens.ink);
                                // A finished step is struck through and faint, like the finished
                                // title above it.
                                ts.font.setStrikeOut(done);
                                styleLabel(row->m_title, shownTitle(s.step.title), ts);
                                styleLabel(row->m_meta, s.meta, t.text.bodySmall.withSize(12).withColor(t.tokens.inkFaint));
                                // An empty second line is hidden so that it takes up no height
                                // under the title.
                                row->m_meta->setVisible(!s.meta.isEmpty());
                                row->m_chevron->setColor(t.tokens.inkFaint);
                            }});
        }
        // This entry comes after the steps and has an empty fill function. Refreshes therefore
        // don't write to the field, and a step half typed stays as it is.
        if (m_model.showNewStep) {
            entries.append({keys::detailNewStepRow(),
                            [this] {
                                auto* row = new DetailRow;
                                row->setDivided(true);
                                row->setReacts(false);
                                auto* layout = new QHBoxLayout(row);
                                layout->setContentsMargins(16, 6, 12, 6);
                                layout->setSpacing(14);
                                auto* plus = new TolvaIcon(kPlus, 20.0, activeTheme().tokens.accent);
                                layout->addWidget(plus);
                                // The field exists only once this row has been built, which is why
                                // addSubtask() tests the member before use.
                                m_subtask = new QLineEdit;
                                m_subtask->setObjectName(keys::detailNewStep());
                                m_subtask->setFrame(false);
                                m_subtask->setProperty("kitBare", true);
                                m_subtask->setPlaceholderText(QStringLiteral("Añadir subtarea"));
                                m_subtask->setAttribute(Qt::WA_MacShowFocusRect, false);
                                QFont f = activeTheme().text.bodyLarge.withSize(16).withWeight(400).font;
                                m_subtask->setFont(f);
                                QPalette pal = m_subtask->palette();
                                pal.setColor(QPalette::Base, Qt::transparent);
                                pal.setColor(QPalette::PlaceholderText, activeTheme().tokens.inkFaint);
                                m_subtask->setPalette(pal);
                                connect(m_subtask, &QLineEdit::returnPressed, this, [this] { addSubtask(); });
                                layout->addWidget(m_subtask, 1);
                                return row;
                            },
                            {}});
        }
    }
    m_steps->setEntries(entries);
    m_steps->setVisible(!entries.isEmpty());
}

// Sets just the object names, which depend on the row's key and kind. Text, icon and handlers
// belong in updatePropertyRow(), because they can change while the key stays the same.
QWidget* TaskDetailPage::makePropertyRow(const DetailPropertyRow& row) {
    auto* w = new PropertyRowWidget;
    w->m_remove->setObjectName(keys::detailRowRemove(row.key));
    if (row.kind == DetailPropertyRow::Kind::repeat) w->m_skip->setObjectName(keys::repeatSkip());
    return w;
}

// Fills a row from the model and can run again on the same widget. It sets or hides the parts that
// differ between kinds, so nothing is left over from an earlier state.
void TaskDetailPage::updatePropertyRow(QWidget* widget, const DetailPropertyRow& row) {
    using Kind = DetailPropertyRow::Kind;
    auto* w = static_cast<PropertyRowWidget*>(widget);
    const Theme& th = activeTheme();
    const TolvaTokens& tk = th.tokens;
    // The order decides: danger wins over disabled, disabled over faint. An overdue date keeps the
    // danger colour even for someone who may not edit it.
    const QColor ink = row.danger ? tk.danger : !row.enabled ? tk.inkFaint : row.faint ? tk.inkFaint : tk.ink;
    // The leading icon.
    switch (row.kind) {
    // The colour's name is part of the signature, so a theme with another colour brings a new icon
    // and the same theme keeps the old one.
    case Kind::myDay: w->setLeading(new PropertyIcon(kSun, tk.warn), QStringLiteral("sun") + tk.warn.name()); break;
    case Kind::start: w->setLeading(new PropertyIcon(kStart, tk.accent), QStringLiteral("start") + tk.accent.name()); break;
    case Kind::due:
        // An overdue date has a signature of its own, so the icon changes to the warning as soon
        // as the date passes and a refresh runs.
        if (row.danger) w->setLeading(new PropertyIcon(kWarning, tk.danger), QStringLiteral("overdue") + tk.danger.name());
        else w->setLeading(new PropertyIcon(kDue, tk.accent), QStringLiteral("due") + tk.accent.name());
        break;
    case Kind::repeat: {
        // The accent flag of the model picks the colour, and the colour goes into the signature,
        // so a change of the flag alone is enough to exchange the icon.
        const QColor c = row.accent ? tk.accent : tk.inkFaint;
        w->setLeading(new PropertyIcon(kRepeat, c), QStringLiteral("repeat") + c.name());
        break;
    }
    case Kind::reminder:
        w->setLeading(new PropertyIcon(kBell, tk.accent), QStringLiteral("bell") + tk.accent.name());
        break;
    case Kind::labels: w->setLeading(new PropertyIcon(kTag, tk.accent), QStringLiteral("tag") + tk.accent.name()); break;
    case Kind::assignee: {
        const std::optional<Profile> p =
            m_task && m_task->assigneeId && m_app ? m_app->profile(*m_task->assigneeId) : std::nullopt;
        if (p) {
            // Name and picture address are in the signature besides the id, so a person who
            // changes either gets a fresh avatar.
            w->setLeading(new UserAvatar(*p, 11),
                          p->id + p->displayName + p->avatarUrl.value_or(QString()) + tk.accent.name());
        }
        break;
    }
    }
    // The labels row shows chips instead of text, so the two text lines and the chip area exclude
    // each other.
    const bool labels = row.kind == Kind::labels;
    w->m_text->setVisible(!labels);
    w->m_detail->setVisible(!labels && !row.detail.isEmpty());
    w->m_labels->setVisible(labels);
    if (labels && m_task) {
        // The chips hold on to these functions, so they reach the page through a guarded pointer.
        QPointer<TaskDetailPage> self(this);
        w->setLabels(
            m_task->labels, m_model.canEdit,
            [self](const QString& label) {
                if (self) self->removeLabel(label);
            },
            [self] {
                if (self) self->addLabel();
            },
            th.brightness);
    } else {
        styleLabel(w->m_text, row.text, rowStyle(th, ink));
        styleLabel(w->m_detail, row.detail, th.text.bodySmall.withSize(12).withColor(tk.inkFaint));
    }
    w->m_remove->setVisible(row.removable);
    w->m_remove->setGlyph(kCross, tk.inkFaint);
    w->m_remove->setToolTip(row.removeTip);
    w->m_skip->setVisible(row.skippable);
    w->m_skip->setGlyph(kSkip, tk.inkMuted);
    // Both must hold: the kind can be tapped and this user may change it. The row's click handler
    // tests the result with reacts().
    w->setReacts(row.tappable && row.enabled);
    // The handlers take a copy of the row and are replaced on each refresh. They thus act on the
    // values shown, for example the right reminder id.
    w->onRemove = [this, row] { removeRow(row); };
    w->onSkip = [this] { skipOccurrence(); };
    w->onTap = [this, row] { tapRow(row); };
}

// One entry per property in the model's order, then the row that offers more. Only a row with
// another above it gets a dividing line.
void TaskDetailPage::refreshProperties() {
    QList<KeyedColumn::Entry> entries;
    bool first = true;
    for (const DetailPropertyRow& row : m_model.rows) {
        const bool divided = !first;
        first = false;
        entries.append({keys::detailRow(row.key), [this, row] { return makePropertyRow(row); },
                        [this, row, divided](QWidget* w) {
                            updatePropertyRow(w, row);
                            static_cast<DetailRow*>(w)->setDivided(divided);
                        }});
    }
    if (m_model.showAddRow) {
        // Still false when the task has no properties; the add row is then the first in the card
        // and needs no line.
        const bool divided = !first;
        entries.append({keys::detailAdd(),
                        [this] {
                            auto* row = new DetailRow;
                            auto* layout = new QHBoxLayout(row);
                            layout->setContentsMargins(12, 10, 12, 10);
                            layout->setSpacing(12);
                            auto* icon = new PropertyIcon(kPlus, activeTheme().tokens.accent);
                            layout->addWidget(icon);
                            auto* sentence = new ElidedText;
                            sentence->setObjectName(QStringLiteral("frase"));
                            layout->addWidget(sentence, 1);
                            row->passMouseThroughLabels();
                            connect(row, &QAbstractButton::clicked, this, [this] { showAddMenu(); });
                            return row;
                        },
                        [this, divided](QWidget* w) {
                            const Theme& th = activeTheme();
                            static_cast<DetailRow*>(w)->setDivided(divided);
                            // Reads the sentence from m_model when it runs, so the row always gets
                            // the wording of the latest refresh.
                            w->findChild<ElidedText*>(QStringLiteral("frase"))
                                ->set(m_model.addSentence, rowStyle(th, th.tokens.inkMuted));
                            w->setProperty("frase", m_model.addSentence);
                        }});
    }
    m_properties->setEntries(entries);
    const bool any = !entries.isEmpty();
    // Gap and card vanish together. A gap left alone would double the space between title and
    // notes.
    m_propertyGap->setVisible(any);
    m_propertyCard->setVisible(any);
}

// Restyles the notes and, unless someone is typing in them, brings them up to the stored text.
void TaskDetailPage::refreshNotes() {
    const Theme& th = activeTheme();
    // Styling or setting the text can emit textChanged, which would start the save timer although
    // nobody typed.
    m_notes->blockSignals(true);
    m_notes->setStyle(th.text.bodyLarge.withWeight(400).withColor(th.tokens.ink), 1.5);
    m_notes->setPlaceholderColor(th.tokens.inkFaint);
    if (m_notes->placeholderText() != m_model.notesHint) m_notes->setPlaceholderText(m_model.notesHint);
    m_notes->setEnabled(m_model.canEdit);
    // A focused field keeps its text even if the stored notes have changed, so typing isn't
    // interrupted.
    if (!m_notes->hasFocus() && m_task && m_notes->text() != m_task->notes) {
        m_notes->setText(m_task->notes);
        // The field now shows the stored notes, so a save still waiting has nothing left to write.
        m_notesTimer->stop();
    }
    // Must come last and always be reached: while signals are blocked, typing doesn't start the
    // save timer.
    m_notes->blockSignals(false);
}

// Lists the files and, while one is being sent, a last row with a spinner. The click handlers are
// connected once per row and read the functions that the fill step replaces.
void TaskDetailPage::refreshAttachments() {
    QList<KeyedColumn::Entry> entries;
    bool first = true;
    for (const DetailAttachmentRow& a : m_model.attachments) {
        const bool divided = !first;
        first = false;
        entries.append({keys::attachmentRow(a.id),
                        [this, a] {
                            auto* row = new AttachmentRowWidget;
                            row->m_remove->setObjectName(keys::attachmentRemove(a.id));
                            row->passMouseThroughLabels();
                            // The row is the context and what the handler captures, so the
                            // connection can't outlast it.
                            connect(row, &QAbstractButton::clicked, row, [row] {
                                if (row->reacts() && row->onOpen) row->onOpen();
                            });
                            connect(row->m_remove, &QAbstractButton::clicked, row, [row] {
                                if (row->onRemove) row->onRemove();
                            });
                            return row;
                        },
                        [this, a, divided](QWidget* w) {
                            auto* row = static_cast<AttachmentRowWidget*>(w);
                            const Theme& th = activeTheme();
                            row->setDivided(divided);
                            // A file being opened shows a spinner; otherwise the glyph follows the
                            // kind of file, with the general one for whatever is neither image nor
                            // PDF.
                            row->setLeading(a.busy, a.glyph == DetailAttachmentRow::Glyph::image ? kImage
                                                    : a.glyph == DetailAttachmentRow::Glyph::pdf ? kPdf
                                                                                                  : kFile);
                            row->m_name->set(a.name, rowStyle(th, th.tokens.ink));
                            row->m_detail->set(a.detail, th.text.bodySmall.withSize(12).withColor(th.tokens.inkFaint));
                            row->m_remove->setVisible(a.removable);
                            row->m_remove->setGlyph(kCross, th.tokens.inkFaint);
                            row->setReacts(a.openable);
                            // Id and name are copied into the function, because the model may be
                            // replaced before the click.
                            row->onOpen = [this, id = a.id, name = a.name] { openAttachment(id, name); };
                            row->onRemove = [this, id = a.id, name = a.name] { removeAttachment(id, name); };
                        }});
    }
    // The key is the same for whatever file is being sent, and the text alone says what is going
    // on. It gets a line above only if there are files before it.
    if (!m_model.uploadingText.isEmpty()) {
        const bool divided = !first;
        entries.append({keys::attachmentUploading(),
                        [] {
                            auto* row = new DetailRow;
                            row->setReacts(false);
                            auto* layout = new QHBoxLayout(row);
                            layout->setContentsMargins(16, 12, 12, 12);
                            layout->setSpacing(16);
                            layout->addWidget(new SmallSpinner(18));
                            auto* text = textLabel();
                            text->setObjectName(QStringLiteral("texto"));
                            layout->addWidget(text, 1);
                            return row;
                        },
                        [this, divided](QWidget* w) {
                            const Theme& th = activeTheme();
                            static_cast<DetailRow*>(w)->setDivided(divided);
                            styleLabel(w->findChild<QLabel*>(QStringLiteral("texto")), m_model.uploadingText,
                                       rowStyle(th, th.tokens.inkMuted));
                        }});
    }
    m_attachments->setEntries(entries);
    m_attachmentCard->setVisible(m_model.showAttachments);
    if (auto* g = findChild<QWidget*>(QStringLiteral("hueco-archivos"))) g->setVisible(m_model.showAttachments);
}

// ---------------------------------------------------------------------------------------------
// Saving and leaving

std::optional<Task> TaskDetailPage::liveTask(const QString& id) {
    // Stays empty without a controller or when the task is no longer there, so callers have to
    // test the result. They use it where the snapshot in m_task may be out of date.
    std::optional<Task> task;
    if (m_app) m_app->guardReads([&] { task = m_app->task(id); });
    return task;
}

// Writes the title only if the user really changed it. It compares with the task as stored now and
// not with the last snapshot, so a title already equal there isn't written again.
void TaskDetailPage::saveTitle() {
    if (!m_app || !m_title) return;
    const std::optional<Task> task = liveTask(m_taskId);
    if (!task) return;
    // Only an edit writes: a stored title the field shows as it came (blanks at its ends, or
    // characters the field reads back otherwise) stays as it is.
    const QString typed = m_title->toPlainText();
    if (!m_title->document()->isModified() || typed == task->title) return;
    // Only the ends are trimmed: a line break inside the title is the user's.
    const QString text = typed.trimmed();
    // An emptied title is never written. If "Comprar pan" is stored and a blank was typed at its
    // end, the trimmed text is equal and nothing is written either.
    if (text.isEmpty() || text == task->title) return;
    m_app->updateTask(m_taskId, QJsonObject{{QStringLiteral("title"), text}});
}

// Runs from the timer, on loss of focus and from saveAll(). Unlike a title, notes are stored
// untrimmed and may be empty.
void TaskDetailPage::saveNotes() {
    // Stopped first, so a save that comes from leaving the field or closing the page isn't
    // followed by a second one from the timer.
    if (m_notesTimer) m_notesTimer->stop();
    if (!m_app || !m_notes) return;
    const std::optional<Task> task = liveTask(m_taskId);
    if (!task) return;
    // Only an edit writes: notes shown as they came (cut, or read back otherwise) stay as they are.
    if (m_notes->isCut() || !m_notes->document()->isModified()) return;
    const QString text = m_notes->toPlainText();
    if (text == task->notes) return;
    m_app->updateTask(m_taskId, QJsonObject{{QStringLiteral("notes"), text}});
}

// Can be called several times in a row, as closePage() and then the destructor do: text that
// matches the stored task isn't written again.
void TaskDetailPage::saveAll() {
    saveTitle();
    saveNotes();
}

void TaskDetailPage::closePage() {
    // Saved before the callback, because the host may remove the page while it runs.
    saveAll();
    if (m_onClose) m_onClose();
    else closeRoute(this);
}

// Leaves it to the host if there is one. Otherwise a new page opens without callbacks, so it
// closes by itself through closeRoute() and opens further tasks in the same way.
void TaskDetailPage::openTask(const QString& id) {
    if (m_onOpenTask) {
        m_onOpenTask(id);
        return;
    }
    openPage(
        this, [id](QWidget* context) -> QWidget* { return new TaskDetailPage(id, false, {}, {}, context); }, {},
        PageFollow::stay);
}

// ---------------------------------------------------------------------------------------------
// The page's own actions

void TaskDetailPage::toggleCompleted() {
    // The model says whether the user may change the task, the store what its state is now.
    // Turning over the live state keeps a click right even if the task changed since the last
    // refresh.
    if (!m_app || !m_model.canEdit) return;
    if (const std::optional<Task> t = liveTask(m_taskId)) m_app->setCompleted(*t, !t->isCompleted());
}

void TaskDetailPage::toggleImportant() {
    if (!m_app || !m_model.canEdit) return;
    if (const std::optional<Task> t = liveTask(m_taskId)) m_app->toggleImportant(*t);
}

void TaskDetailPage::addSubtask() {
    if (!m_app || !m_subtask) return;
    if (const std::optional<Task> t = liveTask(m_taskId)) {
        // The field is cleared only when the step was accepted; otherwise the text stays there to
        // be corrected.
        if (m_app->addSubtask(*t, m_subtask->text())) m_subtask->clear();
    }
    // Steps are typed one after another.
    m_subtask->setFocus();
}

void TaskDetailPage::pickList() {
    if (!m_app || !m_model.canEdit) return;
    // Saved first: the move writes the task as the store holds it.
    saveAll();
    if (const std::optional<Task> t = liveTask(m_taskId)) moveTaskTo(this, *t);
}

void TaskDetailPage::showMoreMenu() {
    if (!m_model.showMore) return;
    // The lower left corner of the button in screen coordinates, so the menu opens right under it.
    const QPoint at = m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height()));
    QPointer<TaskDetailPage> self(this);
    showMenuAt(this, at,
               {menuItem(QStringLiteral("delete"), kTrash, QStringLiteral("Eliminar tarea"), activeTheme().tokens.danger)},
               [self](const QString& value) {
                   // The menu answers later, when the page may be gone, hence the guarded pointer.
                   if (self && value == QLatin1String("delete")) self->confirmDelete();
               });
}

void TaskDetailPage::confirmDelete() {
    if (!m_app) return;
    // The question quotes the title as stored now. If the task has vanished in the meantime,
    // nothing is asked.
    const std::optional<Task> t = liveTask(m_taskId);
    if (!t) return;
    QPointer<TaskDetailPage> self(this);
    ConfirmOptions options;
    options.message = QStringLiteral("«") + t->title + QStringLiteral("» se eliminará para todas las personas de la lista.");
    options.destructive = true;
    confirm(
        this, QStringLiteral("Eliminar"), QStringLiteral("Eliminar tarea"),
        [self](bool ok) {
            // While the question is open the page can be destroyed, so the page and its controller
            // are tested again after a yes.
            if (!ok || !self || !self->m_app) return;
            self->m_app->deleteTask(self->m_taskId);
            // Closing also saves, but once liveTask() finds no task, saveTitle() and saveNotes()
            // return without writing.
            self->closePage();
        },
        options);
}

void TaskDetailPage::showAddMenu() {
    if (!m_model.showAddRow) return;
    // The menu hangs under the add row. If the column has no such widget there is no place to open
    // it, and nothing happens.
    QWidget* row = m_properties->widget(keys::detailAdd());
    if (!row) return;
    QList<MenuEntry> entries;
    // The offer's id becomes the menu value and comes back in runOffer(), so no second table links
    // the two.
    for (const DetailOffer& o : m_model.offers) entries << menuItem(o.id, offerGlyph(o.id), o.label);
    QPointer<TaskDetailPage> self(this);
    showMenuAt(this, row->mapToGlobal(QPoint(16, row->height())), entries, [self](const QString& value) {
        if (self) self->runOffer(value);
    });
}

// Only "myday" is written straight away; the others go on to the method for that property. An id
// that isn't listed does nothing.
void TaskDetailPage::runOffer(const QString& id) {
    if (!m_app) return;
    if (id == QLatin1String("myday")) m_app->addToMyDay(m_taskId);
    else if (id == QLatin1String("due")) pickDue();
    else if (id == QLatin1String("start")) pickStart();
    else if (id == QLatin1String("reminder")) pickReminder();
    else if (id == QLatin1String("repeat")) pickRepeat();
    else if (id == QLatin1String("label")) addLabel();
    else if (id == QLatin1String("assign")) assign();
    else if (id == QLatin1String("file")) attachFile();
    else if (id == QLatin1String("photo")) takePhoto();
}

// What the cross of a row does. An empty value clears the start, the due date, the repetition or
// the assignee. Labels fall under the default, since their chips are removed one by one through
// removeLabel().
void TaskDetailPage::removeRow(const DetailPropertyRow& row) {
    using Kind = DetailPropertyRow::Kind;
    if (!m_app) return;
    switch (row.kind) {
    case Kind::myDay: m_app->removeFromMyDay(m_taskId); break;
    case Kind::start: m_app->setStartDate(m_taskId, std::nullopt); break;
    case Kind::due: m_app->setDue(m_taskId, std::nullopt); break;
    case Kind::repeat:
        // The repetition is changed through the whole task and not just its id, so the task is
        // read fresh first.
        if (const std::optional<Task> t = liveTask(m_taskId)) m_app->setRecurrence(*t, std::nullopt);
        break;
    // A task can have several reminders, so the row's own reminder id says which one goes.
    case Kind::reminder: m_app->deleteReminder(row.reminderId); break;
    case Kind::assignee: m_app->assign(m_taskId, std::nullopt); break;
    default: break;
    }
}

// Opens the same choosers as the add menu, here to change a value already set. Kinds not listed,
// such as My Day, reminders and labels, do nothing when tapped.
void TaskDetailPage::tapRow(const DetailPropertyRow& row) {
    using Kind = DetailPropertyRow::Kind;
    if (row.kind == Kind::start) pickStart();
    else if (row.kind == Kind::due) pickDue();
    else if (row.kind == Kind::repeat) pickRepeat();
    else if (row.kind == Kind::assignee) assign();
}

void TaskDetailPage::say(const QString& text) {
    SnackbarRequest request;
    request.text = text;
    SnackbarHost::of(this)->show(request);
}

}  // namespace verdanel
