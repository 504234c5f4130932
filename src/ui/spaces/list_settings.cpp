// The settings page of one space: the rows its model asks for, reused by key on every refresh,
// and the member menu and agents of its "Personas" section.
#include "ui/spaces/list_settings.h"
#include "ui/kit/keyboard_focus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "data/local_store.h"
#include "data/wire/api_exception.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/avatars.h"
#include "ui/kit/card_section.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialog_answer.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/markdown_notebook.h"
#include "ui/kit/resource_icon.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/shell_widgets.h"
#include "ui/spaces/space_actions.h"
#include "ui/spaces/tile_text.h"

namespace verdanel {

namespace {

// A space as the store has it now, read for one of the page's handlers: a failed read is told once
// and reads as none, so the handler does nothing.
std::optional<TaskList> liveList(AppController* app, const QString& id) {
    // A null controller gives none as well, so a caller has a single check to make. The callback
    // fills the local by reference, and an empty result covers a failed read too.
    std::optional<TaskList> list;
    if (app) app->guardReads([&] { list = app->listById(id); });
    return list;
}

// The widest the centred column of sections grows; its side margins are given separately where the
// column is built.
constexpr int kMaxWidth = 600;
// Left, top, right, bottom: section titles get 24 above them and 8 on the other sides.
const QMargins kHeaderPadding(8, 24, 8, 8);

// One row of the page: an optional leading part centred in a 28-wide box, the title over its
// subtitle, an optional trailing part. Active rows answer taps and show the hover highlight.
class PageTile : public QAbstractButton {
public:
    // Title size and minimum height are fixed at construction; texts, leading and trailing parts
    // can be changed later on the same tile. That is what lets a refresh update a row in place.
    explicit PageTile(double titleSize = 14, int minHeight = 44) : m_minHeight(minHeight) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(12, 8, 12, 8);
        h->setSpacing(14);
        m_lead = new QWidget;
        m_lead->setFixedWidth(28);
        // The leading box lets mouse events through to the button, so a click on the icon counts
        // as a tap on the row. The trailing box is left out of this on purpose: it may hold a
        // switch or a button that needs its own clicks.
        m_lead->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* leadLayout = new QHBoxLayout(m_lead);
        leadLayout->setContentsMargins(0, 0, 0, 0);
        h->addWidget(m_lead, 0, Qt::AlignVCenter);
        m_text = new TileText({}, {}, std::nullopt, titleSize);
        h->addWidget(m_text, 1);
        m_trail = new QWidget;
        auto* trailLayout = new QHBoxLayout(m_trail);
        trailLayout->setContentsMargins(0, 0, 0, 0);
        h->addWidget(m_trail, 0, Qt::AlignVCenter);
        // Hidden until something is put in it, so a row without a trailing part gives that width
        // to its texts.
        m_trail->hide();
        // An inactive tile is still an enabled button and can emit clicked, so the flag is checked
        // here. The handler is looked up at click time, which lets each refresh assign a new onTap
        // without reconnecting.
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_active && onTap) onTap();
        });
    }

    // A disabled tile ignores the colour passed in and uses the faint ink. The enabled state is
    // read here and not tracked afterwards, so setEnabled must come before this call, as the
    // invite rows do.
    void setTexts(const QString& title, const QString& subtitle, std::optional<QColor> color = std::nullopt) {
        setText(title);
        setAccessibleName(title);
        m_text->set(title, subtitle, isEnabled() ? color : std::optional<QColor>(TolvaTokens::of(this).inkFaint));
    }
    // Replaces the leading part when `signature` changed (a new icon, name or picture).
    void setLeading(const QString& signature, const std::function<QWidget*()>& make) {
        // With an unchanged signature the existing widget stays and `make` is not called, so
        // anything the widget draws from must be part of the signature or it will show stale data.
        // The pointer check rebuilds the widget if it was destroyed elsewhere.
        if (signature == m_leadSignature && m_leadWidget) return;
        m_leadSignature = signature;
        // Deleting a null pointer is harmless, so the first call needs no special case; deleting
        // the old widget also takes it out of the layout.
        delete m_leadWidget;
        m_leadWidget = make ? make() : nullptr;
        if (m_leadWidget) {
            m_leadWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
            static_cast<QHBoxLayout*>(m_lead->layout())->addWidget(m_leadWidget, 0, Qt::AlignCenter);
        }
    }
    // A trailing text in `inkFaint` (the area's name, an entry's age), made once.
    void setTrailingText(const QString& text, double size) {
        // A trailing widget that is not a label, or none at all, is replaced by a new label. On
        // later calls only the text changes, so `size` and the theme colour count just for the
        // call that creates the label.
        auto* label = qobject_cast<QLabel*>(m_trailWidget.data());
        if (!label) {
            const Theme& th = activeTheme();
            label = plainLabel({}, th.text.bodyMedium.withSize(size).withColor(th.tokens.inkFaint));
            label->setWordWrap(false);
            setTrailing(label);
        }
        label->setText(text);
    }
    // The tile takes ownership: the previous trailing widget is deleted and the new one is
    // parented through the layout. Passing the current widget changes nothing, so callers can hand
    // back trailing() to keep it; passing null removes it and hides the box.
    void setTrailing(QWidget* trailing) {
        if (m_trailWidget == trailing) return;
        delete m_trailWidget;
        m_trailWidget = trailing;
        if (trailing) m_trail->layout()->addWidget(trailing);
        m_trail->setVisible(trailing != nullptr);
    }
    QWidget* trailing() const { return m_trailWidget; }
    // Also decides whether the row can be reached with the keyboard: inactive rows take no focus,
    // so Tab skips them. Calling it without a tip clears an earlier one.
    void setActive(bool active, const QString& tip = {}) {
        m_active = active;
        setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
        setToolTip(tip.isEmpty() ? QString() : plainToolTip(tip));
        update();
    }
    bool isActive() const { return m_active; }
    // Never squeezed below its texts, however short the page.
    QSize sizeHint() const override {
        // The base hint comes from the layout, margins included. With a minimum of 44, contents
        // needing 30 give a row of 44, while contents needing 56 give 56.
        const QSize s = QAbstractButton::sizeHint();
        return {s.width(), std::max(m_minHeight, s.height())};
    }
    // The zero width lets the row shrink sideways with the page, while the height stays at the
    // hint.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    std::function<void()> onTap;
    std::function<void(bool)> onSwitch;  // a trailing switch asks for a position

