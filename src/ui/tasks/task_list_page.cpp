/*
 * Builds the page that shows one view's tasks, keeps it up to date, and turns taps, keys and drags
 * into selection changes or controller calls. A change asks for a refresh, which reads the
 * controller into one TaskListInputs, lets TaskListPageModel::compute decide what shows, and then
 * brings the header, the places under it, the body and the overlays in line with m_model, in that
 * order. Parts made elsewhere come from the function table of taskListSlots(), and an empty entry
 * leaves its part out. Widgets are kept across refreshes and made again only when a key or
 * signature says that what they show has changed. Dragging a row runs beside this, from startDrag
 * over dragTo to finishDrag, driven by an event filter on the whole application that also takes
 * the page's keys and the mouse's Back button.
 */
#include "ui/tasks/task_list_page.h"

#include "ui/tasks/lifted_row.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/avatars.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/emoji_picker.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/menus.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/quick_add_requests.h"
#include "ui/kit/theme.h"
#include "ui/shell/nav_menus.h"
#include "ui/tasks/editable_list_title.h"
#include "ui/tasks/label_pill.h"
#include "ui/tasks/quick_add_sheet.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/tasks/task_menu.h"
#include "ui/tasks/task_rows.h"

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

// One table for the whole process, made at the first call and handed out by mutable reference so
// that other code can fill it. The page reads it again at each refresh, so an entry filled after
// the page was built is still picked up by the next one.
TaskListSlots& taskListSlots() {
    static TaskListSlots table;
    return table;
}

namespace {

// Compared with the window's width by isWide() using >=: a window of 840 is wide, one of 839 is
// narrow.
constexpr int kWideWidth = 840;
constexpr IconGlyph kBackGlyph{0xE059};
constexpr IconGlyph kDotsGlyph{0xE1FF};
constexpr IconGlyph kSearchGlyph{0xE30D};

// The page title: the theme's large title at 28, bold, tight, line height 1.15.
TextStyle titleStyle(const QWidget* context) {
    // A copy, so the changes below stay with the page title and do not reach the theme's other
    // large titles.
    TextStyle s = activeTheme().text.titleLarge;
    s.font.setPixelSize(28);
    s.font.setWeight(QFont::Bold);
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    s.lineHeight = 1.15;
    // Looked up at each call, and updateTitle calls this at each refresh, so the title takes on a
    // changed ink colour then.
    s.color = TolvaTokens::of(context).ink;
    return s;
}

// Lets presses fall through to the widget underneath. Without it an icon or text inside a button
// would receive the click in place of the button.
void noMouse(QWidget* w) { w->setAttribute(Qt::WA_TransparentForMouseEvents); }

using ElidedText = ElidedLine;

// A touch area around children that ignore the mouse: the hover shade in a rounded box.
class HoverButton : public QAbstractButton {
public:
    HoverButton(double radius, QMargins padding, QWidget* parent = nullptr) : QAbstractButton(parent), m_radius(radius) {
        // Makes Qt repaint the button when the mouse enters or leaves. paintEvent depends on that,
        // since it decides by underMouse() whether to draw the shade.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(padding);
        m_row->setSpacing(0);
    }
    QHBoxLayout* row() const { return m_row; }
    // Children have to come in through here, not through row(): this is what makes them ignore the
    // mouse.
    void add(QWidget* w) {
        noMouse(w);
        m_row->addWidget(w);
    }
    // The size is that of the row with its padding, so the button grows with its children.
    QSize sizeHint() const override { return m_row->sizeHint(); }
    QSize minimumSizeHint() const override { return m_row->minimumSize(); }

protected:
    // Draws only the shade, and nothing at rest. Icons and texts are child widgets that paint
    // themselves on top of it.
    void paintEvent(QPaintEvent*) override {
        if (!underMouse() && !isDown()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TolvaTokens::of(this).panelHigh);
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    double m_radius;
    QHBoxLayout* m_row;
};

// A rounded card of rows in the `card` colour with a `border` line, inset `pad` left and right.
class RowsCard : public QWidget {
public:
    explicit RowsCard(QWidget* parent = nullptr) : QWidget(parent) {
        m_layout = new QVBoxLayout(this);
        m_layout->setSpacing(0);
        rows = new TaskRows(this);
        m_layout->addWidget(rows);
    }
    // The 2 extra pixels keep the rows off the border line. With a pad of 24 the line runs at 24.5
    // and the rows begin at 26. The pad is also read by paintEvent, hence the update.
    void setPad(int pad) {
        m_pad = pad;
        m_layout->setContentsMargins(pad + 2, 2, pad + 2, 2);
        update();
    }
    // The composer row above the rows, with a divider under it; null removes it.
    void setTopRow(QWidget* row) {
        if (row == m_top) return;
        if (m_top) {
            m_top->hide();
            m_layout->removeWidget(m_top);
        }
        // The divider belongs to the card and goes with the row above it. The pointer is cleared
        // at once because paintEvent reads it, while the widget itself lives on until the event
        // loop runs.
        if (m_divider) {
            m_layout->removeWidget(m_divider);
            m_divider->deleteLater();
            m_divider = nullptr;
        }
        m_top = row;
        if (row) {
            row->setParent(this);
            m_layout->insertWidget(0, row);
            m_divider = new QWidget(this);
            // Only reserves one pixel of height in the layout. The visible line is drawn by the
            // card's paintEvent from this widget's geometry.
            m_divider->setFixedHeight(1);
            m_divider->setObjectName(u"divisor"_s);
            m_layout->insertWidget(1, m_divider);
            // Needed because setParent hides a widget, even one that was visible before.
            row->show();
        }
    }
    QWidget* topRow() const { return m_top; }
    TaskRows* rows;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        // A pen one pixel wide is centred on its path, so the half pixel makes the line fill whole
        // pixels. A card 500 wide with a pad of 24 gets its border from 24.5 to 475.5.
        const QRectF box = QRectF(rect()).adjusted(m_pad + 0.5, 0.5, -m_pad - 0.5, -0.5);
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.card);
        p.drawRoundedRect(box, 16, 16);
        if (m_divider) {
            // The divider is inset like the row's text.
            const QRect d = m_divider->geometry();
            p.fillRect(QRect(d.left() + 16, d.top(), d.width() - 32, 1), t.border);
        }
    }

private:
    QVBoxLayout* m_layout;
    int m_pad = 24;
    // Turns null by itself when the row is deleted elsewhere. topRow() then reports no row, and
    // the next update of the card can make a new one.
    QPointer<QWidget> m_top;
    QWidget* m_divider = nullptr;
};

// A place whose one child is made again only when what it shows changes.
class Rebuildable : public QWidget {
public:
    explicit Rebuildable(QWidget* parent = nullptr) : QWidget(parent) {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }
    // Replaces the child with `make()` when `signature` differs from the last one.
    template <class F>
    void set(const QString& signature, F make) {
        // Without a child, at the first call or after `make` returned null, the signature does not
        // matter and `make` runs again.
        if (m_child && signature == m_signature) return;
        m_signature = signature;
        if (m_child) {
            // Deletion waits for the event loop, so a child whose own signal led here is not
            // destroyed while its code still runs. Hiding takes it off the screen until then.
            m_child->hide();
            m_child->deleteLater();
        }
        // `make` returns a widget without caring for its parent: it is adopted, placed and shown
        // here. Null is allowed and leaves the place empty.
        m_child = make();
        if (m_child) {
            m_child->setParent(this);
            m_layout->addWidget(m_child);
            m_child->show();
        }
    }
    QWidget* child() const { return m_child; }
    void setMargins(QMargins m) { m_layout->setContentsMargins(m); }

private:
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_child;
    // Has to name everything that `make` builds into the child, since an equal signature keeps the
    // old child as it is. What the signature leaves out, the caller must set on child() after each
    // set().
    QString m_signature;
};

// The search view's field: a magnifier, the text, and a clear button while it holds text.
class SearchBox : public QWidget {
public:
    explicit SearchBox(QWidget* parent = nullptr) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 4, 4, 4);
        row->setSpacing(8);
        m_icon = new TolvaIcon(kSearchGlyph, 20);
        noMouse(m_icon);
        row->addWidget(m_icon);
        field = new QLineEdit(this);
        field->setObjectName(keys::taskListSearch());
        field->setFrame(false);
        field->setPlaceholderText(u"Buscar en todas las listas (#etiqueta)"_s);
        // The field paints no ground of its own, so the rounded card drawn by the box shows
        // through it.
        QPalette pal = field->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(pal);
        row->addWidget(field, 1);
        m_clear = new KitButton(ButtonVariant::icon);
        m_clear->setObjectName(keys::taskListSearchClear());
        m_clear->setGlyph(glyph::kClose);
        m_clear->setToolTip(plainToolTip(u"Borrar"_s));
        row->addWidget(m_clear);
        m_clear->setVisible(false);
        // Clearing emits textChanged, which hides this button again and, through the header's
        // connection, asks the page for a refresh.
        connect(m_clear, &QAbstractButton::clicked, field, [this] { field->clear(); });
        connect(field, &QLineEdit::textChanged, this, [this](const QString& t) { m_clear->setVisible(!t.isEmpty()); });
        setMinimumHeight(44);
    }
    // Open to the header, which listens to its text, and through searchField() to the page, which
    // reads and sets it.
    QLineEdit* field;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        m_icon->setColor(t.inkFaint);
        p.setPen(QPen(field->hasFocus() ? t.accent : t.border, 1));
        p.setBrush(t.card);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    TolvaIcon* m_icon;
    KitButton* m_clear;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header

