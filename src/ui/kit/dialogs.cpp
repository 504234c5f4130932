/*
 * Builds the kit's dialogs, pages, anchored panels and bottom sheets, and opens them as routes on
 * an overlay host or a navigator. The dialogs share one rounded surface, and their buttons close
 * the route with a value that its completion callback hands to the caller. Pages and
 * dialog-or-sheet routes can change form while open: when the window's width crosses the line, the
 * same content widget moves into a new frame and the same route carries on. A page's level is kept
 * in its holder, so buttons and nested pages learn where they stand by walking up their parents.
 */
#include "ui/kit/dialogs.h"

#include "ui/kit/kit_forms.h"

#include <QClipboard>
#include <QHash>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/app_scope.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/navigator.h"
#include "ui/kit/scroll_end.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/width_forms.h"

namespace verdanel {

namespace {

QColor scrimOf(const QWidget* w) { return TolvaTokens::of(w).scrim; }

constexpr int kAlertWidth = 400;

}  // namespace

const Theme& activeTheme() {
    if (ThemeManager* tm = ThemeManager::instance()) return tm->theme();
    // Built at the first call made without a theme manager, and static so that the returned
    // reference stays valid after the call.
    static const Theme fallback = buildTheme(Brightness::light, Season::summer);
    return fallback;
}

QLabel* fieldCaption(const QString& text) {
    return plainLabel(text, activeTheme().text.bodySmall.withColor(activeTheme().tokens.inkMuted));
}

QString plainToolTip(const QString& text) {
    // A tooltip shows a few lines: a longer text (a title of a megabyte) is cut with "…" rather
    // than laid out whole when the pointer rests on it.
    constexpr double kLineWidth = 400;
    constexpr int kLines = 6;
    const qsizetype shown = showableLength(text, kLineWidth, kLines);
    // The cut comes before the escaping: an '&' becomes five characters when escaped, so cutting
    // afterwards could split an entity and would measure text that is never shown.
    const QString kept = shown < text.size() ? text.left(shown) + QChar(0x2026) : text;
    // Marked as rich text so the escaped entities read back as the characters typed.
    return QStringLiteral("<qt>%1</qt>").arg(kept.toHtmlEscaped());
}

namespace {
constexpr char kToolTipDelayProperty[] = "verdanelToolTipDelayMs";
}

void setToolTipDelay(QWidget* widget, int ms) { widget->setProperty(kToolTipDelayProperty, ms); }

int toolTipDelay(const QWidget* widget) {
    // The nearest delay set on the widget or a container wins. Each widget's property is read
    // before the stop test, so one with a tooltip of its own can still carry its own delay, but
    // does not inherit its container's. The walk does not leave the window, and a null widget gets
    // the theme's delay.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant own = w->property(kToolTipDelayProperty);
        if (own.isValid()) return own.toInt();
        // The tooltip shown is this widget's own: its wait is the usual one.
        if (!w->toolTip().isEmpty() || w->isWindow()) break;
    }
    return activeTheme().tooltipDelayMs;
}

QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without this QLabel guesses the format, and a text holding tags would be drawn as markup
    // instead of being shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    QFont f = style.font;
    label->setFont(f);
    // A style without a valid colour leaves the palette alone, so the label goes on inheriting its
    // text colour from its parent.
    if (style.color.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, style.color);
        label->setPalette(p);
    }
    return label;
}

KitButton* dialogButton(ButtonVariant variant, const QString& label, QWidget* parent) {
    auto* b = new KitButton(variant, label, parent);
    b->setShortcut(QKeySequence());  // setText made a mnemonic of any '&'
    return b;
}

// The row and its buttons have no parent yet: installing the row in a widget's layout gives them
// one. Neither button is connected here, so the caller decides what each does.
DialogActions dialogActions(const QString& acceptLabel, const QString& cancelKey, const QString& acceptKey) {
    DialogActions out;
    out.cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
    out.cancel->setObjectName(cancelKey);
    out.accept = dialogButton(ButtonVariant::filled, acceptLabel);
    out.accept->setObjectName(acceptKey);
    out.row = new QHBoxLayout;
    out.row->setSpacing(8);
    out.row->addStretch(1);
    out.row->addWidget(out.cancel);
    out.row->addWidget(out.accept);
    return out;
}

DialogSurface::DialogSurface(Shape shape, QWidget* parent) : QWidget(parent), m_shape(shape) {
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(0);
    // Keeps the content off the band at the bottom edge. A caller that replaces these margins has
    // to add the band again, as alertDialog does with 20 + bandDepth().
    m_column->setContentsMargins(0, 0, 0, bandDepth());
    // paintEvent fills only the rounded shape; with this attribute the corners outside it show
    // what lies behind instead of a background.
    setAttribute(Qt::WA_TranslucentBackground);
    markRoundedSurface(this);
}