protected:
    void paintEvent(QPaintEvent*) override {
        // The highlight is the only thing painted here, since the child widgets draw themselves.
        // It needs an active, enabled row that is hovered, pressed or showing keyboard focus.
        if (!m_active || !isEnabled() || (!underMouse() && !isDown() && !KeyboardFocus::shows(this))) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TolvaTokens::of(this).panelHigh);
        // Inset by 4 at each side: in a row 300 wide the highlight runs from 4 to 296.
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 12, 12);
    }
    void enterEvent(QEnterEvent* e) override {
        // The highlight depends on underMouse(), so entering and leaving must each ask for a
        // repaint.
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    QWidget* m_lead;
    TileText* m_text;
    QWidget* m_trail;
    // Guarded pointers, because these widgets are children of the boxes and become null here if
    // destroyed by another route.
    QPointer<QWidget> m_leadWidget;
    QPointer<QWidget> m_trailWidget;
    QString m_leadSignature;
    int m_minHeight;
    bool m_active = false;
};

// A glyph at 20 in a fixed colour, for the trailing end of a row.
TolvaIcon* trailingIcon(const IconGlyph& icon, const QColor& color) { return new TolvaIcon(icon, 20, color); }

// Joins the fields that make a space's glyph count as changed. A "list" named "Casa" with neither
// emoji nor status gives "list|||Casa"; a missing emoji and an empty one give the same text, so
// switching between them rebuilds nothing.
QString glyphSignature(const TaskList& l) {
    return l.kind + u'|' + l.emoji.value_or(QString()) + u'|' + l.status.value_or(QString()) + u'|' + l.name;
}

// The same idea for avatars: a new display name, picture or kind gives a different text and makes
// setLeading build the avatar again.
QString profileSignature(const Profile& p) {
    return p.id + u'|' + p.displayName + u'|' + p.avatarUrl.value_or(QString()) + u'|' + p.kind;
}

// The card is built with its title once, while the rows are handed to it on every refresh. A title
// that changed under the same key would therefore not reach an existing card.
KeyedColumn::Entry section(const QString& key, const QString& title, const QList<KeyedColumn::Entry>& rows,
                           int before = 0) {
    return {key, [title] { return new CardSection(title, kHeaderPadding); },
            [rows](QWidget* w) { static_cast<CardSection*>(w)->setRows(rows); }, before};
}

// A row entry: `make` builds the tile once, `fill` brings it up to date on every refresh.
KeyedColumn::Entry tileRow(const QString& key, std::function<void(PageTile*)> fill, double titleSize = 14,
                           int minHeight = 44) {
    // Sizes and object name are applied when the tile is created, so only what `fill` sets can
    // differ between refreshes. `fill` must set every changing part each time, including clearing
    // what no longer applies, because the tile still carries its previous state.
    return {key,
            [key, titleSize, minHeight] {
                auto* tile = new PageTile(titleSize, minHeight);
                tile->setObjectName(key);
                return tile;
            },
            [fill](QWidget* w) { fill(static_cast<PageTile*>(w)); }};
}