// The view's title block, its actions, the back control and the display controls: a row on
// wide windows, the app bar on narrow ones. Its children are made once and moved between the
// two forms when the window crosses the width.
class TaskListHeader : public QWidget {
public:
    explicit TaskListHeader(TaskListPage* page) : QWidget(page), m_page(page) {
        setObjectName(keys::taskListHeader());
        m_titleBlock = new QWidget(this);
        m_titleBlock->setObjectName(keys::taskListTitleBlock());
        // Turns a right click into the signal below instead of a menu event. Its position is
        // relative to the title block and is mapped to the screen for the menu.
        m_titleBlock->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_titleBlock, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { titleMenu(m_titleBlock->mapToGlobal(at)); });
        auto* row = new QHBoxLayout(m_titleBlock);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_glyphButton = new HoverButton(6, QMargins(2, 2, 2, 2), m_titleBlock);
        m_glyphButton->setObjectName(keys::taskListGlyph());
        connect(m_glyphButton, &QAbstractButton::clicked, this, [this] { pickListEmoji(); });
        row->addWidget(m_glyphButton, 0, Qt::AlignVCenter);
        m_glyphGap = new QWidget(m_titleBlock);
        m_glyphGap->setFixedWidth(8);
        row->addWidget(m_glyphGap);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(4);
        // Holds either an EditableListTitle or a plain ElidedText. updateTitle chooses which and
        // swaps them by signature.
        m_titleHost = new Rebuildable(m_titleBlock);
        texts->addWidget(m_titleHost);
        m_subtitle = new ElidedText(m_titleBlock);
        m_subtitle->setObjectName(keys::taskListSubtitle());
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);

        // The action buttons share one widget, so relayout can move or hide them together.
        m_actions = new QWidget(this);
        m_actionsRow = new QHBoxLayout(m_actions);
        m_actionsRow->setContentsMargins(0, 0, 0, 0);
        m_actionsRow->setSpacing(4);
    }

    // Content comes first and the layout second: updateActions sets m_hasActions, and the display
    // controls and the search box are made here, all before relayout places them. The layout is
    // built again only when the form signature changes, so an ordinary refresh moves no widget.
    void refresh(const TaskListPageModel& m) {
        const bool wide = m.wide;
        // A narrow page standing on a page stack that can go back. It gets a bar with a back
        // button and its title in an area below the bar.
        const bool pushed = !wide && Navigator::of(m_page) && Navigator::of(m_page)->canPop();
        updateTitle(m);
        updateActions(m);
        // The display controls of the form in use.
        auto& table = taskListSlots();
        // Each display control is made the first time its form is used and then kept. relayout
        // hides the one that the current form does not use.
        if (wide && !m_displayBar && table.displayBar) m_displayBar = table.displayBar(m_page);
        if (!wide && !m_displayMenu && table.displayMenu) m_displayMenu = table.displayMenu(m_page);
        if (m.isSearch && !m_search) {
            m_search = new SearchBox(this);
            // Each edit asks for a refresh, and requestRefresh merges edits that arrive in the
            // same pass of the event loop.
            connect(m_search->field, &QLineEdit::textChanged, m_page, [this] { m_page->requestRefresh(); });
            QPointer<QLineEdit> field(m_search->field);
            // Focus has to wait, because at this point relayout has not yet placed and shown the
            // new box. The test for visibility leaves the focus alone when the page is not on
            // screen by then.
            QTimer::singleShot(0, m_search, [field] {
                if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
            });
        }
        const QString form = wide ? u"wide"_s : pushed ? u"pushed"_s : u"narrow"_s;
        // What the arrangement depends on, in one string. A wide view with a subtitle and a pad of
        // 24 gives "wide+s24"; a narrow search without a subtitle and with the same pad gives
        // "narrow+q24".
        const QString signature = form + (m.subtitle ? u"+s"_s : QString()) + (m.isSearch ? u"+q"_s : QString()) +
                                  QString::number(m.pad);
        if (signature != m_form) {
            m_form = signature;
            relayout(m, wide, pushed);
        }
    }

    // Null until a search view has been refreshed once, so callers must test it.
    QLineEdit* searchField() const { return m_search ? m_search->field : nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    void updateTitle(const TaskListPageModel& m) {
        const TextStyle style = titleStyle(this);
        const QString title = m.title;
        // The list's id is part of the signature: another list gets a new title widget, while a
        // renamed one keeps its widget and receives the new name below.
        if (m.titleEditable && m.list) {
            const QString listId = m.list->id;
            // The callback can run long after this refresh. It holds the page weakly and the id by
            // value, so the text goes to the list it was typed for, or nowhere once the page is
            // gone.
            QPointer<TaskListPage> page(m_page);
            m_titleHost->set(keys::editableListTitle(listId), [&]() -> QWidget* {
                auto* t = new EditableListTitle(title, style, [page, listId](const QString& text) {
                    if (!page) return;
                    if (AppController* c = page->controller()) c->updateList(listId, text);
                });
                t->setObjectName(keys::editableListTitle(listId));
                return t;
            });
            // The cast holds because of the signatures: under a list's key the child is an
            // EditableListTitle, and under "plain" it is an ElidedText.
            auto* t = static_cast<EditableListTitle*>(m_titleHost->child());
            // Set at each refresh, because a kept child still has the name and style it was made
            // with.
            t->setName(title);
            t->setTextStyle(style);
        } else {
            m_titleHost->set(u"plain"_s, [] {
                auto* t = new ElidedText;
                t->setObjectName(keys::taskListTitleText());
                return t;
            });
            static_cast<ElidedText*>(m_titleHost->child())->set(title, style);
        }
        const TolvaTokens t = TolvaTokens::of(this);
        m_subtitle->setVisible(m.subtitle.has_value());
        if (m.subtitle) {
            TextStyle s = TolvaType::label(m.subtitleMuted ? t.inkMuted : t.inkFaint, true);
            s.font.setPixelSize(14);
            s.font.setWeight(QFont::DemiBold);
            m_subtitle->set(*m.subtitle, s);
        }

        // The glyph before the title.
        const int size = m.wide ? 24 : 22;
        // Stays empty when the model wants no glyph, or when the list or filter it wants one for
        // does not exist. The button and the gap beside it are then hidden, and the title starts
        // at the left edge.
        std::optional<GlyphChoice> choice;
        if (m.glyph == TaskListPageModel::Glyph::list && m.list) choice = listGlyphChoice(*m.list, false);
        else if (m.glyph == TaskListPageModel::Glyph::filter && m.filter) choice = filterGlyphChoice(*m.filter, false);
        m_glyphButton->setVisible(choice.has_value());
        m_glyphGap->setVisible(choice.has_value());
        if (choice) {
            // The size is given when the box is made, so changing between the wide 24 and the
            // narrow 22 takes a new box. A changed emoji or colour alone goes through setChoice.
            if (!m_glyph || m_glyph->glyphSize() != size) {
                if (m_glyph) m_glyph->deleteLater();
                m_glyph = new GlyphBox(*choice, size, m_glyphButton);
                m_glyphButton->add(m_glyph);
            }
            m_glyph->setChoice(*choice);
        }
        // A disabled button still shows the glyph but emits no clicks, which leaves the emoji
        // picker out of reach where the model does not offer it.
        m_glyphButton->setEnabled(m.glyphPicksEmoji);
        m_glyphButton->setCursor(m.glyphPicksEmoji ? Qt::PointingHandCursor : Qt::ArrowCursor);
        m_glyphButton->setToolTip(m.glyphPicksEmoji ? plainToolTip(u"Cambiar emoji"_s) : QString());
        // Copies for the menus and the emoji picker, which open between refreshes and must act on
        // what the header shows.
        m_list = m.list;
        m_filter = m.filter;
        m_titleMenu = m.titleMenu;
    }

    // Makes the buttons as they are first needed. The suggestions button and the filter options
    // are kept from then on, while the list's options button is made again when the other members
    // change, since their avatars are built into it.
    void updateActions(const TaskListPageModel& m) {
        auto& table = taskListSlots();
        const TolvaTokens t = TolvaTokens::of(this);
        const bool myDay = m.ref.smartView() == SmartView::myDay;
        if (myDay && !m_suggestions && table.myDaySuggestionsButton) {
            m_suggestions = table.myDaySuggestionsButton(m_page);
            if (m_suggestions) m_actionsRow->insertWidget(0, m_suggestions);
        }
        if (m.showFilterOptions && !m_filterOptions) {
            auto* b = new HoverButton(16, QMargins(8, 8, 8, 8), m_actions);
            b->setObjectName(keys::taskListFilterOptions());
            b->setToolTip(plainToolTip(u"Más opciones"_s));
            b->add(new TolvaIcon(kDotsGlyph, 20, t.inkMuted));
            connect(b, &QAbstractButton::clicked, this, [this, b] {
                // Reads m_filter at the click, so the one button that is kept shows the menu for
                // the filter of the latest refresh.
                if (m_filter) showSmartListMenu(m_page, *m_filter, b->mapToGlobal(b->rect().bottomLeft()));
            });
            m_actionsRow->addWidget(b);
            m_filterOptions = b;
        }
        if (m_filterOptions) m_filterOptions->setVisible(m.showFilterOptions);

        // The list's options: the other members' avatars, then the three dots.
        QStringList memberIds;
        for (const Member& member : m.members) memberIds << member.profile.id;
        // Empty without list settings, "|" for a list without other members and "a,b|" for members
        // a and b. The closing bar keeps a list nobody else shares apart from a view that has no
        // settings at all.
        const QString settingsSig = m.showListSettings ? memberIds.join(u',') + u'|' : QString();
        if (settingsSig != m_settingsSig) {
            m_settingsSig = settingsSig;
            if (m_settings) m_settings->deleteLater();
            m_settings = nullptr;
            if (m.showListSettings) {
                auto* b = new HoverButton(16, QMargins(8, 8, 8, 8), m_actions);
                b->setObjectName(keys::taskListSettings());
                b->setToolTip(plainToolTip(u"Opciones"_s));
                if (!m.members.isEmpty()) {
                    QList<Profile> profiles;
                    for (const Member& member : m.members) profiles << member.profile;
                    b->add(new AvatarStack(profiles, 11));
                    auto* gap = new QWidget;
                    gap->setFixedWidth(4);
                    b->add(gap);
                }
                b->add(new TolvaIcon(kDotsGlyph, 20, t.inkMuted));
                // The button is passed along because the menu opens at its lower left corner on a
                // wide page.
                connect(b, &QAbstractButton::clicked, this, [this, b] { openSpaceActions(b); });
                m_actionsRow->addWidget(b);
                m_settings = b;
            }
        }
        // Read by relayout for the space before the actions. The suggestions button counts only in
        // the view it belongs to, even though it is kept.
        m_hasActions = (myDay && m_suggestions) || m.showFilterOptions || m.showListSettings;
    }

    // Builds the arrangement anew for one of the three forms. Title block, search box, actions and
    // display controls are moved, not made again, so they keep their state. Since setParent hides
    // what it moves, each branch must show the widgets it uses.
    void relayout(const TaskListPageModel& m, bool wide, bool pushed) {
        // The kept children come back to the header, then the old layout and its hosts go.
        for (QWidget* w : {m_titleBlock, static_cast<QWidget*>(m_search), m_actions,
                           static_cast<QWidget*>(m_displayBar), static_cast<QWidget*>(m_displayMenu)})
            if (w) w->setParent(this);
        // A widget takes no second layout while it still has one. Deleting a layout leaves the
        // widgets it managed alive.
        delete layout();
        // Deleting a host deletes what is still inside it, which is why the kept children were
        // given back to the header before this.
        for (QWidget* host : std::as_const(m_hosts)) delete host;
        m_hosts.clear();
        // A narrow bar's back button sat in a host and was deleted with it, which has already
        // cleared this pointer. Only a wide form's button, a direct child of the header, is left
        // to remove here.
        if (m_back) {
            m_back->deleteLater();
            m_back = nullptr;
        }
        const int pad = m.pad;
        QWidget* leading = m_page->args().leading;
        if (wide) {
            setObjectName(keys::taskListHeader());
            auto* row = new QHBoxLayout(this);
            // The right margin is 8 less than the pad because the action buttons carry 8 of
            // padding themselves: with a pad of 24 the margin is 16, and the dots still end 24
            // from the edge.
            row->setContentsMargins(leading ? 12 : pad, 24, pad - 8, 12);
            row->setSpacing(0);
            if (leading) {
                // The widget given in the page's arguments becomes a child of the header here and
                // is hidden, not removed, when the page turns narrow.
                leading->setParent(this);
                row->addWidget(leading, 0, Qt::AlignVCenter);
                row->addSpacing(4);
                leading->show();
            }
            // A wide page offers a back control only when its arguments say what going back does.
            // The narrow one relies on the page stack instead.
            if (m_page->args().onBack) {
                m_back = makeWideBack();
                row->addWidget(m_back, 0, Qt::AlignVCenter);
                row->addSpacing(8);
            }
            // The search box takes the title's place, so a search view shows no title block in
            // either width.
            if (m.isSearch && m_search) {
                row->addWidget(m_search, 1, Qt::AlignVCenter);
                m_titleBlock->hide();
            } else {
                row->addWidget(m_titleBlock, 1, Qt::AlignVCenter);
                m_titleBlock->show();
            }
            if (m_displayMenu) m_displayMenu->hide();
            if (m_displayBar) {
                row->addSpacing(12);
                row->addWidget(m_displayBar, 0, Qt::AlignVCenter);
                m_displayBar->show();
            }
            // Without any action the widget below is empty, and a gap before it would only push
            // the display bar away from the edge.
            if (m_hasActions) row->addSpacing(8);
            row->addWidget(m_actions, 0, Qt::AlignVCenter);
            m_actions->show();
            return;
        }
        // The narrow app bar.
        setObjectName(keys::taskListAppBar());
        if (leading) leading->hide();
        if (m_displayBar) m_displayBar->hide();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Made without a parent and filled first. setLayout further down hands it and its widgets
        // to the host.
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setSpacing(0);
        if (pushed) {
            m_back = makeIconBack();
            bar->addSpacing(4);
            bar->addWidget(m_back, 0, Qt::AlignVCenter);
        }
        // With a scale of 1 fitAppBarHeight returns the base itself, so the title bar is 76 high
        // with a subtitle and 68 without.
        const double scale = 1;  // the text scale of the desktop platforms
        int barHeight = 0;
        if (m.isSearch && m_search) {
            barHeight = 64;
            if (!pushed) bar->addSpacing(pad);
            bar->addWidget(m_search, 1, Qt::AlignVCenter);
            bar->addSpacing(12);
            m_titleBlock->hide();
        } else if (pushed) {
            // This bar holds only the back button and the controls, with the stretch pushing the
            // controls to the right. The title follows in its own area under the bar.
            barHeight = 52;
            bar->addStretch(1);
        } else {
            barHeight = int(std::ceil(fitAppBarHeight(m.subtitle ? 76 : 68, scale, m.subtitle.has_value())));
            bar->addSpacing(pad);
            bar->addWidget(m_titleBlock, 1, Qt::AlignVCenter);
            m_titleBlock->show();
        }
        if (!m.isSearch) {
            if (m_displayMenu) {
                bar->addWidget(m_displayMenu, 0, Qt::AlignVCenter);
                m_displayMenu->show();
            }
            bar->addWidget(m_actions, 0, Qt::AlignVCenter);
            m_actions->show();
            bar->addSpacing(8);
        } else {
            // The display menu needs no such call: being given back to the header above has hidden
            // it, and this branch does not show it again.
            m_actions->hide();
        }
        auto* barHost = new QWidget(this);
        m_hosts << barHost;
        barHost->setFixedHeight(barHeight);
        barHost->setLayout(bar);
        column->addWidget(barHost);
        if (pushed && !m.isSearch) {
            // The title block in the bar's bottom area.
            auto* area = new QHBoxLayout;
            area->setContentsMargins(pad, 0, pad, 12);
            area->addWidget(m_titleBlock, 1, Qt::AlignBottom);
            m_titleBlock->show();
            auto* areaHost = new QWidget(this);
            m_hosts << areaHost;
            // The same rule as for the bar: 66 high with a subtitle and 54 without, at a scale of
            // 1. The title stands at the bottom of this area.
            areaHost->setFixedHeight(int(std::ceil(fitAppBarHeight(m.subtitle ? 66 : 54, scale, m.subtitle.has_value()))));
            areaHost->setLayout(area);
            column->addWidget(areaHost);
        }
    }

    // The wide back control, labelled with where it leads when the arguments name a place and with
    // "Volver" otherwise. With the label "Inicio" the tooltip reads "Volver a Inicio".
    QAbstractButton* makeWideBack() {
        const TolvaTokens t = TolvaTokens::of(this);
        const std::optional<QString>& label = m_page->args().backLabel;
        auto* b = new HoverButton(10, QMargins(12, 8, 12, 8), this);
        b->setObjectName(keys::taskListBack());
        b->row()->setSpacing(8);
        b->add(new TolvaIcon(kBackGlyph, 20, t.inkMuted));
        auto* text = new ElidedText;
        TextStyle s = TolvaType::label(t.inkMuted, true);
        text->set(label.value_or(u"Volver"_s), s);
        b->add(text);
        b->setToolTip(plainToolTip(label ? u"Volver a "_s + *label : u"Volver"_s));
        QPointer<TaskListPage> page(m_page);
        connect(b, &QAbstractButton::clicked, this, [page] {
            // Tested again at the click, because the button reads the page's arguments then and
            // not when it was made.
            if (page && page->args().onBack) page->args().onBack();
        });
        return b;
    }

    QAbstractButton* makeIconBack() {
        auto* b = new KitButton(ButtonVariant::icon);
        b->setParent(this);
        b->setObjectName(keys::taskListBack());
        b->setGlyph(kBackGlyph);
        b->setToolTip(plainToolTip(u"Volver"_s));
        QPointer<TaskListPage> page(m_page);
        connect(b, &QAbstractButton::clicked, this, [page] {
            if (!page) return;
            // Goes through maybePop, so that the veto set in the page's constructor has its say:
            // with a selection on a narrow page, Back clears the selection and the page stays.
            if (Navigator* nav = Navigator::of(page)) nav->maybePop();
        });
        return b;
    }

    // The picker answers later, so the list is remembered by its id and the page only weakly. An
    // answer without a value changes nothing.
    void pickListEmoji() {
        if (!m_list) return;
        const QString listId = m_list->id;
        QPointer<TaskListPage> page(m_page);
        pickEmoji(m_page, m_list->emoji, [page, listId](std::optional<QString> value) {
            if (!page || !value) return;
            if (AppController* c = page->controller()) c->setListEmoji(listId, *value);
        });
    }

    void openSpaceActions(QWidget* control) {
        auto& slot = homeSlots().showSpaceActions;
        if (!slot || !m_list) return;
        // A narrow page passes the null point, not a place near the button.
        const QPoint at = m_page->isWide() ? control->mapToGlobal(control->rect().bottomLeft()) : QPoint();
        slot(m_page, *m_list, at, m_page->args().onOpenView);
    }

    // The list comes before the filter. m_titleMenu is the model's permission, so a right click on
    // a view without a menu does nothing.
    void titleMenu(const QPoint& global) {
        if (!m_titleMenu) return;
        if (m_list) {
            if (auto& slot = homeSlots().showSpaceActions) slot(m_page, *m_list, global, m_page->args().onOpenView);
        } else if (m_filter) {
            showSmartListMenu(m_page, *m_filter, global);
        }
    }

    TaskListPage* m_page;
    QString m_form;
    QList<QWidget*> m_hosts;  // the narrow bar's rows
    QWidget* m_titleBlock;
    HoverButton* m_glyphButton;
    QWidget* m_glyphGap;
    QPointer<GlyphBox> m_glyph;
    Rebuildable* m_titleHost;
    ElidedText* m_subtitle;
    QWidget* m_actions;
    QHBoxLayout* m_actionsRow;
    QPointer<QWidget> m_suggestions;
    QPointer<QWidget> m_filterOptions;
    QPointer<QWidget> m_settings;
    // Matches no signature that updateActions can build, since those are empty or end in "|". The
    // first refresh therefore always enters the block that makes the button.
    QString m_settingsSig = u"-"_s;
    bool m_hasActions = false;
    QPointer<QWidget> m_displayBar;
    QPointer<QWidget> m_displayMenu;
    QPointer<QAbstractButton> m_back;
    QPointer<SearchBox> m_search;
    std::optional<TaskList> m_list;
    std::optional<SavedFilter> m_filter;
    bool m_titleMenu = false;
};