QSize DialogSurface::sizeHint() const {
    const QSize own = QWidget::sizeHint();
    if (m_preferredWidth <= 0) return own;
    // Wrapped labels get taller as they get narrower, so the height is asked for at the preferred
    // width: a preferred width of 400 answers {400, heightForWidth(400)}. A width of zero or less
    // means none was set.
    const int h = hasHeightForWidth() ? heightForWidth(m_preferredWidth) : own.height();
    return {m_preferredWidth, h};
}

void DialogSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const QRectF face = faceRect();
    QPainterPath shape;
    if (m_shape == Shape::sheet) {
        // Top corners rounded, bottom ones square.
        const double r = radius();
        shape.addRoundedRect(face, r, r);
        QPainterPath bottom;
        // The lower half of the face, added as a plain rectangle, squares the two bottom corners:
        // on a face 300 high it starts 150 down, well clear of the rounded top.
        bottom.addRect(face.adjusted(0, face.height() / 2, 0, 0));
        shape = shape.united(bottom);
        p.fillPath(shape, t.card);
        p.setPen(QPen(t.border, 1));
        // The line stops one radius short of each side, where the corners begin to curve, and the
        // half pixel centres the 1 px pen on a single row.
        p.drawLine(QPointF(face.left() + r, face.top() + 0.5), QPointF(face.right() - r, face.top() + 0.5));
        return;
    }
    CantoBorder canto{radius(), {}, t.edge, double(bandDepth())};
    // The band goes first, so the card covers whatever part of it lies under the face; the outline
    // goes last, so the card's fill cannot paint over it.
    canto.paint(p, face);
    shape.addRoundedRect(face, radius(), radius());
    p.fillPath(shape, t.card);
    RoundedRectBorder{radius(), {1, t.border}}.paint(p, face);
}

// The content and the buttons go into the surface's layout, which makes the surface their parent;
// the surface itself is returned without a parent, for the caller to push. A null content or an
// empty action list drops its block together with the space above it. The buttons are laid out in
// the order given and are left for the caller to connect.
DialogSurface* alertDialog(const QString& title, QWidget* content, const QList<QWidget*>& actions) {
    const Theme& th = activeTheme();
    auto* surface = new DialogSurface;
    surface->setPreferredWidth(kAlertWidth);
    QVBoxLayout* col = surface->column();
    col->setContentsMargins(24, 24, 24, 20 + surface->bandDepth());
    col->addWidget(plainLabel(title, th.text.titleLarge));
    if (content) {
        col->addSpacing(16);
        col->addWidget(content);
    }
    if (!actions.isEmpty()) {
        col->addSpacing(24);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch(1);
        for (QWidget* a : actions) row->addWidget(a);
        col->addLayout(row);
    }
    return surface;
}

Route* confirm(QWidget* context, const QString& confirmLabel, const QString& title, std::function<void(bool)> done,
               const ConfirmOptions& options) {
    const Theme& th = activeTheme();
    QLabel* message = nullptr;
    if (!options.message.isEmpty()) message = plainLabel(options.message, th.text.bodyMedium.withColor(th.tokens.inkMuted));
    auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
    auto* ok = dialogButton(options.destructive ? ButtonVariant::destructive : ButtonVariant::filled, confirmLabel);
    DialogSurface* dialog = alertDialog(title, message, {cancel, ok});
    // The buttons only close the route with a value; `done` is called from the push callback
    // alone, so a button and a dismissal take the same way out. The dialog is the connection's
    // context, so the captured pointer is not used once it is destroyed.
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog, false); });
    QObject::connect(ok, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog, true); });
    OverlayOptions o;
    o.barrier = scrimOf(context);
    return OverlayHost::of(context)->push(dialog, o, [done = std::move(done)](RouteResult r) {
        if (done) done(r && r->toBool());  // a dismissal is false, never nothing
    });
}