// A choice tile of the page's dialogs: it closes the dialog with `value`.
PageTile* choiceTile(const QString& key, const QString& value, const QString& title, const QString& subtitle,
                     std::function<QWidget*()> leading, std::optional<QColor> color = std::nullopt) {
    auto* tile = new PageTile;
    tile->setObjectName(key);
    // The key doubles as the leading signature, which is enough because a choice tile is filled
    // once and not refreshed.
    tile->setLeading(key, leading);
    tile->setTexts(title, subtitle, color);
    tile->setActive(true);
    // Closing through the tile passes `value` on as the route's result; the page's handlers read
    // it back with toString().
    tile->onTap = [tile, value] { closeRoute(tile, value); };
    return tile;
}

// The server calls that run inside the page's guard. Plain coroutines with their values as
// parameters, so nothing they use lives in a closure.
QCoro::Task<> leaveSpace(QPointer<AppController> app, QString listId) {
    // When the controller is gone the coroutine finishes without a call and without an error, so
    // _guard treats it as a normal end. The same holds for the two calls below.
    if (app) co_await app->leaveList(listId);
}

QCoro::Task<> changeRoleOf(QPointer<AppController> app, QString listId, QString userId, QString role) {
    if (app) co_await app->changeRole(listId, userId, role);
}