// ---------------------------------------------------------------------------------------------
// Page

TaskListPage::TaskListPage(const TaskPageArgs& args, QWidget* parent)
    : QWidget(parent), m_args(args), m_openTaskId(args.openTaskId) {
    setObjectName(keys::taskListPage());
    setAttribute(Qt::WA_TranslucentBackground);
    // Rows, the selection bar and the row callbacks all depend on the selection, so each change of
    // it goes through a refresh.
    m_selection = new TaskSelection(this);
    connect(m_selection, &TaskSelection::changed, this, [this] { requestRefresh(); });

    // Header and body live in this column, which layoutColumn places by hand. The page itself has
    // no layout, so the selection bar and the add button can float above the column.
    m_column = new QWidget(this);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_header = new TaskListHeader(this);
    m_columnLayout->addWidget(m_header);

    // Holds the alternatives that updateBody switches between: the scrolled list, the empty state
    // with its composer on top, and the body of another view mode.
    m_body = new QWidget(m_column);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_emptyTop = new QWidget(m_body);
    auto* top = new QVBoxLayout(m_emptyTop);
    top->setContentsMargins(0, 4, 0, 0);
    body->addWidget(m_emptyTop);
    m_emptyTop->hide();

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(keys::taskListScroll());
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so rows are fitted to the page and the hidden
    // horizontal bar is not missed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_entries = new KeyedColumn(content);
    contentLayout->addWidget(m_entries);
    // Takes up the height left under a short list and so keeps the entries at the top.
    contentLayout->addStretch(1);
    m_scroll->setWidget(content);
    body->addWidget(m_scroll, 1);

    m_emptyHost = new QWidget(m_body);
    auto* emptyLayout = new QVBoxLayout(m_emptyHost);
    emptyLayout->setContentsMargins(16, 16, 16, 16);
    body->addWidget(m_emptyHost, 1);
    m_emptyHost->hide();
    m_columnLayout->addWidget(m_body, 1);

    // A narrow page refuses to be popped while something is selected: Back clears the selection.
    QPointer<TaskListPage> self(this);
    Navigator::setPopVeto(this, [self] {
        // True refuses the pop and false lets it happen. A wide page lets it happen even with
        // tasks selected.
        if (!self || self->isWide() || self->m_selection->isEmpty()) return false;
        self->m_selection->clear();
        return true;
    });

    // Quick-add requests (Ctrl+N, the palette, the narrow shell): on a narrow window the page on
    // screen answers with the quick-add sheet; a wide one leaves them to its composer.
    m_answeredRequests = QuickAddRequests::instance().count();
    connect(&QuickAddRequests::instance(), &QuickAddRequests::changed, this, [this](int n) { onQuickAddRequest(n); });

    // Installed on the application because keys go to the focused widget and the moves of a drag
    // to whichever widget gets them, not to the page. The destructor has to take it out again.
    qApp->installEventFilter(this);
    // This refreshes directly and not through requestRefresh, so a call that arrives in the middle
    // of a refresh has to be caught by m_refreshing.
    AppScope::of<AppController>(this, [this] { refresh(); });
    // Comes last, since a refresh uses the header, the body and the selection made above.
    refresh();
}