Route* showChoices(QWidget* context, ControlsBuilder build, RouteDone done, const ChoicesOptions& options) {
    const Theme& th = activeTheme();
    auto* surface = new DialogSurface;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    // Icons inside the choices default to 20 in inkMuted.
    inner->setProperty(kIconSizeProperty, 20.0);
    QPalette pal = inner->palette();
    pal.setColor(QPalette::WindowText, th.tokens.inkMuted);
    inner->setPalette(pal);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 12, 0, 12);
    col->setSpacing(0);
    if (!options.title.isEmpty()) {
        QLabel* title = plainLabel(options.title, th.text.titleMedium);
        title->setContentsMargins(24, 8, 24, 8);
        col->addWidget(title);
    }
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false);  // setWidget turned it on; the surface shows through
    surface->column()->addWidget(scroll);
    // The controls are built in the dialog's context, so they find its route.
    for (QWidget* control : build ? build(inner) : QList<QWidget*>{})
        if (control) col->addWidget(control);
    col->addStretch(0);

    OverlayOptions o;
    o.barrier = scrimOf(context);
    // In a window of 360 × 640 this gives a width of 296 and a height of at most 576; from 504
    // wide on, the width stays at 440. The height comes from the inner layout at that width,
    // because a scroll area's own hint is capped. What does not fit scrolls, and a tiny window
    // gives 0, not a negative size.
    o.size = [inner, surface](QSize win) {
        const int w = std::clamp(win.width() - 64, 0, 440);
        const int contentH = inner->layout()->hasHeightForWidth() ? inner->layout()->heightForWidth(w)
                                                                   : inner->sizeHint().height();
        return QSize(w, std::min(contentH + surface->bandDepth() + 2, std::max(0, win.height() - 64)));
    };
    return OverlayHost::of(context)->push(surface, o, std::move(done));
}

Route* promptText(QWidget* context, const QString& title, std::function<void(std::optional<QString>)> done,
                  const PromptOptions& options) {
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    if (!options.label.isEmpty()) v->addWidget(fieldCaption(options.label));
    auto* field = new QLineEdit(options.initial);
    // The caption above is a separate label that is not tied to the field, so the field needs a
    // name of its own for screen readers.
    field->setAccessibleName(options.label.isEmpty() ? title : options.label);
    v->addWidget(field);
    auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
    auto* ok = dialogButton(ButtonVariant::filled, options.action);
    DialogSurface* dialog = alertDialog(title, content, {cancel, ok});
    // Answered while the dialog is open: it stays with what was typed when the store refused it.
    const WrittenAnswer<QString> answer(std::move(done));
    // The button and the Enter key share this one path. It does not close the dialog itself: that
    // is left to the answer object, which also supplies the route's completion handler below.
    const auto submit = [dialog, field, answer] { answer.submit(dialog, field->text()); };
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    QObject::connect(ok, &QAbstractButton::clicked, dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    OverlayOptions o;
    o.barrier = scrimOf(context);
    o.initialFocus = field;
    return OverlayHost::of(context)->push(dialog, o, answer.dismissed());
}

// --- Pages ---------------------------------------------------------------------------------

QSize pageDialogSize(const QSize& window) { return {600, std::clamp(window.height() - 64, 320, 760)}; }

// The nearest holder answers with its stored level; 0 means a pushed page, or no holder at all.
// Counting holders would not work, because a nested page dialog is a child of the overlay host and
// not of the dialog it was opened from.
int dialogDepthOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* holder = qobject_cast<const InDialog*>(w)) return holder->depth();
    return 0;
}

InDialog::InDialog(int depth, QWidget* parent) : QWidget(parent), m_depth(depth) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // A level that setDepth cannot be given in normal use: with the real one already stored, its
    // equality test would return early and the surface property would never be set.
    m_depth = -1;
    setDepth(depth);
}

void InDialog::setDepth(int depth) {
    if (depth == m_depth) return;
    m_depth = depth;
    // In a dialog the page is clipped to the dialog's corners.
    setProperty("verdanel_rounded_surface", depth > 0);
    if (depth > 0) markRoundedSurface(this);
    // A pushed page has square corners, so its mask goes. A holder that already has a size gets
    // its mask at once, since no resize need follow the change of level; the null event tells
    // resizeEvent that this is a direct call.
    if (depth == 0) clearMask();
    else if (!size().isEmpty()) resizeEvent(nullptr);
}

void InDialog::setPage(QWidget* page) {
    if (page) layout()->addWidget(page);
}

