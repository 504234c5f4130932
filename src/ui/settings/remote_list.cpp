/*
 * Builds the page shell that the server-backed settings lists share, plus small helpers for their
 * cards and messages. The first show event or a call to `reload` bumps a generation number, puts
 * up the spinner and starts the coroutine `run`, which awaits the supplied load and then swaps in
 * a failure, an empty state or the scrolling cards. Every swap goes through `showBody`, so the
 * column holds the title bar and one visible body, with the optional button floating above them.
 * Builders receive a reload callback, which is how an action on a card refreshes the list.
 */
#include "ui/settings/remote_list.h"

#include "data/wire/api_exception.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/tolva_card.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

QWidget* centred(QWidget* child) {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->addStretch(1);
    v->addWidget(child, 0, Qt::AlignCenter);
    v->addStretch(1);
    return box;
}

}  // namespace

AppController* controllerOf(const QWidget* context) { return AppScope::read<AppController>(context); }

// An empty string counts as missing, so a caller that gets an id from here can put it in a request
// without a further check.
std::optional<QString> textOf(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

QWidget* remoteCard(QWidget* tile, const QString& key) {
    auto* card = new TolvaCard(tile, QMargins(0, 4, 0, 4), 16, false);
    card->setObjectName(key);
    return card;
}

QWidget* cardIconButton(char32_t glyph, const QString& tooltip, const QString& key, std::function<void()> onTap) {
    auto* b = new KitButton(ButtonVariant::icon);
    b->setGlyph(IconGlyph{glyph});
    b->setToolTip(plainToolTip(tooltip));
    b->setAccessibleName(tooltip);
    b->setObjectName(key);
    if (onTap) QObject::connect(b, &QAbstractButton::clicked, b, [onTap = std::move(onTap)] { onTap(); });
    return b;
}

// The text is dropped silently when the context is null or has no snackbar host.
void sayOn(QWidget* context, const QString& text) {
    if (!context) return;
    if (SnackbarHost* host = SnackbarHost::of(context)) {
        SnackbarRequest request;
        request.text = text;
        host->show(request);
    }
}

RemoteList::RemoteList(QWidget* context, const QString& title, Load load, ItemBuilder itemBuilder,
                       ButtonBuilder buttonBuilder, const QString& emptyText, QWidget* parent)
    : QWidget(parent), m_title(title), m_load(std::move(load)), m_itemBuilder(std::move(itemBuilder)),
      m_emptyText(emptyText) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* bar = new KitAppBar(title, pageLeadingButton(context, this));
    bar->setObjectName(keys::remoteTitle());
    m_column->addWidget(bar);
    if (buttonBuilder) {
        m_button = buttonBuilder(this, [this] { reload(); });
        if (m_button) {
            m_button->setParent(this);
            m_button->setObjectName(keys::remoteButton());
        }
    }
    // This comes last because `showBody` needs the column and also places the button, so both must
    // exist by now.
    showSpinner();
}

void RemoteList::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_started) return;
    m_started = true;
    reload();
}

void RemoteList::showSpinner() {
    m_state = State::loading;
    QWidget* body = centred(new SmallSpinner(28));
    body->setObjectName(keys::remoteLoading());
    showBody(body);
}

void RemoteList::reload() {
    // Set here as well as in `showEvent`, so a reload requested before the page is first shown is
    // not followed by a second load when it appears.
    m_started = true;
    const quint64 generation = ++m_generation;
    showSpinner();
    run(generation);
}

QCoro::Task<> RemoteList::run(quint64 generation) {
    QPointer<RemoteList> self(this);
    QList<QJsonObject> items;
    std::optional<QString> failure;
    try {
        // Thrown inside the try so that a missing load ends in the same failed state as a request
        // that breaks.
        if (!m_load) throw std::runtime_error("no load");
        items = co_await m_load(this);
    } catch (...) {
        failure = errorText(std::current_exception(), u"Revisa la conexión y vuelve a abrir esta pantalla."_s);
    }
    // A page closed meanwhile, or a newer load started: this one decides nothing.
    if (!self || self->m_generation != generation) co_return;
    if (failure) {
        m_state = State::failed;
        auto* body = new EmptyState({u"📡"_s, u"No se pudo cargar"_s, *failure, std::nullopt, std::nullopt});
        body->setObjectName(keys::remoteFailed());
        showBody(centred(body));
        co_return;
    }
    m_state = State::loaded;
    if (items.isEmpty()) {
        auto* body = new EmptyState({u"🌾"_s, m_emptyText, {}, std::nullopt, std::nullopt});
        body->setObjectName(keys::remoteEmpty());
        showBody(centred(body));
        co_return;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(keys::remoteItems());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(canvas);
    list->setContentsMargins(16, 0, 16, 88);
    list->setSpacing(8);
    // Card actions keep copies of this callback while a request runs, possibly past the page's
    // life; the guarded pointer then turns the call into a no-op.
    const auto again = [self] {
        if (self) self->reload();
    };
    // An item for which the builder returns null is left out without a gap.
    for (const QJsonObject& item : std::as_const(items))
        if (QWidget* card = m_itemBuilder ? m_itemBuilder(this, item, again) : nullptr) list->addWidget(card);
    list->addStretch(1);
    scroll->setWidget(canvas);
    showBody(scroll);
}

void RemoteList::showBody(QWidget* body) {
    if (m_body) {
        // Deletion is deferred because the reload may have been started by a control inside this
        // body. Until then it is still in the column, and hiding it frees its space for the new
        // one.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_column->addWidget(body, 1);
    if (m_button) m_button->raise();
    placeButton();
}

void RemoteList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeButton();
}

// The button is outside the layout, so its place is worked out by hand, 16 pixels from the right
// and bottom edges. On a 400 by 700 page a 150 by 48 button lands at x = 400 - 16 - 150 = 234 and
// y = 700 - 16 - 48 = 636. `show` is needed because `setParent` hides a widget.
void RemoteList::placeButton() {
    if (!m_button) return;
    const QSize s = m_button->sizeHint();
    m_button->setGeometry(width() - 16 - s.width(), height() - 16 - s.height(), s.width(), s.height());
    m_button->raise();
    m_button->show();
}

}  // namespace verdanel