void TaskListPage::onQuickAddRequest(int count) {
    if (count == m_answeredRequests) return;
    // Noted before the tests below, so a page that cannot answer now does not answer the same
    // request later, once it is on top or narrow.
    m_answeredRequests = count;
    // Only the page on top: pages under a pushed page stay alive and would each open a sheet.
    if (isWide() || !isVisible() || !isCurrentRoute()) return;
    openQuickAddSheet(this, m_args.ref);
}

TaskListPage::~TaskListPage() {
    // The page can be destroyed after the application object, and then there is nothing left to
    // remove the filter from.
    if (qApp) qApp->removeEventFilter(this);
}

// Looked up at each call and null when there is none, which callers have to test.
AppController* TaskListPage::controller() const { return AppScope::read<AppController>(this); }

// Measures the window and not the page: a page that shares a wide window with an open task keeps
// its wide form, however little room it has itself.
bool TaskListPage::isWide() const {
    const QWidget* w = window();
    return (w ? w->width() : width()) >= kWideWidth;
}

// True when nothing covers the page: no overlay is open, and the navigator's current page is this
// one or a widget around it. A page outside any navigator passes as well. Keys, the Back button
// and quick-add requests depend on this, because covered pages stay alive and still see events.
bool TaskListPage::isCurrentRoute() const {
    if (OverlayHost* host = OverlayHost::of(this); host && host->depth() > 0) return false;
    if (Navigator* nav = Navigator::of(this)) {
        QWidget* top = nav->currentPage();
        if (top && top != this && !top->isAncestorOf(this)) return false;
    }
    return true;
}

// Walks from the focused widget up to its parents, and the first editor found decides. A read-only
// text field therefore answers no, which leaves keys such as Delete to the page.
bool TaskListPage::isTyping() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
        if (auto* e = qobject_cast<QTextEdit*>(w)) return !e->isReadOnly();
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return !e->isReadOnly();
        if (qobject_cast<QAbstractSpinBox*>(w)) return true;
    }
    return false;
}

QString TaskListPage::searchText() const {
    QLineEdit* f = m_header->searchField();
    return f ? f->text() : QString();
}

// Setting the text emits textChanged and so asks for a refresh, as typing does. Outside a search
// view there is no field, and nothing happens.
void TaskListPage::setSearchText(const QString& text) {
    if (QLineEdit* f = m_header->searchField()) f->setText(text);
}

void TaskListPage::setOpenTaskId(const std::optional<QString>& id) {
    if (id == m_openTaskId) return;
    m_openTaskId = id;
    requestRefresh();
}

// Ids whose task the controller no longer knows are left out, so the result can be shorter than
// the selection, or empty.
QList<Task> TaskListPage::pickedTasks() const {
    QList<Task> out;
    AppController* c = controller();
    if (!c) return out;
    for (const QString& id : m_selection->selected())
        if (std::optional<Task> t = c->task(id)) out.append(std::move(*t));
    return out;
}

// On a wide page the selection sees the tap first, together with the open task, and true means
// that it took it. On a narrow page a tap toggles the task while anything is selected. Otherwise
// the task opens.
void TaskListPage::tapTask(const QString& id) {
    if (isWide()) {
        if (m_selection->tap(id, m_openTaskId)) return;
    } else if (!m_selection->isEmpty()) {
        m_selection->toggle(id);
        return;
    }
    if (m_args.onOpenTask) m_args.onOpenTask(id);
}

void TaskListPage::toggleGroup(const QString& key) {
    // remove() tells whether the key was there: a folded group is unfolded by it, and any other is
    // folded by the insert.
    if (!m_collapsed.remove(key)) m_collapsed.insert(key);
    requestRefresh();
}

void TaskListPage::toggleDone() {
    m_showDone = !m_showDone;
    requestRefresh();
}

// Merges any number of changes in one pass of the event loop into one refresh. What is on screen
// and in m_model stays as it was until then.
void TaskListPage::requestRefresh() {
    if (m_refreshPending) return;
    m_refreshPending = true;
    QPointer<TaskListPage> self(this);
    QTimer::singleShot(0, this, [self] {
        // The flag is tested again because a direct refresh() may have run in between. It clears
        // the flag, and this one is then not needed.
        if (self && self->m_refreshPending) self->refresh();
    });
}

// Null when the column has no card of that name: "open" exists only while the open tasks are shown
// ungrouped. A dynamic_cast serves here because RowsCard has no Q_OBJECT macro, which qobject_cast
// would need.
TaskRows* TaskListPage::rowsOf(const QString& card) const {
    auto* c = dynamic_cast<RowsCard*>(m_entries->widget(keys::taskListCard(card)));
    return c ? c->rows : nullptr;
}