void InDialog::resizeEvent(QResizeEvent* e) {
    if (e) QWidget::resizeEvent(e);
    if (m_depth == 0) return;
    // Clip the page to the dialog's rounded corners.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    // The mask cuts off child widgets too, which the surface's own rounded painting cannot do. It
    // is a region of fixed size in the widget's coordinates, so it has to be made again at each
    // resize.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

namespace {

// A page dialog: the surface, the page's holder and a rim drawn above the page.
class PageDialog : public DialogSurface {
public:
    // An open page that changes form passes in its existing holder: adding it to the column
    // reparents it, page included, out of its old frame. Without one, a new holder is made at the
    // given level.
    explicit PageDialog(int depth, InDialog* holder = nullptr) : DialogSurface(Shape::dialog) {
        m_holder = holder ? holder : new InDialog(depth, this);
        m_holder->setDepth(depth);
        column()->addWidget(m_holder);
    }
    InDialog* holder() const { return m_holder; }

private:
    InDialog* m_holder;
};

OverlayOptions pageDialogOptions(const QWidget* context, PageDialog* dialog, int depth) {
    OverlayOptions o;
    // Only the first level darkens the window; a deeper dialog gets a transparent barrier, so that
    // scrims do not add up.
    o.barrier = depth == 1 ? scrimOf(context) : QColor(Qt::transparent);
    // The band is added below the page's size, so the page keeps its full height: in a window 700
    // high the page gets 636 and the dialog 636 plus the band.
    o.size = [dialog](QSize win) { return pageDialogSize(win) + QSize(0, dialog->bandDepth()); };
    return o;
}

QWidget* pushedFrame(QWidget* parent) {
    auto* frame = new QWidget(parent);
    frame->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(0, 0, 0, 0);
    return frame;
}

// A pushed page's frame around `holder` (at depth 0 there).
QWidget* pushedFrame(QWidget* parent, InDialog* holder) {
    QWidget* frame = pushedFrame(parent);
    holder->setDepth(0);
    frame->layout()->addWidget(holder);
    return frame;
}

// What leads a page's app bar, following where the page stands now: the close button at one dialog
// level, the back button as a pushed page, nothing in a nested dialog.
class PageLeading : public KitButton {
public:
    PageLeading(QWidget* context, QWidget* page) : KitButton(ButtonVariant::icon), m_context(context), m_page(page) {
        connect(this, &QAbstractButton::clicked, this, [this] {
            // The level is asked for at the click, because the page may have changed form since
            // the button was made. If the page is gone or stands under no navigator, the click
            // does nothing.
            if (dialogDepthOf(this) == 1) closeRoute(this);
            else if (Navigator* nav = m_page ? Navigator::of(m_page) : nullptr) nav->maybePop();
        });
        follow();
    }
    void follow() {
        // While the page is being built it is not in its place yet: its context tells.
        const bool placed = Route::of(this) != nullptr;
        const int depth = dialogDepthOf(placed ? static_cast<QWidget*>(this) : m_context.data());
        if (depth == 1) {
            setGlyph(glyph::kClose);
            setToolTip(QStringLiteral("Cerrar"));
            setAccessibleName(QStringLiteral("Cerrar"));
        } else {
            setGlyph(glyph::kBack);
            setToolTip(plainToolTip(QStringLiteral("Volver")));
            // Clears the name set while the page was a dialog, or the back button would still be
            // announced as "Cerrar".
            setAccessibleName(QString());
        }
        const bool shown = depth <= 1;
        // Showing a widget that has no parent would open it as a window of its own, so visibility
        // waits until the button sits in a bar.
        if (parentWidget()) setVisible(shown);
        // The bar's title starts where the button would, or at the bar's own margin without it.
        if (auto* bar = qobject_cast<KitAppBar*>(parentWidget()); bar && bar->layout())
            bar->layout()->setContentsMargins(shown ? 4 : 16, 0, 4, 0);
    }

protected:
    bool event(QEvent* e) override {
        const bool done = KitButton::event(e);
        // Runs after the base class, once the new parent is in place. Only the widget that is
        // reparented gets this event: when the whole page moves, the button hears nothing, which
        // is why presentPage calls follow() on it.
        if (e->type() == QEvent::ParentChange) follow();
        return done;
    }

private:
    QPointer<QWidget> m_context;
    QPointer<QWidget> m_page;
};

// Moves an open page between its two forms: a dialog over the window (wide) and a page pushed on
// the navigator of `shell` (narrow), keeping the page itself. `depth` gives its dialog level.
void presentPage(Route* route, QPointer<InDialog> page, QPointer<QWidget> shell, bool wide,
                 const std::function<int()>& depth) {
    if (!route || route->isClosed() || !page) return;
    keepScrollEnds(page);
    QWidget* holder = route->content();
    if (wide) {
        // The parent of the route's content tells which form it has now: a navigator for a pushed
        // page, an overlay host for a dialog. If the route is not in the form to be left, nothing
        // moves, so a repeated call changes nothing.
        Navigator* nav = holder ? qobject_cast<Navigator*>(holder->parentWidget()) : nullptr;
        if (!nav) return;
        OverlayHost* host = OverlayHost::of(nav);
        // The function that followPage passes in also records the level it returns, so it is
        // called once, and only after the checks show that the move goes ahead.
        const int level = depth();
        auto* dialog = new PageDialog(level, page);
        dialog->setParent(host);
        // The page is already in its new dialog when the navigator lets the route go, so the old
        // frame no longer holds it. The host then adopts the same Route object, and pointers to it
        // stay good.
        nav->release(route);
        host->adopt(route, dialog, pageDialogOptions(shell ? shell.data() : host, dialog, level));
    } else {
        Navigator* nav = shell ? Navigator::of(shell) : nullptr;
        OverlayHost* host = holder ? qobject_cast<OverlayHost*>(holder->parentWidget()) : nullptr;
        if (!nav || !host) return;
        QWidget* frame = pushedFrame(nav, page);
        host->release(route);
        nav->adopt(route, frame);
    }
    // PageLeading declares no Q_OBJECT, so findChildren and qobject_cast cannot tell it from other
    // kit buttons; the dynamic_cast can.
    for (KitButton* button : page->findChildren<KitButton*>())
        if (auto* leading = dynamic_cast<PageLeading*>(button)) leading->follow();
}

// The dialog levels of the page routes that follow the window's width, while they stand as dialogs.
QHash<const Route*, int>& pageLevels() {
    static QHash<const Route*, int> levels;
    return levels;
}

void followPage(Route* route, InDialog* page, QWidget* shell, Route* opener, bool wide, int level) {
    if (!route || !page) return;
    if (wide) pageLevels().insert(route, level);
    // The table is keyed by address. An entry left behind could be taken for that of a later route
    // allocated at the same place.
    QObject::connect(route, &QObject::destroyed, [route] { pageLevels().remove(route); });
    QPointer<Route> self(route), from(opener);
    QPointer<InDialog> kept(page);
    QPointer<QWidget> on(shell);
    followWidth(route, page->window(), wide, [self, from, kept, on](bool toWide) {
        if (!self) return;
        const auto depth = [self, from] {
            // An opener recorded at level 1 puts this page at 2; one that is gone, or that stands
            // as a pushed page, puts it at 1. The opener's entry is read at the moment of
            // crossing, so the opener has to be moved before the pages opened from it.
            const int level = from && pageLevels().contains(from) ? pageLevels().value(from) + 1 : 1;
            pageLevels().insert(self, level);
            return level;
        };
        if (!toWide) pageLevels().remove(self);
        presentPage(self, kept, on, toWide, depth);
    });
}

}  // namespace

Route* openPage(QWidget* context, ContentBuilder build, RouteDone done, PageFollow follow) {
    const int depth = dialogDepthOf(context);
    QWidget* window = context->window();
    const bool wide = window->width() >= kWideWindow;
    // The page it opens from, when that one follows the width too; the shell a pushed form goes on.
    Route* opener = Route::of(context);
    // An opener inside a dialog without an entry does not follow the width, so it cannot give a
    // level later and is dropped. A pushed opener has no entry either, but stands at depth 0 and
    // is kept, since it gets one when it becomes a dialog.
    if (opener && !pageLevels().contains(opener) && dialogDepthOf(context) > 0) opener = nullptr;
    QWidget* shell = context;
    if (opener) {
        // The shell is handed down from page to page: a context inside a dialog hangs from the
        // overlay host, so the widget noted by the opener is what leads back to the navigator.
        const QVariant v = opener->property("verdanel_page_shell");
        if (auto* s = qobject_cast<QWidget*>(v.value<QObject*>())) shell = s;
    }
    // A page opened from within a dialog is a dialog as well, one level deeper, however narrow the
    // window is. Only a page opened at depth 0 in a window below kWideWindow goes on to the
    // navigator.
    if (wide || depth > 0) {
        auto* dialog = new PageDialog(depth + 1);
        OverlayHost* host = OverlayHost::of(context);
        dialog->setParent(host);  // built in place, so the page sees its holder
        dialog->holder()->setPage(AppScope::buildPage(dialog->holder(), build));
        Route* route = host->push(dialog, pageDialogOptions(context, dialog, depth + 1), std::move(done));
        // Without a navigator above the shell there is nowhere to push the page when the window
        // narrows, so it stays a dialog.
        if (follow == PageFollow::width && Navigator::of(shell)) {
            route->setProperty("verdanel_page_shell", QVariant::fromValue<QObject*>(shell));
            followPage(route, dialog->holder(), shell, opener, true, depth + 1);
        }
        return route;
    }
    if (Navigator* nav = Navigator::of(context)) {
        // The page's context is its holder, at depth 0 while pushed, so it can become a dialog.
        auto* holder = new InDialog(0);
        QWidget* frame = pushedFrame(nav, holder);
        holder->setPage(AppScope::buildPage(holder, build));
        Route* route = nav->push(frame, std::move(done));
        if (follow == PageFollow::width) {
            route->setProperty("verdanel_page_shell", QVariant::fromValue<QObject*>(shell));
            followPage(route, holder, shell, opener, false, 0);
        }
        return route;
    }
    // No navigator at hand: a full-window entry stands in for the pushed page.
    OverlayHost* host = OverlayHost::of(context);
    // `follow` has no effect on this path, since a change of form needs a navigator on one of its
    // two sides.
    QWidget* frame = pushedFrame(host);
    if (QWidget* page = AppScope::buildPage(frame, build)) frame->layout()->addWidget(page);
    OverlayOptions o;
    o.placement = OverlayPlacement::fill;
    return host->push(frame, o, std::move(done));
}

QWidget* pageLeadingButton(QWidget* context, QWidget* page) {
    if (!context) return nullptr;
    return new PageLeading(context, page);
}

QWidget* dialogCloseButton(QWidget* context) {
    // Tested once, when the button is asked for: pushed pages and nested dialogs get null. Unlike
    // the button from pageLeadingButton, this one does not change when the page changes form.
    if (dialogDepthOf(context) != 1) return nullptr;
    auto* b = new KitButton(ButtonVariant::icon);
    b->setGlyph(glyph::kClose);
    b->setToolTip(QStringLiteral("Cerrar"));
    b->setAccessibleName(QStringLiteral("Cerrar"));
    QObject::connect(b, &QAbstractButton::clicked, b, [b] { closeRoute(b); });
    return b;
}

// --- Anchored panel --------------------------------------------------------------------------

DialogSurface* anchoredPanel(QWidget* anchor, ContentBuilder body, ActionsBuilder actions, const QString& title,
                             int width, OverlayOptions& options) {
    OverlayHost* host = OverlayHost::of(anchor);
    // The panel is made under the host before the builders run, because they receive it as the
    // context for the widgets they make.
    auto* panel = new DialogSurface(DialogSurface::Shape::panel, host);
    panel->setObjectName(keys::anchoredPanel());
    panel->setPreferredWidth(width);
    QVBoxLayout* col = panel->column();
    col->setContentsMargins(16, 16, 12, 12 + panel->bandDepth());
    TextStyle titleStyle = TolvaType::titleStyle(activeTheme().tokens.ink, 16, 700);
    col->addWidget(plainLabel(title, titleStyle));
    col->addSpacing(12);
    if (QWidget* b = body ? body(panel) : nullptr) col->addWidget(b);
    col->addSpacing(8);
    auto* actionsBox = new QWidget(panel);
    auto* flow = new FlowLayout(actionsBox, 4, 4, Qt::AlignRight);
    for (QWidget* a : actions ? actions(panel) : QList<QWidget*>{})
        if (a) flow->addWidget(a);
    col->addWidget(actionsBox);

    OverlayOptions o;
    o.barrier = QColor(Qt::transparent);
    o.placement = OverlayPlacement::anchored;
    // The rectangle is in window coordinates and is taken now, so the anchor must already be laid
    // out where it will be seen.
    const QPoint topLeft = anchor->mapTo(anchor->window(), QPoint(0, 0));
    o.anchor = QRect(topLeft, anchor->size());
    // The width is fixed, but the height is asked of the layout at each call, which lets
    // followContent pick up a body that has changed since the panel opened.
    o.size = [panel, width](QSize) { return QSize(width, panel->heightForWidth(width)); };
    o.followContent = true;  // a body that grows or shrinks keeps its place under the anchor
    options = o;
    return panel;
}

Route* showAnchoredPanel(QWidget* anchor, ContentBuilder body, ActionsBuilder actions, const QString& title,
                         int width, RouteDone done) {
    // Filled in by anchoredPanel, which pushes nothing itself: the panel and these options belong
    // together in one push.
    OverlayOptions o;
    DialogSurface* panel = anchoredPanel(anchor, std::move(body), std::move(actions), title, width, o);
    return OverlayHost::of(anchor)->push(panel, o, std::move(done));
}

// --- Secret and invitation -----------------------------------------------------------------

Route* showSecret(QWidget* context, const QString& note, const QString& secret, const QString& title,
                  std::function<void()> done) {
    const Theme& th = activeTheme();
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(plainLabel(note, th.text.bodyMedium.withColor(th.tokens.inkMuted)));
    TextStyle mono = th.text.bodyMedium;
    mono.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.font.setPixelSize(13);
    QLabel* value = plainLabel(secret, mono);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Long values without spaces wrap anywhere.
    value->setWordWrap(true);
    v->addWidget(value);
    auto* copy = dialogButton(ButtonVariant::text, QStringLiteral("Copiar"));
    copy->setGlyph(IconGlyph{0xE1CB});
    auto* ok = dialogButton(ButtonVariant::filled, QStringLiteral("Listo"));
    DialogSurface* dialog = alertDialog(title, content, {copy, ok});
    QObject::connect(copy, &QAbstractButton::clicked, value, [value] {
        // Copying leaves the dialog open. The text is read from the label at the click, and the
        // label is the connection's context, so the secret is not captured a second time.
        QGuiApplication::clipboard()->setText(value->text());
    });
    QObject::connect(ok, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    OverlayOptions o;
    o.barrier = scrimOf(context);
    // The result is ignored: "Listo" and a dismissal both call `done`, which is not told which it
    // was.
    return OverlayHost::of(context)->push(dialog, o, [done = std::move(done)](RouteResult) {
        if (done) done();
    });
}

Route* showJoinDialog(QWidget* context, std::function<void(std::optional<PendingInvite>)> done) {
    // With no context there is no window to open in, so `done` gets its empty answer before this
    // function returns, and the caller receives a null route.
    if (!context) {
        if (done) done(std::nullopt);
        return nullptr;
    }
    const Theme& th = activeTheme();
    QString initial;
    if (const QClipboard* cb = QGuiApplication::clipboard()) {
        const QString text = cb->text();
        // The clipboard is used only when its text parses as an invitation; otherwise the field
        // starts empty and whatever else was copied is not shown.
        if (!text.isEmpty() && PendingInvite::parse(text)) initial = text.trimmed();
    }

    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(fieldCaption(QStringLiteral("Enlace de invitación")));
    auto* field = new QPlainTextEdit;
    field->setObjectName(keys::joinField());
    field->setPlainText(initial);
    field->setPlaceholderText(QStringLiteral("https://…/i/…"));
    field->setAccessibleName(QStringLiteral("Enlace de invitación"));
    // A text edit normally takes Tab as a character, which would trap keyboard users in the field.
    field->setTabChangesFocus(true);
    field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // One to two lines, measured with the kit's padding in place.
    field->ensurePolished();
    const int line = QFontMetrics(field->font()).lineSpacing();
    // Two lines, plus the document margin and the frame on both sides, plus 4 px: with lines of
    // 18, a margin of 4 and a frame of 1 that makes 36 + 8 + 2 + 4 = 50.
    field->setFixedHeight(2 * line + 2 * int(field->document()->documentMargin()) + 2 * field->frameWidth() + 4);
    field->moveCursor(QTextCursor::End);
    v->addWidget(field);
    QLabel* error = plainLabel(QString(), TextStyle{makeFont({kFigtreeFamily}, 12, 400), th.tokens.danger});
    error->setObjectName(QStringLiteral("error"));
    // The dialog is sized once, when it opens: the error's line is kept free from the start so
    // that showing it later does not draw it over the field.
    error->setMinimumHeight(QFontMetrics(error->font()).lineSpacing());
    QSizePolicy keep = error->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    error->setSizePolicy(keep);
    error->hide();
    v->addWidget(error);

    auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
    auto* ok = dialogButton(ButtonVariant::filled, QStringLiteral("Continuar"));
    ok->setObjectName(keys::joinContinue());
    DialogSurface* dialog = alertDialog(QStringLiteral("Unirme con una invitación"), content, {cancel, ok});
    dialog->setObjectName(keys::joinDialog());
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    QObject::connect(ok, &QAbstractButton::clicked, dialog, [dialog, field, error] {
        // Parsed at the click, as the text may have been typed or edited since the dialog opened.
        // A valid invitation travels through the route as a QVariant, and resultAs unpacks it for
        // `done`; otherwise the dialog stays open with the text in place.
        if (std::optional<PendingInvite> invite = PendingInvite::parse(field->toPlainText())) {
            closeRoute(dialog, QVariant::fromValue(*invite));
            return;
        }
        error->setText(QStringLiteral("No parece un enlace de invitación válido"));
        error->show();
        setFieldError(field, true);
    });
    OverlayOptions o;
    o.barrier = scrimOf(context);
    o.initialFocus = field;
    return OverlayHost::of(context)->push(dialog, o, resultAs<PendingInvite>(std::move(done)));
}

// --- Bottom sheet ----------------------------------------------------------------------------

namespace {

// The handle at the top of a sheet: dragging it down far enough closes the sheet, as a
// dismissal would.
class DragHandle : public QWidget {
public:
    DragHandle() {
        setFixedHeight(24);
        setObjectName(keys::sheetHandle());
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) m_pressY = e->globalPosition().y();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!m_pressY || !(e->buttons() & Qt::LeftButton)) return;
        // Measured in global coordinates from the press: pressed at 500, the sheet closes once the
        // pointer reaches 540. An upward drag gives a negative distance and never closes it.
        if (e->globalPosition().y() - *m_pressY < kCloseDistance) return;
        // Forgotten before closing, so further moves of the same drag cannot close the route a
        // second time.
        m_pressY.reset();
        closeRoute(this);
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_pressY.reset(); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TolvaTokens::of(this).borderStrong);
        p.drawRoundedRect(QRectF((width() - 32) / 2.0, 10, 32, 4), 2, 2);
    }

private:
    static constexpr double kCloseDistance = 40;
    std::optional<double> m_pressY;
};