QCoro::Task<> removeMemberOf(QPointer<AppController> app, QString listId, QString userId) {
    if (app) co_await app->removeMember(listId, userId);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ListSettingsPage::ListSettingsPage(const QString& listId, QWidget* context, QWidget* parent)
    : QWidget(parent), m_listId(listId), m_context(context) {
    setObjectName(keys::listSettingsPage());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_missing = new EmptyState(EmptyStateSpec{QStringLiteral("🍃"), QStringLiteral("Esta lista ya no está disponible")});
    outer->addWidget(m_missing, 1);

    // Everything except the missing notice sits in this body, so refresh can swap the two by
    // toggling visibility.
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_progress = new KitLinearProgress(std::nullopt);
    m_progress->setObjectName(keys::listSettingsProgress());
    m_progress->setFixedHeight(2);
    m_progress->hide();
    // This call also sets m_column, which refresh fills, so it has to come before the first
    // refresh.
    QScrollArea* scroll = centredScrollingColumn(kMaxWidth, QMargins(16, 0, 16, 32), m_column);
    // The app bar goes first once the title is known (refresh), then the busy bar.
    body->addWidget(m_progress);
    body->addWidget(scroll, 1);
    outer->addWidget(m_body, 1);

    // Comes after all the widgets exist, because the callback runs refresh, which uses them. The
    // direct call below gives the page its first content, and with no controller it builds the
    // model from empty inputs.
    m_app = AppScope::of<AppController>(this, [this] { refresh(); });
    refresh();
}

// Rebuilds the model from the store and describes the whole page again as keyed entries. Nothing
// is patched from outside: handlers change the store or the busy flag, and this method brings the
// widgets in line.
void ListSettingsPage::refresh() {
    AppController* app = m_app;
    ListSettingsInputs in;
    if (app) {
        in.space = app->listById(m_listId);
        // The other reads depend on the space being found; without it the inputs keep their
        // defaults.
        if (in.space) {
            in.members = app->members(m_listId);
            in.activity = app->activity(6, m_listId);
            in.shellsOff = app->store() && app->store()->meta(QStringLiteral("shells_off")).has_value();
            in.spaces = app->lists();
            // With no user signed in this is an empty id, and myProfile stays unset.
            in.me = app->user() ? app->user()->id : QString();
            if (app->user()) in.myProfile = app->user()->profile();
            in.now = app->clock().nowUtc();
            in.storedProfile = [app](const QString& id) { return app->store() ? app->store()->profile(id) : std::nullopt; };
            in.describe = [app](const Activity& a) { return app->describeActivity(a); };
        }
    }
    // Set even when there is no space, so the model knows of a running server call in either case.
    in.busy = m_busy;
    m_model = ListSettingsModel::of(in);
    const ListSettingsModel& m = m_model;
    m_missing->setVisible(m.missing);
    m_body->setVisible(!m.missing);
    m_progress->setVisible(!m.missing && m_busy);
    if (m.missing) {
        // Empties the column so that rows of a space that is gone do not linger behind the notice.
        // Returning here also protects the dereference of in.space further down, so the model must
        // report a missing space whenever none was read.
        m_column->setEntries({});
        return;
    }
    // The title is given to the bar at construction, so a renamed space gets a new bar. Refreshes
    // with the same title keep it, and with it its leading button.
    if (!m_bar || m_bar->title() != m.title) {
        delete m_bar;
        m_bar = new KitAppBar(m.title, pageLeadingButton(m_context, this));
        // Index 0 puts the bar above the busy line, which was added to the layout first.
        static_cast<QVBoxLayout*>(m_body->layout())->insertWidget(0, m_bar);
    }

    // A copy, since the closures below outlive this call. Capturing `m` copies the model too,
    // although `m` is a reference here, so the closures do not depend on m_model, which the next
    // refresh overwrites.
    const TaskList space = *in.space;
    const TolvaTokens t = TolvaTokens::of(this);
    // Handlers check this guarded pointer before using the page, since a dialog or a late event
    // can outlast it.
    QPointer<ListSettingsPage> self(this);
    const QString id = m_listId;
    QList<KeyedColumn::Entry> sections;

    // ---- the space itself
    QList<KeyedColumn::Entry> general;
    general << tileRow(
        keys::listSettingsHeader(),
        [m, space, self](PageTile* tile) {
            tile->setLeading(glyphSignature(space), [space] { return new ListGlyph(space, 24); });
            tile->setTexts(m.name, m.headerSubtitle);
            // Hands back the existing pencil if there is one, so it is created once and not on
            // every refresh; null removes it when the header stops being editable.
            tile->setTrailing(m.headerEditable ? (tile->trailing() ? tile->trailing()
                                                                    : trailingIcon(listglyph::kEdit, activeTheme().tokens.inkFaint))
                                               : nullptr);
            tile->setActive(m.headerEditable, m.editTip);
            tile->onTap = [self, space] {
                if (self) editSpaceNameAndIcon(self, space);
            };
        },
        16, 64);
    if (m.showArea) {
        general << tileRow(keys::listSettingsArea(), [m, space, self](PageTile* tile) {
            tile->setLeading(QStringLiteral("area"), [] { return new PropertyIcon(listglyph::kArea); });
            tile->setTexts(QStringLiteral("Área"), {});
            tile->setTrailingText(m.areaLabel, 14);
            tile->setActive(true);
            tile->onTap = [self, space] {
                if (self) pickSpaceArea(self, space);
            };
        });
    }
    if (m.showKind) {
        general << tileRow(keys::listSettingsKind(), [m, self, id](PageTile* tile) {
            const IconGlyph glyph = m.kindGlyph;
            // The glyph's code point serves as signature: the icon is rebuilt when the kind's
            // glyph changes and kept otherwise.
            tile->setLeading(QString::number(uint(glyph.codePoint)), [glyph] { return new PropertyIcon(glyph); });
            tile->setTexts(m.kindTitle, m.kindSubtitle);
            tile->setActive(true);
            // The tap asks for the opposite kind: a project becomes "list", anything else shown
            // here becomes "project".
            const bool toList = m.isProject;
            tile->onTap = [self, id, toList] {
                if (!self || !self->m_app) return;
                // The row may have been drawn before a change arrived, so the space is read again
                // at the tap and the change goes ahead only for its owner.
                const std::optional<TaskList> now = liveList(self->m_app, id);
                if (!now || !now->isOwner()) return;
                self->m_app->setListKind(id, toList ? QStringLiteral("list") : QStringLiteral("project"));
            };
        });
    }
    if (m.showShells) {
        general << tileRow(keys::listSettingsShells(), [m, self, id](PageTile* tile) {
            tile->setLeading(QStringLiteral("concha"), [] { return new ResourceIcon(Resource::shell, 20); });
            tile->setTexts(QStringLiteral("Da conchas"), m.shellsSubtitle);
            // This row gives its tile no other kind of trailing widget, which is what makes the
            // static cast valid.
            auto* sw = static_cast<KitSwitch*>(tile->trailing());
            if (!sw) {
                sw = new KitSwitch(m.shellsOn);
                tile->setTrailing(sw);
                // The switch shows what is stored: a press asks for the other position and the
                // next refresh moves it.
                QObject::connect(sw, &QAbstractButton::clicked, tile, [tile, sw] {
                    // By the time clicked arrives the switch has already flipped, so isChecked()
                    // is the wanted position. It is set back with signals blocked, and the request
                    // goes out through onSwitch, which each refresh replaces.
                    const bool wanted = sw->isChecked();
                    {
                        const QSignalBlocker block(sw);
                        sw->setChecked(!wanted);
                    }
                    if (tile->onSwitch) tile->onSwitch(wanted);
                });
            }
            {
                // Blocked because this moves the switch to the stored state and must not look like
                // a request from the user.
                const QSignalBlocker block(sw);
                sw->setChecked(m.shellsOn);
            }
            tile->setActive(true);
            auto turn = [self, id](bool on) {
                // The store keeps the negative, so the position is inverted: switching on stores
                // "no shells" as false.
                if (self && self->m_app) self->m_app->setListNoShells(id, !on);
            };
            tile->onSwitch = turn;
            const bool on = m.shellsOn;
            // A tap anywhere else on the row does the same as the switch, asking for the opposite
            // of the state last drawn.
            tile->onTap = [turn, on] { turn(!on); };
        });
    }
    sections << section(QStringLiteral("seccion-general"), {}, general);

    // ---- an area's spaces and notes
    if (m.isArea) {
        QList<KeyedColumn::Entry> inArea;
        for (const AreaSpaceRow& row : m.areaSpaces) {
            inArea << tileRow(keys::listSettingsAreaSpace(row.space.id), [row, self](PageTile* tile) {
                const TaskList s = row.space;
                tile->setLeading(glyphSignature(s), [s] { return new ListGlyph(s, 18); });
                tile->setTexts(row.title, row.subtitle);
                if (!row.removable) {
                    // Clears a button left from an earlier refresh, when the space could still be
                    // taken out.
                    tile->setTrailing(nullptr);
                } else if (!tile->trailing()) {
                    auto* out = new KitButton(ButtonVariant::icon);
                    out->setGlyph(listglyph::kOutOfArea);
                    out->setObjectName(keys::listSettingsAreaRemove(s.id));
                    out->setToolTip(plainToolTip(QStringLiteral("Sacar del área")));
                    out->setAccessibleName(QStringLiteral("Sacar del área"));
                    // The button is made once and keeps this id. That holds because the tile is
                    // keyed by the space's id, so it is not reused for another space.
                    const QString childId = s.id;
                    QObject::connect(out, &QAbstractButton::clicked, out, [self, childId] {
                        if (!self || !self->m_app) return;
                        const std::optional<TaskList> now = liveList(self->m_app, childId);
                        // Passing no group takes the space out of its area; the space itself
                        // stays. Ownership is checked on the space, not on the area.
                        if (now && now->isOwner()) self->m_app->setListGroup(childId, std::nullopt);
                    });
                    tile->setTrailing(out);
                }
                // The row itself does nothing when tapped; only its button acts.
                tile->setActive(false);
            });
        }
        if (m.canAddToArea) {
            inArea << tileRow(keys::listSettingsAreaAdd(), [t, self](PageTile* tile) {
                tile->setLeading(QStringLiteral("anadir"), [t] { return new PropertyIcon(listglyph::kAddToArea, t.accent); });
                tile->setTexts(QStringLiteral("Añadir una lista o proyecto"), {}, t.accent);
                tile->setActive(true);
                tile->onTap = [self] {
                    if (self) self->addListToGroup();
                };
            });
        }
        // An area with no spaces and no right to add any gets no section, so no empty card
        // appears.
        if (!inArea.isEmpty()) sections << section(QStringLiteral("seccion-area"), QStringLiteral("En esta área"), inArea);

        const QString notes = m.notes;
        const bool editable = m.notesEditable;
        sections << KeyedColumn::Entry{keys::listSettingsNotes(id),
                                       [id] {
                                           auto* book = new MarkdownNotebook;
                                           book->setObjectName(keys::listSettingsNotes(id));
                                           book->setTitle(QStringLiteral("Notas del área"));
                                           book->setPlaceholder(QStringLiteral(
                                               "Para qué existe esta área, qué quieres conseguir y qué no harás…"));
                                           book->setFramed(true);
                                           return book;
                                       },
                                       [notes, editable, self, id](QWidget* w) {
                                           auto* book = static_cast<MarkdownNotebook*>(w);
                                           book->setEditable(editable);
                                           book->setText(notes);
                                           // Set again on each refresh; it holds the guarded page
                                           // and the area's id, so edits go to the controller as
                                           // long as both it and the page exist.
                                           book->setOnChanged([self, id](const QString& text) {
                                               if (self && self->m_app) self->m_app->setListNotes(id, text);
                                           });
                                       },
                                       24};
    }

    // ---- people
    QList<KeyedColumn::Entry> people;
    for (const MemberRow& row : m.members) {
        people << tileRow(keys::listSettingsMember(row.member.profile.id), [row, t, self](PageTile* tile) {
            const Profile p = row.member.profile;
            tile->setLeading(profileSignature(p), [p] { return new UserAvatar(p, 14); });
            tile->setTexts(row.title, row.subtitle);
            // The menu icon follows the same reuse rule as the header's pencil: kept while the
            // member is manageable, removed when not.
            tile->setTrailing(row.manageable ? (tile->trailing() ? tile->trailing() : trailingIcon(listglyph::kMore, t.inkFaint))
                                             : nullptr);
            tile->setActive(row.manageable);
            const Member member = row.member;
            tile->onTap = [self, member] {
                if (self) self->openMemberMenu(member);
            };
        });
    }
    if (m.showInviteTiles) {
        const bool enabled = m.inviteEnabled;
        auto accentTile = [t, enabled, self](const QString& key, const IconGlyph& glyph, const QString& title,
                                             std::function<void(ListSettingsPage*)> act) {
            return tileRow(key, [t, enabled, self, glyph, title, act](PageTile* tile) {
                // Must come before setTexts, which reads the enabled state to choose the ink. That
                // is why the accent colour can be passed unconditionally below.
                tile->setEnabled(enabled);
                const QColor ink = enabled ? t.accent : t.inkFaint;
                // The ink is baked into the icon, so the enabled state is part of the signature. A
                // code point of 100 gives "100+" when enabled and "100-" when not, and changing
                // between them rebuilds the icon.
                tile->setLeading(QString::number(uint(glyph.codePoint)) + (enabled ? QLatin1Char('+') : QLatin1Char('-')),
                                 [glyph, ink] { return new PropertyIcon(glyph, ink); });
                tile->setTexts(title, {}, t.accent);
                tile->setActive(true);
                tile->onTap = [self, act] {
                    // Asks the page for its busy state at the moment of the tap instead of relying
                    // on what was drawn.
                    if (self && !self->m_busy) act(self);
                };
            });
        };
        people << accentTile(keys::listSettingsInvite(), listglyph::kInvite, QStringLiteral("Invitar a alguien"),
                             [](ListSettingsPage* p) { p->invite(); });
        people << accentTile(keys::listSettingsAddAgent(), listglyph::kAgent, QStringLiteral("Añadir un agente"),
                             [](ListSettingsPage* p) { p->addAgent(); });
    }
    if (!people.isEmpty()) sections << section(QStringLiteral("seccion-personas"), QStringLiteral("Personas"), people);

    // ---- recent activity
    if (!m.activity.isEmpty()) {
        QList<KeyedColumn::Entry> rows;
        for (const ActivityRow& row : m.activity) {
            // Keyed by the entry's id, so a known entry keeps its tile and just has its age text
            // updated.
            rows << tileRow(keys::listSettingsActivity(row.id), [row](PageTile* tile) {
                const Profile actor = row.actor;
                tile->setLeading(profileSignature(actor), [actor] { return new UserAvatar(actor, 11); });
                tile->setTexts(row.sentence, {});
                tile->setTrailingText(row.ago, 12);
                tile->setActive(false);
            });
        }
        sections << section(QStringLiteral("seccion-actividad"), QStringLiteral("Actividad reciente"), rows);
    }

    // ---- delete or leave
    if (m.showDestroy) {
        const QString label = m.destroyLabel;
        sections << KeyedColumn::Entry{QStringLiteral("seccion-eliminar"),
                                       [self] {
                                           auto* row = new CardDangerRow;
                                           row->setObjectName(keys::listSettingsDestroy());
                                           // Connected once, when the row is made. It needs no
                                           // renewal because destroy() reads the current model
                                           // when it runs; the refresh below only changes the
                                           // label.
                                           QObject::connect(row, &QAbstractButton::clicked, row, [self] {
                                               if (self) self->destroy();
                                           });
                                           return new TolvaCard(row, QMargins(0, 0, 0, 0), 16, false);
                                       },
                                       [label](QWidget* w) {
                                           if (auto* row = static_cast<CardDangerRow*>(static_cast<TolvaCard*>(w)->content())) {
                                               row->setText(label);
                                               row->setAccessibleName(label);
                                           }
                                       },
                                       24};
    }
    m_column->setEntries(sections);
}

void ListSettingsPage::setBusy(bool busy) {
    // Skips the rebuild when nothing changes; otherwise the whole page is refreshed, since the
    // busy line and the model both depend on the flag.
    if (m_busy == busy) return;
    m_busy = busy;
    refresh();
}

void ListSettingsPage::say(const QString& text, int durationMs) {
    // An empty message shows nothing, so callers can pass on an error text without checking it.
    if (text.isEmpty()) return;
    SnackbarRequest r;
    r.text = text;
    r.durationMs = durationMs;
    if (SnackbarHost* host = SnackbarHost::of(this)) host->show(r);
}

void ListSettingsPage::close() { closeRoute(this); }

// Runs one server call with the page marked busy and turns a thrown error into a snackbar message.
// `action` is taken by value so that its closure lives in this coroutine's frame until the awaited
// work ends. Errors stop here: callers cannot tell failure from success by awaiting it.
QCoro::Task<> ListSettingsPage::_guard(std::function<QCoro::Task<>()> action, QString failure) {
    QPointer<ListSettingsPage> self(this);
    setBusy(true);
    std::optional<QString> said;
    try {
        co_await action();
    } catch (...) {
        said = errorText(std::current_exception(), failure);
    }
    // The page may have been closed during the wait. The message was therefore kept in a local,
    // and no member is touched before this check.
    if (!self) co_return;
    if (said) self->say(*said);
    self->setBusy(false);
}

// ---- delete or leave --------------------------------------------------------------------------

void ListSettingsPage::destroy() {
    if (!m_app || m_model.missing || !m_model.showDestroy) return;
    QPointer<ListSettingsPage> self(this);
    // Remembered from the moment the question is asked, so a refresh while the dialog is open
    // cannot turn a confirmed "leave" into a delete or the reverse.
    const bool deletes = m_model.destroyDeletes;
    confirm(
        this, m_model.destroyButton, m_model.destroyTitle,
        [self, deletes](bool yes) {
            if (!yes || !self || !self->m_app) return;
            const std::optional<TaskList> now = liveList(self->m_app, self->m_listId);
            // A space that is already gone, or that could not be read, leaves nothing to delete,
            // so the page just closes.
            if (!now) return self->close();
            if (deletes) {
                // Someone who stopped being the owner while the dialog was open deletes nothing,
                // but the page closes all the same.
                if (now->isOwner()) self->m_app->deleteList(self->m_listId);
                self->close();
            } else {
                self->_leave();
            }
        },
        ConfirmOptions{m_model.destroyMessage, true});
}

QCoro::Task<> ListSettingsPage::_leave() {
    QPointer<ListSettingsPage> self(this);
    QPointer<AppController> app = m_app;
    const QString id = m_listId;
    // Captures the controller and the id instead of the page, so the call does not depend on the
    // page still being there.
    std::function<QCoro::Task<>()> action = [app, id] { return leaveSpace(app, id); };
    co_await _guard(std::move(action), kLeaveListFailed);
    // Closed whether or not the server let the user go: its message is on the snackbar by now.
    if (self) self->close();
}

// ---- adding a space to an area ----------------------------------------------------------------

void ListSettingsPage::addListToGroup() {
    if (!m_app || !m_model.isArea || !m_model.canAddToArea) return;
    QList<TaskList> all;
    // A failed read opens no chooser, so it is not mistaken for having no lists to add.
    if (!m_app->guardReads([&] { all = m_app->lists(); })) return;
    const QList<TaskList> candidates = areaCandidates(m_listId, all);
    QPointer<ListSettingsPage> self(this);
    showChoices(
        this,
        [candidates](QWidget*) {
            QList<QWidget*> tiles;
            if (candidates.isEmpty()) {
                auto* none = new PageTile;
                // This tile is left inactive, so it reads as a message and cannot be chosen.
                none->setTexts(QStringLiteral("No tienes más listas que añadir"), {});
                tiles << none;
            }
            for (const TaskList& l : candidates)
                tiles << choiceTile(keys::listSettingsAreaChoice(l.id), l.id, l.name, {},
                                    [l] { return new ListGlyph(l, 20); });
            return tiles;
        },
        [self](RouteResult r) {
            // An empty result means the chooser was dismissed. Otherwise both sides are read
            // again, because adding needs edit rights on the area and ownership of the chosen
            // space, and either may have changed while the dialog was open.
            if (!r || !self || !self->m_app) return;
            const QString chosen = r->toString();
            const std::optional<TaskList> area = liveList(self->m_app, self->m_listId);
            const std::optional<TaskList> space = liveList(self->m_app, chosen);
            if (!area || !area->canEdit() || !space || !space->isOwner()) return;
            self->m_app->setListGroup(chosen, self->m_listId);
        },
        ChoicesOptions{QStringLiteral("Añadir al área")});
}

// ---- people -----------------------------------------------------------------------------------

void ListSettingsPage::invite() {
    if (!m_app || m_busy) return;
    // The invite dialog gets the space as it is now and not the copy the page was drawn from.
    const std::optional<TaskList> space = liveList(m_app, m_listId);
    if (!space || !space->isOwner()) return;
    inviteToList(this, *space);
}

void ListSettingsPage::openMemberMenu(const Member& member) {
    if (!m_app) return;
    const std::optional<TaskList> space = liveList(m_app, m_listId);
    // Membership is managed by the owner alone; this is checked again on opening because the row's
    // active state may be out of date.
    if (!space || !space->isOwner()) return;
    QPointer<ListSettingsPage> self(this);
    const TolvaTokens t = TolvaTokens::of(this);
    showChoices(
        this,
        [member, t](QWidget*) {
            QList<QWidget*> tiles;
            // The first tile shows whose menu this is. It is never made active, so it has no tap
            // action.
            auto* head = new PageTile;
            head->setLeading(member.profile.id, [member] { return new UserAvatar(member.profile, 14); });
            head->setTexts(member.profile.displayName, roleLabel(member.role));
            tiles << head;
            auto* line = new CardRowDivider;
            tiles << line;
            for (const MemberChoice& c : memberChoices(member.role)) {
                // A dangerous choice uses the danger colour for both glyph and title. Any other
                // leaves the title at its default colour and draws the glyph in the muted ink.
                const std::optional<QColor> ink = c.danger ? std::optional<QColor>(t.danger) : std::nullopt;
                const IconGlyph glyph = c.glyph;
                tiles << choiceTile(keys::memberChoice(c.value), c.value, c.label, {},
                                    [glyph, ink, t] { return new TolvaIcon(glyph, 20, ink.value_or(t.inkMuted)); }, ink);
            }
            return tiles;
        },
        [self, member](RouteResult r) {
            if (!r || !self || !self->m_app) return;
            const QString value = r->toString();
            QPointer<AppController> app = self->m_app;
            const QString listId = self->m_listId;
            const QString userId = member.profile.id;
            // The chosen value is either "remove", which asks for confirmation first, or a role,
            // which is sent to the server exactly as the choice holds it.
            if (value == QLatin1String("remove")) {
                // Read again because the confirmation text is built from the space's current
                // state; if it is gone there is nothing to ask.
                const std::optional<TaskList> space = liveList(app, listId);
                if (!space) return;
                confirm(
                    self, QStringLiteral("Quitar"), removeMemberTitle(member),
                    [self, app, listId, userId](bool yes) {
                        if (!yes || !self) return;
                        self->_guard([app, listId, userId] { return removeMemberOf(app, listId, userId); },
                                     kMembersFailed);
                    },
                    ConfirmOptions{removeMemberMessage(*space), true});
                return;
            }
            self->_guard([app, listId, userId, value] { return changeRoleOf(app, listId, userId, value); },
                         kMembersFailed);
        },
        ChoicesOptions{});
}

void ListSettingsPage::addAgent() {
    if (!m_app || m_busy) return;
    QPointer<ListSettingsPage> self(this);
    QList<Member> members;
    // Read before the busy state starts, so a failed read ends here and the server is not asked
    // for agents.
    if (!m_app->guardReads([&] { members = m_app->members(m_listId); })) return;
    _guard([self, members] { return self->_addAgent(members); }, QStringLiteral("No se pudo añadir el agente."));
}

// Runs entirely inside _guard, so the page stays busy while the chooser is open, and an error from
// either server call is shown by _guard. After each wait the page and the controller are checked
// again, since either may be gone.
QCoro::Task<> ListSettingsPage::_addAgent(QList<Member> members) {
    QPointer<ListSettingsPage> self(this);
    QPointer<AppController> app = m_app;
    const QString listId = m_listId;
    if (!app) co_return;
    const QList<Profile> agents = co_await app->agents();
    if (!self || !app) co_return;
    // Takes the current members into account, using the list read before the server was asked for
    // agents.
    const QList<Profile> left = availableAgents(agents, members);
    if (left.isEmpty()) {
        self->say(kNoAgents, 4000);
        co_return;
    }
    // Turns the chooser's callback into something to await: the coroutine resumes when `done` is
    // called. Capturing by reference works because these locals stay in the suspended coroutine's
    // frame.
    const RouteResult chosen = co_await Answer<RouteResult>([&](RouteDone done) {
        showChoices(
            self,
            [left](QWidget*) {
                QList<QWidget*> tiles;
                for (const Profile& a : left)
                    tiles << choiceTile(keys::agentChoice(a.id), a.id, a.displayName, {},
                                        [a] { return new UserAvatar(a, 14); });
                return tiles;
            },
            std::move(done), ChoicesOptions{QStringLiteral("Añadir un agente")});
    });
    // Dismissing the chooser gives an empty result and ends without a message; _guard then clears
    // the busy state as usual.
    if (!chosen || !self || !app) co_return;
    co_await app->addAgent(listId, chosen->toString());
}

// ---------------------------------------------------------------------------------------------

void fillListSettingsSlot() {
    // Gives the shell a way to build this page through a function slot. A slot that is already
    // filled is left alone, so calling this twice changes nothing and an earlier provider stays in
    // place.
    HomeSlots& home = homeSlots();
    if (!home.listSettingsPage)
        home.listSettingsPage = [](const QString& listId, QWidget* context) -> QWidget* {
            // Created without a parent argument, so whoever calls the slot has to take the page
            // over.
            return new ListSettingsPage(listId, context);
        };
}

}  // namespace verdanel