// Collects everything that one refresh needs, so that computing the model calls the controller no
// more. Without a controller only the page's own state is filled in and the rest keeps its
// defaults.
TaskListInputs TaskListPage::readInputs() const {
    TaskListInputs in;
    in.ref = m_args.ref;
    in.wide = isWide();
    in.collapsed = m_collapsed;
    in.showDone = m_showDone;
    in.selectionEmpty = m_selection->isEmpty();
    in.search = searchText();
    AppController* c = controller();
    if (!c) return in;
    const TaskListSlots& table = taskListSlots();
    in.userId = c->user() ? c->user()->id : QString();
    in.today = c->clock().today();
    if (in.ref.is<ListViewRef>()) {
        in.list = c->listById(in.ref.listId());
        // Entered first, so the loop over the tasks does not ask the controller for the same list
        // again.
        if (in.list) in.lists.insert(in.list->id, SharedList(*in.list));
    } else if (in.ref.is<FilterViewRef>()) {
        in.filter = c->filterById(in.ref.filterId());
        if (in.filter && table.describeFilter) in.filterDescription = table.describeFilter(in.filter->definition);
    }
    in.viewFilter = c->viewFilter(in.ref);
    in.storedSortMode = c->sortMode(in.ref);
    in.storedGroupMode = c->groupMode(in.ref);
    in.storedViewMode = c->viewMode(in.ref);
    // Has to come before viewModeInForce below, like the stored mode and the list: a mode that is
    // stored but has no body falls back to "list", and the reading of the tasks depends on that.
    for (auto it = table.modeBodies.cbegin(); it != table.modeBodies.cend(); ++it)
        if (it.value()) in.builtModes.insert(it.key());
    // A list whose done section is folded shows the completed tasks as a count: those are only
    // counted (in most views they are most of the rows). The other modes show them all.
    std::optional<OpenTasks> split;
    // The short way requires an empty view filter because no filter is applied to the split. When
    // the controller returns no split for this view, everything is read below.
    if (!in.showDone && in.viewFilter.isEmpty() && viewModeInForce(in) == u"list") split = c->openTasksFor(in.ref);
    if (split) {
        in.viewTasks = std::move(split->open);
        in.doneUnread = TaskListInputs::DoneUnread{split->doneCount, split->doneListIds, split->doneAssigned};
        // The lists of completed tasks that were only counted are needed too, and no task in
        // viewTasks may lead to them.
        for (const QString& id : std::as_const(in.doneUnread->listIds))
            if (!in.lists.contains(id)) in.lists.insert(id, SharedList(c->listById(id)));
    } else {
        // Reads open and completed tasks together, with the search text, and then applies the view
        // filter. doneUnread stays empty, which marks the completed ones as read.
        in.viewTasks = c->applyFilter(in.viewFilter, c->tasksFor(in.ref, in.search));
    }
    // Each list and each assignee once per refresh, however many rows share them.
    for (const Task& t : std::as_const(in.viewTasks)) {
        if (!in.lists.contains(t.listId)) in.lists.insert(t.listId, SharedList(c->listById(t.listId)));
        if (t.assigneeId && !in.profiles.contains(*t.assigneeId))
            if (std::optional<Profile> p = c->profile(*t.assigneeId)) in.profiles.insert(*t.assigneeId, *p);
    }
    if (in.list && in.list->memberCount >= 2) in.members = c->members(in.list->id);
    if (in.ref.smartView() == SmartView::myDay && table.hasMyDayHabits) in.hasMyDayHabits = table.hasMyDayHabits(c);
    return in;
}

// The one path from data to screen. The order matters: the model must exist before the selection
// and the widgets look at it, and the column needs its geometry before the selection bar is
// centred on it.
void TaskListPage::refresh() {
    // Cleared at the start, so a request made while this refresh runs, for example by a change of
    // the selection, schedules another one.
    m_refreshPending = false;
    // Stops a refresh that is called from inside a running one, which would replace m_model under
    // the code that is reading it.
    if (m_refreshing) return;
    m_refreshing = true;
    ++m_refreshCount;
    TaskListInputs in = readInputs();
    // Kept for rowInputs, which runs when rows are placed and so also after this function has
    // returned.
    m_lists = in.lists;
    m_model = TaskListPageModel::compute(in);
    // Gives the selection the new order of the rows before header, rows and overlays ask it what
    // is selected.
    m_selection->setVisible(m_model.visibleOrder);
    updateHeader();
    updatePlaces();
    updateBody();
    layoutColumn();
    updateOverlays();
    m_refreshing = false;
    // Sent after the guard is lifted, so a receiver may call refresh() itself.
    emit refreshed();
}

void TaskListPage::updateHeader() { m_header->refresh(m_model); }

// Each place is made the first time it is wanted and is then only shown or hidden. `at` counts the
// places that exist, so the order holds whenever they are made: with header and filter bar at 0
// and 1, a banner goes to 2, before a hint made earlier.
void TaskListPage::updatePlaces() {
    const TaskListSlots& table = taskListSlots();
    AppController* c = controller();
    // Under the header: the active-filter chips, the banner of projects and visions, the hint.
    int at = m_columnLayout->indexOf(m_header) + 1;
    if (!m_filterBar && table.activeFilterBar) {
        m_filterBar = table.activeFilterBar(this);
        if (m_filterBar) m_columnLayout->insertWidget(at, m_filterBar);
    }
    if (m_filterBar) ++at;
    const bool bannerWanted = m_model.list && (m_model.list->isProject() || m_model.list->isVision());
    if (bannerWanted && !m_banner && table.projectBanner) {
        m_banner = table.projectBanner(this);
        if (m_banner) m_columnLayout->insertWidget(at, m_banner);
    }
    if (m_banner) {
        m_banner->setVisible(bannerWanted);
        // A hidden banner still holds its position in the layout and must be counted.
        ++at;
    }
    const bool hintWanted = m_model.list && c && c->shouldSuggestNoShells(*m_model.list);
    if (hintWanted && !m_hint && table.noShellsHint) {
        m_hint = table.noShellsHint(this);
        if (m_hint) m_columnLayout->insertWidget(at, m_hint);
    }
    if (m_hint) m_hint->setVisible(hintWanted);
}

// Exactly one of three faces remains: the body of another mode, the empty state, or the list. Each
// branch hides what the others may have left on screen.
void TaskListPage::updateBody() {
    const TaskListSlots& table = taskListSlots();
    // Another view mode: its body, made once per mode.
    if (m_model.viewMode != u"list") {
        // Compared by key and not by m_modeBody, so a maker that returns null is not called again
        // at each refresh of the same mode.
        if (m_modeBodyKey != m_model.viewMode) {
            if (m_modeBody) m_modeBody->deleteLater();
            m_modeBody = nullptr;
            m_modeBodyKey = m_model.viewMode;
            auto it = table.modeBodies.constFind(m_model.viewMode);
            if (it != table.modeBodies.cend() && it.value()) m_modeBody = it.value()(this);
            if (m_modeBody) static_cast<QVBoxLayout*>(m_body->layout())->addWidget(m_modeBody, 1);
        }
        m_scroll->hide();
        m_emptyTop->hide();
        m_emptyHost->hide();
        if (m_modeBody) m_modeBody->show();
        return;
    }
    // Back in the list the other body is dropped and not just hidden. The key is cleared with it,
    // otherwise returning to that mode would find its key unchanged and make no body.
    if (m_modeBody) {
        m_modeBody->deleteLater();
        m_modeBody = nullptr;
        m_modeBodyKey.clear();
    }
    // Today's habits are never hidden because no task is planned: they stay in the list, with the
    // empty state under them.
    if (m_model.empty && !m_model.habitsAboveEmpty) {
        m_scroll->hide();
        updateEmpty();
        return;
    }
    m_emptyTop->hide();
    m_emptyHost->hide();
    m_scroll->show();
    updateListEntries();
}