OverlayOptions sheetOptions(const QWidget* context) {
    OverlayOptions o;
    o.barrier = scrimOf(context);
    o.placement = OverlayPlacement::bottomSheet;
    o.followContent = true;  // the sheet takes the height of its content as it changes
    return o;
}

DialogSurface* sheetFor(QWidget* host, QWidget* content) {
    auto* sheet = new DialogSurface(DialogSurface::Shape::sheet, host);
    sheet->column()->addWidget(new DragHandle);
    if (content) sheet->column()->addWidget(content);
    return sheet;
}

}  // namespace

DialogSurface* bottomSheet(QWidget* context, QWidget* content, OverlayOptions& options) {
    options = sheetOptions(context);
    return sheetFor(OverlayHost::of(context), content);
}

Route* showBottomSheet(QWidget* context, ContentBuilder build, RouteDone done) {
    OverlayHost* host = OverlayHost::of(context);
    // Built here and not through sheetFor, because the builder needs the sheet as its context
    // before there is any content to put in it.
    auto* sheet = new DialogSurface(DialogSurface::Shape::sheet, host);
    sheet->column()->addWidget(new DragHandle);
    if (QWidget* content = build ? build(sheet) : nullptr) sheet->column()->addWidget(content);
    return host->push(sheet, sheetOptions(context), std::move(done));
}