void TaskListPage::updateEmpty() {
    const TaskListSlots& table = taskListSlots();
    // The composer card above the empty state, when adding is allowed here.
    if (m_model.composerAllowed && !m_emptyComposer && table.composerCard) {
        m_emptyComposer = table.composerCard(this);
        if (m_emptyComposer) m_emptyTop->layout()->addWidget(m_emptyComposer);
    }
    m_emptyTop->setVisible(m_model.composerAllowed && m_emptyComposer);

    QStringList labels;
    const QString signature = emptySignature(&labels);
    // The state is kept while its kind and labels stay the same, so a refresh does not replace the
    // button or pill under the pointer. An empty layout means that it was never made.
    if (signature != m_emptySignature || m_emptyHost->layout()->count() == 0) {
        m_emptySignature = signature;
        // takeAt hands the item over, so it must be deleted here. The stretches have no widget and
        // are only deleted as items.
        while (QLayoutItem* item = m_emptyHost->layout()->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        auto* layout = static_cast<QVBoxLayout*>(m_emptyHost->layout());
        // With 1 part above and 2 below, the state sits above the middle: of 300 spare pixels, 100
        // go above it and 200 below.
        layout->addStretch(1);
        layout->addWidget(makeEmptyState(labels), 0, Qt::AlignHCenter);
        layout->addStretch(2);
    }
    m_emptyHost->show();
}

// May be called only while m_model.empty holds a value, which both callers make sure of. It also
// fills `labels`, so the signature and the pills come from the same reading: the kind blankSearch
// with the labels casa and obra gives "1|casa,obra".
QString TaskListPage::emptySignature(QStringList* labels) const {
    const TaskListEmpty& e = *m_model.empty;
    AppController* c = controller();
    if (e.labelShortcuts && c) *labels = c->labelsInUse().mid(0, kMaxLabelShortcuts);
    return QString::number(int(e.kind)) + u'|' + labels->join(u',');
}

// Makes the state with at most one action under it: the button that removes the filters goes
// before the label pills. Like emptySignature it needs m_model.empty to hold a value.
QWidget* TaskListPage::makeEmptyState(const QStringList& labels) {
    const TaskListEmpty& e = *m_model.empty;
    const TolvaTokens t = TolvaTokens::of(this);
    QWidget* action = nullptr;
    if (e.clearFilterAction) {
        auto* b = new KitButton(ButtonVariant::text, u"Quitar filtros"_s);
        b->setObjectName(keys::taskListClearFilters());
        QPointer<TaskListPage> self(this);
        connect(b, &QAbstractButton::clicked, this, [self] {
            if (!self) return;
            if (AppController* c = self->controller()) c->setViewFilter(self->ref(), FilterDef::empty());
        });
        action = b;
    } else if (!labels.isEmpty()) {
        auto* pills = new QWidget;
        pills->setObjectName(keys::taskListLabelShortcuts());
        auto* flow = new FlowLayout(pills, 8, 8, Qt::AlignHCenter);
        flow->setContentsMargins(0, 0, 0, 0);
        QPointer<TaskListPage> self(this);
        for (const QString& label : labels)
            flow->addWidget(new LabelPill(label, [self, label] {
                // The tap only writes "#" and the label into the search field. The field's own
                // signal then brings the refresh that shows the results.
                if (self) self->setSearchText(u"#"_s + label);
            }));
        pills->setMaximumWidth(340);
        action = pills;
    }
    EmptyStateSpec spec;
    spec.emoji = e.emoji;
    spec.title = e.title;
    spec.message = e.message;
    spec.icon = e.icon;
    // The model stores which token to use, not a colour. The pointer to member is resolved here
    // against the tokens in force, so the model needs no theme.
    spec.color = t.*(e.color);
    auto* state = new EmptyState(spec, action);
    state->setObjectName(keys::taskListEmpty());
    return state;
}

// Joins one task with the state of the last refresh and the present selection. The rows call it
// for those they place, so it must stay cheap and may read only what the page already holds.
TaskTileInputs TaskListPage::rowInputs(const Task& task, bool first, bool last) const {
    TaskTileInputs in;
    in.task = task;
    // A list that is missing from the table gives a default SharedList.
    in.list = m_lists.value(task.listId);
    in.canEdit = m_model.rowCanEdit(task, m_lists);
    in.showList = m_model.showList;
    in.isOpen = m_openTaskId && *m_openTaskId == task.id;
    in.selected = m_selection->contains(task.id);
    in.selectionEmpty = m_selection->isEmpty();
    in.grouped = true;
    in.isFirst = first;
    in.isLast = last;
    in.wide = m_model.wide;
    in.canReorder = m_model.manual;
    // Copied only when there is a selection, which spares each row the list in the usual case.
    if (!m_selection->isEmpty()) in.selectedIds = m_selection->selected();
    return in;
}

// Describes the whole column from top to bottom as keyed entries, each with a way to make its
// widget and one to bring it up to date. The keys have to be unique and stay the same across
// refreshes, because they tie an entry to its widget. The callbacks outlive this call, so they
// hold the page weakly and copy what else they need.
void TaskListPage::updateListEntries() {
    const TaskListSlots& table = taskListSlots();
    const TaskListPageModel& m = m_model;
    const int pad = m.pad;
    QList<KeyedColumn::Entry> entries;
    QPointer<TaskListPage> self(this);

    // The row callbacks, shared by every card.
    TaskRows::Callbacks callbacks;
    callbacks.onTap = [self](const Task& t) {
        if (self) self->tapTask(t.id);
    };
    callbacks.onOpenSubtask = [self](const QString& id) {
        if (self) self->tapTask(id);
    };
    callbacks.onLabel = [self](const QString& label) {
        if (!self) return;
        if (AppController* c = self->controller()) c->filterByLabel(self->ref(), label);
    };
    // A long press selects on narrow windows; in the drag list it lifts the row instead.
    if (!m.wide && m.dragList)
        callbacks.onLongPress = [self](const QString& id, const QPoint& at) {
            if (self) self->startDrag(id, at);
        };
    else if (!m.wide)
        callbacks.onLongPress = [self](const QString& id, const QPoint&) {
            if (self) self->m_selection->toggle(id);
        };
    // With more than one task selected, a right click on a selected row opens the menu for the
    // whole selection. takesSecondaryTap declines for rows outside it.
    if (m.wide && table.showBulkActions && m_selection->length() > 1) {
        callbacks.takesSecondaryTap = [self](const Task& t) { return self && self->m_selection->contains(t.id); };
        callbacks.onSecondaryTap = [self](const Task&, const QPoint& at) {
            if (!self) return;
            QPointer<TaskListPage> page = self;
            // The tasks are fetched at the click, so the menu gets them as the controller has them
            // then.
            taskListSlots().showBulkActions(self, self->pickedTasks(), [page] {
                if (page) page->m_selection->clear();
            }, at);
        };
    }

    auto gap = [](const QString& key, int height) {
        KeyedColumn::Entry e;
        e.key = key;
        e.create = [] { return new QWidget; };
        e.update = [height](QWidget* w) { w->setFixedHeight(height); };
        return e;
    };
    // For widgets that come from the table. Where the maker is empty or returns null, a blank
    // widget stands in, so create never returns null.
    auto slotEntry = [self](const QString& key, const std::function<QWidget*(TaskListPage*)>& make) {
        KeyedColumn::Entry e;
        e.key = key;
        e.create = [self, make]() -> QWidget* {
            QWidget* w = make ? make(self) : nullptr;
            return w ? w : new QWidget;
        };
        e.update = [](QWidget*) {};
        return e;
    };
    auto card = [&](const QString& key, const QList<Task>& tasks, bool withComposer) {
        KeyedColumn::Entry e;
        e.key = keys::taskListCard(key);
        e.create = [] { return new RowsCard; };
        // Runs at each refresh on a card that may be an old one, so it has to set everything
        // again. The captured task list shares its data with the model, which makes the copy
        // cheap.
        e.update = [self, tasks, withComposer, pad, callbacks](QWidget* w) {
            if (!self) return;
            auto* c = static_cast<RowsCard*>(w);
            c->setPad(pad);
            // An existing composer row is left alone, so a refresh does not take away what is
            // being typed in it.
            if (withComposer && !c->topRow() && taskListSlots().composerRow)
                c->setTopRow(taskListSlots().composerRow(self));
            else if (!withComposer && c->topRow())
                c->setTopRow(nullptr);
            const bool composerAbove = c->topRow() != nullptr;
            const qsizetype count = tasks.size();
            c->rows->setCallbacks(callbacks);
            // Inputs are made only for the rows placed on screen.
            QPointer<TaskListPage> page = self;
            c->rows->setRows(tasks, [page, composerAbove, count](const Task& t, qsizetype i) {
                // With the composer row above, no task counts as first. In a card of three tasks
                // under a composer, row 0 is not first and row 2 is last.
                return page ? page->rowInputs(t, i == 0 && !composerAbove, i == count - 1) : TaskTileInputs{};
            });
        };
        return e;
    };
    // A group header (or the done section's), made again when what it shows changes.
    auto header = [&](const QString& entryKey, const QString& title, int count, bool collapsed, bool muted, int above,
                      std::function<void()> onTap, std::function<void(QPoint)> onMenu,
                      std::function<QWidget*()> trailing) {
        KeyedColumn::Entry e;
        e.key = entryKey;
        e.create = [] { return new Rebuildable; };
        // Leaves out whether the group is folded, because that is set on the kept header below.
        // Title, count and spacing are built into the header and need a new one.
        const QString signature = QStringList{title, QString::number(count), QString::number(muted),
                                              QString::number(above), QString::number(pad),
                                              QString::number(bool(trailing))}
                                      .join(u'|');
        e.update = [=](QWidget* w) {
            auto* holder = static_cast<Rebuildable*>(w);
            holder->set(signature, [&]() -> QWidget* {
                auto* h = new TaskGroupHeader(title, count, collapsed, trailing ? trailing() : nullptr, muted,
                                              QMargins(pad - 8, above, pad, 8));
                h->setOnTap(onTap);
                h->setOnContextMenu(onMenu);
                return h;
            });
            // Applied at each refresh. The cast holds because this holder is given nothing but
            // TaskGroupHeader widgets.
            static_cast<TaskGroupHeader*>(holder->child())->setCollapsed(collapsed);
        };
        return e;
    };

    entries << gap(u"hueco-arriba"_s, m.wide ? 4 : 6);
    if (m.ref.smartView() == SmartView::myDay && table.myDayHabitsCard)
        entries << slotEntry(u"habitos-mi-dia"_s, table.myDayHabitsCard);
    if (m.showTareasHeader && table.myDaySectionHeader)
        entries << slotEntry(u"tareas-mi-dia"_s, table.myDaySectionHeader);
    if (m.composerInList && !m.composerFirstRow && table.composerCard)
        entries << slotEntry(u"anadir-tarjeta"_s, table.composerCard);

    // Grouping applies to the open tasks only; the completed ones follow in their own section
    // whatever the mode.
    if (!m.openTasks.isEmpty() && m.groupMode != u"none") {
        bool first = true;
        for (const TaskListGroup& g : m.groups) {
            const QString key = g.group.key;
            entries << header(
                keys::taskListGroupHeader(key), g.group.label, int(g.group.tasks.size()), g.collapsed, false,
                first ? 0 : 16, [self, key] { if (self) self->toggleGroup(key); },
                [self, key](QPoint at) {
                    if (self) self->showGroupMenu(key, self->m_collapsed.contains(key), at);
                },
                {});
            // A folded group leaves out its card and keeps its header, which is what unfolds it
            // again.
            if (!g.collapsed) entries << card(key, g.group.tasks, false);
            first = false;
        }
    } else if (!m.openTasks.isEmpty()) {
        // startDrag, dragTo and finishDrag look for this card by the name "open", so the two must
        // stay the same.
        entries << card(u"open"_s, m.openTasks, m.composerFirstRow);
    }

    // Goes by the count and not by doneTasks, since a folded section may not have read its tasks.
    // Unfolding sets m_showDone, and readInputs then reads them all, so the card below has its
    // rows.
    if (m.doneCount > 0) {
        std::function<QWidget*()> trailing;
        if (m.canClearDone && table.clearDoneButton)
            trailing = [self]() -> QWidget* { return self ? taskListSlots().clearDoneButton(self) : nullptr; };
        entries << header(
            keys::taskListDoneHeader(), u"Hecho"_s, m.doneCount, !m_showDone, m.groupMode != u"bucket",
            m.openTasks.isEmpty() ? 0 : 16, [self] { if (self) self->toggleDone(); },
            [self](QPoint at) { if (self) self->showDoneMenu(at); }, trailing);
        if (m_showDone) entries << card(u"hecho"_s, m.doneTasks, false);
    }
    // Reached only with today's habits above: updateBody shows every other empty state outside the
    // list.
    if (m.empty) {
        QStringList labels;
        const QString signature = emptySignature(&labels);
        KeyedColumn::Entry e;
        e.key = u"vacio-bajo-habitos"_s;
        e.create = [] { return new Rebuildable; };
        e.update = [self, signature, labels](QWidget* w) {
            if (!self) return;
            auto* holder = static_cast<Rebuildable*>(w);
            holder->setMargins(QMargins(16, 8, 16, 16));
            holder->set(signature, [&]() -> QWidget* {
                // In the list nothing gives the state the page's free room: it takes the height
                // its texts need at its own width, centred.
                constexpr int kWidth = 340;
                QWidget* state = self->makeEmptyState(labels);
                QLayout* l = state->layout();
                // The layout is asked for its height at 340 because wrapped texts need more height
                // the narrower they are.
                state->setMaximumWidth(kWidth);
                state->setMinimumHeight(l->hasHeightForWidth() ? l->totalHeightForWidth(kWidth)
                                                               : l->totalSizeHint().height());
                auto* box = new QWidget;
                auto* row = new QHBoxLayout(box);
                row->setContentsMargins(0, 0, 0, 0);
                row->addStretch(1);
                // The large stretch gives the state nearly all the width up to its limit of 340,
                // and the sides share what is left: in a row of 600, 130 each.
                row->addWidget(state, 100);
                row->addStretch(1);
                return box;
            });
        };
        entries << e;
    }
    entries << gap(u"hueco-abajo"_s, m.bottomSpace);
    m_entries->setEntries(entries);
}

// The menu works on m_collapsed alone, and the rows follow with the refresh each entry asks for.
void TaskListPage::showGroupMenu(const QString& key, bool collapsed, QPoint at) {
    QPointer<TaskListPage> self(this);
    GroupHeaderMenuCallbacks more;
    more.onCollapseAll = [self] {
        if (!self) return;
        // Adds the groups of the model in force at the click, and keys that were folded before
        // stay folded.
        for (const TaskListGroup& g : self->m_model.groups) self->m_collapsed.insert(g.group.key);
        self->requestRefresh();
    };
    more.onExpandAll = [self] {
        if (!self) return;
        // Empties the whole set, including keys of groups that are not shown at the moment.
        self->m_collapsed.clear();
        self->requestRefresh();
    };
    showGroupHeaderMenu(this, at, collapsed, [self, key] { if (self) self->toggleGroup(key); }, more);
}

// Gives the completed tasks whether or not the last refresh read them. The second way builds
// inputs with only what is needed for this and lets the same compute split and sort them, so the
// order cannot differ from the page's.
QList<Task> TaskListPage::doneTasks() const {
    if (m_model.doneRead) return m_model.doneTasks;
    // Counted only: read now, as the page would show them, newest completion first.
    AppController* c = controller();
    if (!c) return {};
    TaskListInputs in;
    in.ref = m_model.ref;
    // Keeps compute from building groups that nobody would look at here.
    in.storedGroupMode = u"none"_s;
    in.viewTasks = c->applyFilter(c->viewFilter(m_model.ref), c->tasksFor(m_model.ref, searchText()));
    return TaskListPageModel::compute(in).doneTasks;
}

void TaskListPage::showDoneMenu(QPoint at) {
    QPointer<TaskListPage> self(this);
    GroupHeaderMenuCallbacks more;
    // The entry appears only when the model allows clearing and there is a function to do it. The
    // tasks are fetched when it is chosen, so opening the menu costs no reading.
    if (m_model.canClearDone && taskListSlots().clearDoneConfirmed)
        more.onClearDone = [self] {
            if (self) taskListSlots().clearDoneConfirmed(self, self->doneTasks());
        };
    showGroupHeaderMenu(this, at, !m_showDone, [self] { if (self) self->toggleDone(); }, more);
}

// Makes, removes and places what floats above the column. It also runs on each resize, since no
// layout moves these widgets.
void TaskListPage::updateOverlays() {
    const TaskListSlots& table = taskListSlots();
    // The selection bar, over a list with tasks while something is selected.
    const bool wantBar = m_model.viewMode == u"list" && m_model.viewCount > 0 && !m_selection->isEmpty() &&
                         table.selectionBar;
    const bool stacked = !m_model.wide;
    // The form is given to the bar when it is made, so a page that changes between narrow and wide
    // needs a new one.
    if (m_selectionBar && (!wantBar || stacked != m_selectionBarStacked)) {
        m_selectionBar->hide();
        m_selectionBar->deleteLater();
        m_selectionBar = nullptr;
    }
    if (wantBar && !m_selectionBar) {
        m_selectionBar = table.selectionBar(this, stacked);
        m_selectionBarStacked = stacked;
        if (m_selectionBar) {
            m_selectionBar->setParent(this);
            m_selectionBar->show();
        }
    }
    if (m_model.showFab && !m_addButton && table.addButton) {
        m_addButton = table.addButton(this);
        if (m_addButton) m_addButton->setParent(this);
    }
    if (m_addButton) m_addButton->setVisible(m_model.showFab);
    if (m_selectionBar) {
        const QSize hint = m_selectionBar->sizeHint();
        if (m_selectionBarStacked) {
            // Spans the page with 12 left free at both sides and below. On a page of 400 by 800 a
            // bar 100 high stands at x 12, y 688 and is 376 wide. The limit at 0 covers pages
            // narrower than 24.
            m_selectionBar->setGeometry(12, height() - 12 - hint.height(), std::max(0, width() - 24), hint.height());
        } else {
            // The bar keeps its own width unless the page is too narrow for it, and is centred on
            // the column of tasks.
            const int w = std::min(hint.width(), width() - 24);
            const QRect col = m_column->geometry();
            m_selectionBar->setGeometry(col.center().x() - w / 2, height() - 20 - hint.height(), w, hint.height());
        }
        m_selectionBar->raise();
    }
    // isHidden() is true only for a widget that was itself told to hide. Unlike isVisible(), it
    // lets the button take its place before the page is on screen.
    if (m_addButton && !m_addButton->isHidden()) {
        const QSize hint = m_addButton->sizeHint();
        m_addButton->setGeometry(width() - 16 - hint.width(), height() - 16 - hint.height(), hint.width(), hint.height());
        m_addButton->raise();
    }
}

// Centres the column within the model's limit, where 0 means no limit. A page 1400 wide with a
// limit of 900 gives a column of 900 that starts at 250.
void TaskListPage::layoutColumn() {
    const int max = m_model.maxContentWidth;
    const int w = max > 0 ? std::min(width(), max) : width();
    m_column->setGeometry((width() - w) / 2, 0, w, height());
}

void TaskListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Crossing the wide width changes what the page shows; otherwise only the geometry.
    if (isWide() != m_model.wide) requestRefresh();
    // Done at once with the present model, also when a refresh has been asked for, so the column
    // does not lag behind the window.
    layoutColumn();
    updateOverlays();
}

bool TaskListPage::event(QEvent* event) {
    // The home screen keeps the page across tasks opened beside it and tells it which one is open.
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "openTaskId") {
        // An empty text in the property means that no task is open.
        const QString id = property("openTaskId").toString();
        setOpenTaskId(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        return true;
    }
    // A page is built before it is pushed: once shown it knows whether it stands on a page stack
    // (the narrow app bar's back control), and its floating button finds its place. A wide page
    // built wide has neither: its overlays only take their places.
    if (event->type() == QEvent::Show) {
        if (isWide() && m_model.wide && m_refreshCount > 0) updateOverlays();
        else requestRefresh();
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------
// Narrow drag list

void TaskListPage::startDrag(const QString& id, const QPoint& pressedAt) {
    // Looks only among the open tasks in their flat order, which is the order that the drag
    // indexes and the controller's reorder refer to.
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_model.openTasks.size(); ++i)
        if (m_model.openTasks[i].id == id) at = i;
    if (at < 0) {
        // A step's long press: it selects like outside the drag list.
        m_selection->toggle(id);
        return;
    }
    m_dragStart = int(at);
    m_dragTo = int(at);
    // Where the press was held, not where the desktop's cursor is: a touch moves no cursor.
    m_dragPointer = pressedAt;
    // Remains at the place of the press, while m_dragPointer moves on. dragTo takes the difference
    // of the two as the way the row has travelled.
    m_liftPointer = m_dragPointer;
    // The row rises from its place on a raised surface and follows the pointer.
    delete m_lifted;
    if (TaskRows* rows = rowsOf(u"open"_s))
        if (TaskTile* tile = rows->tile(id)) {
            m_lifted = new LiftedRow(tile, this);
            // The row's top in the page's coordinates, from which the lifted row is moved: with a
            // top of 200, a press at 500 and the pointer at 530, it stands at 230.
            m_liftTop = tile->mapTo(this, QPoint(0, 0)).y();
            // The row lands where the lifted row stands (its middle), not where the pointer is:
            // a refresh may have moved the row under a pointer that held still.
            m_liftOffset = tile->mapTo(rows, tile->rect().center()).y() - rows->mapFromGlobal(pressedAt).y();
        }
    // Made at the first drag and started again for later ones, so the connection exists only once.
    if (!m_autoScroll) {
        m_autoScroll = new QTimer(this);
        m_autoScroll->setInterval(16);
        connect(m_autoScroll, &QTimer::timeout, this, [this] {
            if (!m_dragStart) return m_autoScroll->stop();
            // Near an edge the list scrolls by itself, faster the closer the pointer is.
            const QRect view(m_scroll->viewport()->mapToGlobal(QPoint(0, 0)), m_scroll->viewport()->size());
            const int edge = 48;
            int step = 0;
            // The step grows by one pixel for each 4 the pointer goes into the edge zone. With the
            // view's top at 100 the zone ends at 148: a pointer at 147 scrolls by 1 pixel per
            // tick, one at 108 by 11.
            if (m_dragPointer.y() < view.top() + edge) step = -(view.top() + edge - m_dragPointer.y()) / 4 - 1;
            else if (m_dragPointer.y() > view.bottom() - edge) step = (m_dragPointer.y() - view.bottom() + edge) / 4 + 1;
            if (step == 0) return;
            QScrollBar* bar = m_scroll->verticalScrollBar();
            bar->setValue(bar->value() + step);
            // Scrolling moves the rows under a pointer that holds still, so the landing place must
            // be found again.
            dragTo(m_dragPointer);
        });
    }
    m_autoScroll->start();
    // Opens the gap right away, before the pointer has moved.
    dragTo(m_dragPointer);
}

// Follows the pointer: finds where the row would land, opens the gap there and moves the lifted
// row. It does nothing without a drag, or when a refresh has removed the "open" card.
void TaskListPage::dragTo(const QPoint& global) {
    m_dragPointer = global;
    TaskRows* rows = rowsOf(u"open"_s);
    if (!m_dragStart || !rows) return;
    // The final index: how many of the other rows stand above the pointer.
    const int y = rows->mapFromGlobal(global).y() + m_liftOffset;
    int to = 0;
    const QList<Task>& open = m_model.openTasks;
    for (qsizetype i = 0; i < open.size(); ++i) {
        if (i == *m_dragStart) continue;
        const int top = rows->rowTop(open[i].id);
        const int next = i + 1 < open.size() ? rows->rowTop(open[i + 1].id) : rows->height();
        // A row counts as passed once its middle is not below y, and the first one that is below
        // ends the search. With row 0 lifted, the others at 40, 80 and 120 in a card 160 high, and
        // y at 105, the middles 60 and 100 count and 140 does not: the row lands at index 2.
        if (top < 0 || (top + next) / 2 > y) break;
        ++to;
    }
    m_dragTo = to;
    // Tested because a refresh during the drag may have left fewer open tasks than when the row
    // was lifted.
    if (*m_dragStart < open.size()) rows->setLiftGap(open[*m_dragStart].id, to);
    if (m_lifted) {
        m_lifted->moveRowTo(m_liftTop + global.y() - m_liftPointer.y());
        m_lifted->raise();
    }
}

// Ends the drag: a moved row goes to the controller, and one released in its place is selected
// instead.
void TaskListPage::finishDrag() {
    if (!m_dragStart) return;
    const int from = *m_dragStart;
    const int to = m_dragTo;
    // Cleared before anything else, so that later mouse events and ticks of the timer find no
    // drag.
    m_dragStart.reset();
    if (m_autoScroll) m_autoScroll->stop();
    delete m_lifted;
    if (TaskRows* rows = rowsOf(u"open"_s)) rows->clearLiftGap();
    // A copy, because the calls below can lead to a refresh that replaces m_model while the list
    // is still in use.
    const QList<Task> open = m_model.openTasks;
    if (to == from) {
        // Released where it was lifted: the long press selects the row.
        if (from < open.size()) m_selection->toggle(open[from].id);
        return;
    }
    // `to` is the index the row has after it was taken out, as dragTo counts only the other rows.
    if (AppController* c = controller()) c->reorder(open, from, to);
}

// ---------------------------------------------------------------------------------------------
// Keyboard

bool TaskListPage::goBack() {
    // The result tells whether there was somewhere to go, not whether the page was left: when the
    // veto uses the pop to clear the selection, the key or button still counts as taken.
    Navigator* nav = Navigator::of(this);
    if (!nav || !nav->canPop()) return false;
    nav->maybePop();
    return true;
}

// Takes the selection, or the open task when nothing is selected, never both. The selection is
// cleared only once the deletion is confirmed, so declining leaves it as it was.
void TaskListPage::deleteTargets() {
    QList<Task> targets = m_selection->isEmpty() ? QList<Task>() : pickedTasks();
    if (m_selection->isEmpty() && m_openTaskId)
        if (AppController* c = controller())
            if (std::optional<Task> t = c->task(*m_openTaskId)) targets << *t;
    if (targets.isEmpty()) return;
    QPointer<TaskListPage> self(this);
    deleteTasksConfirmed(this, targets, [self](bool deleted) {
        if (self && deleted) self->m_selection->clear();
    });
}

void TaskListPage::moveOpen(int step) {
    const QStringList& order = m_model.visibleOrder;
    const int at = m_openTaskId ? int(order.indexOf(*m_openTaskId)) : -1;
    // No task is open, or it is not among the visible rows. Returning here also makes sure that
    // the order is not empty, which the limits of clamp below rely on.
    if (at < 0) return;
    // Stops at both ends: from the last of 5 rows, index 4, a step down gives 4 again, and nothing
    // is opened.
    const int to = std::clamp(at + step, 0, int(order.size()) - 1);
    if (to != at && m_args.onOpenTask) m_args.onOpenTask(order[to]);
}

// Called twice for one key press: with `act` false to ask whether the page wants the key, then
// with true to carry it out. Both calls must come to the same answer, so each branch makes its
// tests first, and nothing may change while `act` is false.
bool TaskListPage::takeKey(const QKeyEvent& key, bool act) {
    const bool down = !key.isAutoRepeat();
    // Keys of the number pad carry this flag, and with it the comparisons with an exact modifier
    // below would fail.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Escape) {
        // Stands before the tests for width and typing, so Escape clears the selection on narrow
        // pages and from inside a text field too. Without a selection it is left to others.
        if (!down || m_selection->isEmpty() || !isCurrentRoute()) return false;
        if (act) m_selection->clear();
        return true;
    }
    // Alt+Left goes back like the Back button, when there is somewhere to go.
    if (key.key() == Qt::Key_Left && mods == Qt::AltModifier) {
        Navigator* nav = Navigator::of(this);
        if (!nav || !nav->canPop() || !isCurrentRoute()) return false;
        if (act) goBack();
        return true;
    }
    // From here on the keys are for wide pages only and never while text is being typed: there
    // Delete, the arrows and Ctrl+A belong to the editor.
    if (!isVisible() || !isWide() || isTyping() || !isCurrentRoute()) return false;
    const bool toggleKey = mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::MetaModifier);
    if (key.key() == Qt::Key_A && toggleKey) {
        if (m_model.visibleOrder.isEmpty()) return false;
        if (act) m_selection->selectAll();
        return true;
    }
    if (key.key() == Qt::Key_Delete && mods == Qt::NoModifier) {
        if (!down) return false;
        // Without a selection there has to be an open task that still exists. Otherwise the key is
        // not taken, as deleteTargets would find nothing.
        if (m_selection->isEmpty()) {
            AppController* c = controller();
            if (!m_openTaskId || !c || !c->task(*m_openTaskId)) return false;
        }
        if (act) deleteTargets();
        return true;
    }
    if ((key.key() == Qt::Key_Down || key.key() == Qt::Key_Up) && mods == Qt::NoModifier) {
        // The arrows move the open task only while nothing is selected. At either end the key is
        // still taken, although moveOpen then changes nothing.
        if (m_model.visibleOrder.isEmpty() || !m_selection->isEmpty()) return false;
        if (!m_openTaskId || !m_model.visibleOrder.contains(*m_openTaskId)) return false;
        if (act) moveOpen(key.key() == Qt::Key_Down ? 1 : -1);
        return true;
    }
    return false;
}