Route* showDialogOrSheet(QWidget* context, QWidget* core, DialogOrSheet forms, RouteDone done) {
    OverlayHost* host = OverlayHost::of(context);
    QWidget* window = context->window();
    const bool wide = wideForms(window->width());
    const QPointer<QWidget> kept(core);
    const QPointer<QWidget> opener(context);
    // Wraps the content in a fresh dialog surface, both at opening and at each return to the wide
    // form. The content is in place before forms.dialog runs, so that callback can adjust margins
    // and size around it; without a callback the options stay at their defaults.
    const auto dialogFor = [forms](QWidget* parent, QWidget* content, OverlayOptions& o) {
        auto* surface = new DialogSurface(DialogSurface::Shape::dialog, parent);
        surface->column()->setContentsMargins(0, 0, 0, surface->bandDepth());
        surface->column()->addWidget(content);
        o = forms.dialog ? forms.dialog(surface, content) : OverlayOptions{};
        return surface;
    };
    // The second argument is true for the narrow form. It is applied before the content goes into
    // its surface, so the first layout already measures the right shape.
    if (forms.reshape) forms.reshape(core, !wide);
    markScrollEnds(core);
    Route* route = nullptr;
    if (wide) {
        OverlayOptions o;
        DialogSurface* surface = dialogFor(host, core, o);
        // Fills in only a barrier the callback left invalid. A transparent colour counts as valid
        // in Qt, so a dialog that asks for no darkening keeps it.
        if (!o.barrier.isValid()) o.barrier = scrimOf(context);
        route = host->push(surface, o, std::move(done));
    } else {
        route = host->push(sheetFor(host, core), sheetOptions(context), std::move(done));
    }
    QPointer<Route> self(route);
    QPointer<OverlayHost> on(host);
    followWidth(route, window, wide, [self, on, kept, opener, forms, dialogFor](bool toWide) {
        // The route, the host and the content can each be destroyed before the width next changes;
        // if one is gone, there is nothing left to move.
        if (!self || !on || !kept) return;
        keepScrollEnds(kept);
        if (forms.reshape) forms.reshape(kept, !toWide);
        // The widget that opened this may be gone by now; the host then stands in for it when the
        // scrim colour is looked up.
        const QWidget* scope = opener ? opener.data() : on.data();
        if (toWide) {
            OverlayOptions o;
            DialogSurface* surface = dialogFor(on, kept, o);
            if (!o.barrier.isValid()) o.barrier = scrimOf(scope);
            // dialogFor has already moved the content into the new surface, so the one being
            // replaced no longer holds it. The route stays the same, and `done` is not passed
            // again: it was handed over at the first push.
            on->reform(self, surface, o);
        } else {
            on->reform(self, sheetFor(on, kept), sheetOptions(scope));
        }
    });
    return route;
}

}  // namespace verdanel