// Sees the events of all widgets in the application, so each branch first narrows them down to
// what concerns this page. Returning false lets the event go on, and true ends it here.
bool TaskListPage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Qt can send a mouse event to the window object first and then to a widget, and only the
    // widget's one is used. A release that reaches several widgets ends the drag once, since
    // finishDrag clears m_dragStart.
    if (m_dragStart && (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) && watched->isWidgetType()) {
        // A lifted row follows the pointer wherever the events go; the row under it ignores them.
        auto* me = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseMove) dragTo(me->globalPosition().toPoint());
        else if (me->button() == Qt::LeftButton) finishDrag();
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        // The mouse's Back button.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton && w->window() == window() &&
            isVisible() && isCurrentRoute())
            return goBack();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Each page has its own filter, so events of other windows must be left to the pages there.
    if (!w || w->window() != window()) return false;
    // A key travels from the focused widget up to its parents; only its first delivery counts.
    QWidget* focus = QApplication::focusWidget();
    // Without a focused widget the window itself receives the key, and only that delivery is
    // accepted. A key passed on to parents would otherwise act several times.
    if (focus ? w != focus : !w->isWindow()) return false;
    if (!isVisible()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Keys the page takes are not shortcuts of the shell or of the focused control.
        if (!takeKey(*key, false)) return false;
        // Accepting this event tells Qt to deliver the key as an ordinary press and to trigger no
        // shortcut with it. That press comes back here and is carried out by the last line.
        event->accept();
        return true;
    }
    return takeKey(*key, true);
}

}  // namespace verdanel
