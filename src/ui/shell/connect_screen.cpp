/*
 * Builds the page shown before sign-in and changes its steps as the controller's server
 * description changes. `ConnectScreen::refresh` updates the current step in place when its key and
 * kind still match, and otherwise creates a new step and cross-fades to it. Each step turns a
 * `ConnectModel` into keyed column entries, so kept widgets hold on to their text. Connecting and
 * signing in run as coroutines that set a busy flag, await the controller and then refresh, after
 * checking that the step still exists. Resizes and refreshes queue a height check that tightens
 * the spacing in a short window.
 */
#include "ui/shell/connect_screen.h"
#include "ui/kit/keyboard_focus.h"

#include "data/wire/api_exception.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/fade_snapshot.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/logo.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/shell/shell_widgets.h"

#include <QApplication>
#include <QPointer>
#include <QDebug>
#include <QGridLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace verdanel {

namespace {

// Spaces between the blocks of a step.
constexpr int kGapAfterLogo = 28;
constexpr int kGap = 12;

// The step's own failure line for a failure that is not a server answer; the failure goes to the log.
QString genericFailure(const char* what) {
    // The exception's text goes only to the log; the user gets the generic line whatever the cause
    // was.
    qDebug().noquote() << QStringLiteral("error: ") + QString::fromLocal8Bit(what);
    return connect_text::kGenericFailure;
}

// The step's column inside the step widget.
KeyedColumn* stepColumn(QWidget* step) {
    // The stretch under the column takes the spare height, so the blocks stay together at the top
    // of the step.
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new KeyedColumn(step);
    layout->addWidget(column);
    layout->addStretch();
    return column;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ConnectScreen

ConnectScreen::ConnectScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::rootConnect());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    m_canvas = new QWidget;
    m_canvas->setAutoFillBackground(false);
    // The equal stretches above and below centre the box while the window is taller than the
    // content.
    auto* canvasLayout = new QVBoxLayout(m_canvas);
    canvasLayout->addStretch(1);
    m_box = new ContentBox(kMaxContent, m_canvas);
    canvasLayout->addWidget(m_box, 0, Qt::AlignHCenter);
    canvasLayout->addStretch(1);
    m_scroll->setWidget(m_canvas);

    // The switcher has no parent until applyWidth() puts it on the card or straight into the box.
    m_switcher = new QWidget;
    m_stack = new QGridLayout(m_switcher);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_card = new TolvaCard(nullptr, QMargins(32, 32, 32, 32), 20, true, m_box);
    m_card->hide();
    auto* boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(0, 0, 0, 0);


    // The callback brings controller changes to refresh(). applyWidth() runs before the first
    // refresh() so that the switcher is already part of the page when a step is created inside it.
    m_controller = AppScope::of<AppController>(this, [this] { refresh(); });
    applyWidth();
    refresh();
}

bool ConnectScreen::isFading() const { return m_fade.running(); }

void ConnectScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
    queueFit();
}

void ConnectScreen::applyWidth() {
    const bool wide = width() >= kWideFrom;
    // m_layoutKnown lets the first call through. m_wide starts as true, so a first width of 600 or
    // more would otherwise look unchanged and leave the steps unplaced.
    if (m_layoutKnown && wide == m_wide) return;
    m_layoutKnown = true;
    m_wide = wide;
    // Moving the steps between the card and the page hides them for a moment: the field being
    // typed in keeps the keyboard across the move.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const bool keepFocus = focused && m_switcher->isAncestorOf(focused);
    // takeAt() hands the layout item to the caller, which must delete it. Only the item goes: the
    // card and the switcher live on and are placed again below.
    auto* boxLayout = static_cast<QVBoxLayout*>(m_box->layout());
    while (QLayoutItem* item = boxLayout->takeAt(0)) delete item;
    if (wide) {
        m_card->setContent(m_switcher);
        m_card->show();
        boxLayout->addWidget(m_card);
    } else {
        m_card->hide();
        m_card->setContent(nullptr);
        // setParent() hides a widget, so the switcher needs the explicit show() once it is in its
        // new place.
        m_switcher->setParent(m_box);
        boxLayout->addWidget(m_switcher);
        m_switcher->show();
    }
    applyMargins();
    if (keepFocus && focused && focused->isVisible()) focused->setFocus(Qt::OtherFocusReason);
}

// The room around the content; a short window takes some of it back above and below.
QMargins ConnectScreen::canvasMargins(bool compact) const {
    // Compact takes room only above and below: 64 becomes 32 in the wide layout and 56 becomes 28
    // in the narrow one. The sides stay the same, so the width left for the content does not
    // change with the mode.
    if (m_wide) return compact ? QMargins(32, 16, 32, 16) : QMargins(32, 32, 32, 32);
    return compact ? QMargins(24, 12, 24, 16) : QMargins(24, 24, 24, 32);
}

QMargins ConnectScreen::cardPadding(bool compact) { return compact ? QMargins(32, 24, 32, 24) : QMargins(32, 32, 32, 32); }

void ConnectScreen::applyMargins() {
    // Both values depend on m_wide and m_compact, so a change of either one has to end with this
    // call.
    m_canvas->layout()->setContentsMargins(canvasMargins(m_compact));
    m_card->setPadding(cardPadding(m_compact));
}

void ConnectScreen::queueFit() {
    // Several triggers before the timer fires share one measurement. The zero timer runs it from
    // the event loop, after the change that asked for it is complete.
    if (m_fitQueued) return;
    m_fitQueued = true;
    QTimer::singleShot(0, this, &ConnectScreen::fitHeight);
}

// The sign-in form with every block (providers, an invitation, a new account) can be taller than
// the window: then the spaces tighten, and only what still does not fit scrolls.
void ConnectScreen::fitHeight() {
    m_fitQueued = false;
    auto* step = qobject_cast<LoginStep*>(m_current.data());
    // Only the sign-in step can be compact. With the server step on screen this stays false, which
    // also brings the margins back to their usual size.
    bool compact = false;
    if (step) {
        QLayout* box = m_box->layout();
        const int width = m_box->width();
        // Wrapped text makes the height depend on the width, so the height is asked for at the
        // box's real width when the layout supports that.
        const int content = box->hasHeightForWidth() ? box->totalHeightForWidth(width) : box->totalSizeHint().height();
        const QMargins around = canvasMargins(m_compact);
        int usual = content + around.top() + around.bottom();
        // The test always uses the height the form would have with its usual spaces. Say a compact
        // wide form has content 600 and saving 40: 600 + 32 is 632, the step and the margins add
        // 72, the card padding adds 16, which makes 720. A viewport of 700 therefore keeps it
        // compact although 632 would fit. Testing 632 instead would loosen the form, find it too
        // tall at the next check and tighten it again.
        if (m_compact) {
            const QMargins loose = canvasMargins(false);
            usual += step->compactSaving() + loose.top() + loose.bottom() - around.top() - around.bottom();
            if (m_wide) usual += cardPadding(false).top() + cardPadding(false).bottom() - cardPadding(true).top() -
                                 cardPadding(true).bottom();
        }
        compact = usual > m_scroll->viewport()->height();
    }
    if (compact == m_compact) return;
    m_compact = compact;
    if (step) step->setCompact(compact);
    applyMargins();
}

void ConnectScreen::refresh() {
    AppController* c = m_controller;
    if (!c) return;
    const std::optional<ServerInfo>& server = c->serverInfo();
    // The key follows the same rule as `ConnectModel::stepKey`: the server's address, or "server"
    // when there is none.
    const QString key = server ? server->server : QStringLiteral("server");
    const bool login = server.has_value();

    // The kind of step is compared as well as the key, since an address could itself be the text
    // "server".
    if (m_current && key == m_currentKey && (login == bool(qobject_cast<LoginStep*>(m_current)))) {
        // The same step: refreshed in place, keeping what was typed.
        if (auto* step = qobject_cast<LoginStep*>(m_current)) {
            // The new description must be in place before refresh(), which builds the step's model
            // from it.
            step->setServer(*server);
            step->refresh();
        } else if (auto* step = qobject_cast<ServerStep*>(m_current)) {
            step->refresh();
        }
        queueFit();
        return;
    }

    // A second change during a fade first completes the removal of the older step. m_leaving is
    // overwritten just below, and without this the older step would stay in the grid.
    if (isFading()) {
        m_fade.stop();
        finishFade();
    }
    m_leaving = m_current;
    m_currentKey = key;
    QWidget* step = login ? static_cast<QWidget*>(new LoginStep(*server, m_switcher))
                          : static_cast<QWidget*>(new ServerStep(m_switcher));
    // The new step starts with the spacing now in force; the queued fit then decides again for its
    // own height.
    if (auto* loginStep = qobject_cast<LoginStep*>(step)) loginStep->setCompact(m_compact);
    // Old and new step share cell 0,0, so they overlap during the change instead of standing one
    // below the other.
    m_stack->addWidget(step, 0, 0);
    step->show();
    m_current = step;
    queueFit();
    // The step asks for typing: its first field takes the keyboard once it shows (after signing
    // out too, when what had the focus went with the home screen).
    QTimer::singleShot(0, step, [step] {
        // The step is the timer's context object, so the call is dropped if the step is destroyed
        // first. A line edit of this step that already has the keyboard keeps it, while a focused
        // button gives way to the first field.
        if (!step->isVisible()) return;
        QWidget* focus = QApplication::focusWidget();
        if (focus && step->isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus)) return;
        for (QWidget* stop : KeyboardFocus::stops(step))
            if (qobject_cast<QLineEdit*>(stop)) {
                stop->setFocus(Qt::OtherFocusReason);
                return;
            }
    });

    const int duration = TolvaMotion::ofMs(kFadeMs);
    // The first step has nothing to fade from, and a duration of zero means no animation. In both
    // cases the change is completed at once.
    if (!m_leaving || duration <= 0) {
        finishFade();
        return;
    }
    // The old step fades out as a picture above the new one; it keeps its room until the end.
    const TolvaTokens tokens = TolvaTokens::of(this);
    // The picture is set up while the old step is still showing, over the colour of the surface it
    // lies on: the card when wide, the page when narrow.
    m_snapshot = new FadeSnapshot(m_leaving, m_wide ? tokens.card : tokens.bg, m_switcher);
    QSizePolicy policy = m_leaving->sizePolicy();
    // A hidden widget normally gives up its place in the layout. Retaining its size keeps a taller
    // old step from making the page jump before the fade ends.
    policy.setRetainSizeWhenHidden(true);
    m_leaving->setSizePolicy(policy);
    m_leaving->hide();
    m_snapshot->setOpacity(1.0);
    m_fade.start(duration);
}

void ConnectScreen::finishFade() {
    // This runs at the end of a fade, when a fade is cut short and when there is none, so either
    // pointer may be null. Clearing them makes a repeated call harmless.
    if (m_leaving) {
        m_stack->removeWidget(m_leaving);
        m_leaving->hide();
        // deleteLater() lets a click handler of the old step that led here return before its
        // widget is destroyed.
        m_leaving->deleteLater();
        m_leaving = nullptr;
    }
    if (m_snapshot) {
        m_snapshot->hide();
        m_snapshot->deleteLater();
        m_snapshot = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// ServerStep

ServerStep::ServerStep(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::connectServerStep());
    m_column = stepColumn(this);
    // refresh() comes first because its entries create the address field that fillLastServer()
    // writes to. The task starts at once and goes on by itself although its result is dropped.
    refresh();
    fillLastServer();
}

QCoro::Task<> ServerStep::fillLastServer() {
    auto* c = AppScope::read<AppController>(this);
    if (!c) co_return;
    // The step can be destroyed while the coroutine is suspended, so after the await members are
    // reached only through this pointer.
    QPointer<ServerStep> self(this);
    std::optional<QString> last;
    try {
        last = co_await c->lastServer();
    } catch (...) {
        co_return;  // unreadable: nothing is filled in
    }
    // Someone who typed meanwhile keeps what they typed.
    if (!self || !last || !self->m_address || !self->m_address->text().isEmpty()) co_return;
    self->m_address->setText(*last);
}

void ServerStep::refresh() {
    const ConnectModel m = ConnectModel::of(std::nullopt, false);
    // In each entry the first function creates the widget and the second applies what can change,
    // such as the tagline, the error or the busy state. A widget kept from an earlier refresh
    // follows the state only through the second.
    QList<KeyedColumn::Entry> entries;
    entries.append({keys::connectHeader(), [] { return new LogoBlock; },
                    [m](QWidget* w) { static_cast<LogoBlock*>(w)->setTagline(m.tagline); }});
    entries.append({keys::connectAddress(),
                    [this] {
                        auto* field = new TextField(QStringLiteral("Servidor"));
                        // m_address is null until the column runs this function, hence the null
                        // checks where it is used.
                        m_address = field->lineEdit();
                        m_address->setPlaceholderText(QStringLiteral("tareas.ejemplo.com"));
                        m_address->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText |
                                                       Qt::ImhNoAutoUppercase);
                        QObject::connect(m_address, &QLineEdit::returnPressed, this, [this] { connectToServer(); });
                        return field;
                    },
                    [this](QWidget* w) { static_cast<TextField*>(w)->setError(m_error, 3); }, kGapAfterLogo});
    entries.append({keys::connectButton(),
                    [this] {
                        auto* b = new ShellButton(ButtonVariant::filled, QStringLiteral("Conectar"));
                        QObject::connect(b, &QAbstractButton::clicked, this, [this] { connectToServer(); });
                        return b;
                    },
                    [this](QWidget* w) { static_cast<ShellButton*>(w)->setBusy(m_busy); }, 16});
    entries.append({keys::connectJoinLink(),
                    [this] {
                        auto* b = new ShellButton(ButtonVariant::text, QStringLiteral("Tengo un enlace de invitación"));
                        QObject::connect(b, &QAbstractButton::clicked, this, [this] { joinWithLink(); });
                        return b;
                    },
                    {}, 4});
    m_column->setEntries(entries);
}

QCoro::Task<> ServerStep::connectToServer() {
    // Enter while an attempt runs starts nothing (the button is disabled then).
    if (m_busy || !m_address) co_return;
    auto* c = AppScope::read<AppController>(this);
    if (!c) co_return;
    QPointer<ServerStep> self(this);
    // Set before the first await, so a second Enter or click finds the flag and returns. The
    // refresh below shows the busy button and removes the last error.
    m_busy = true;
    m_error.reset();
    refresh();
    const QString typed = m_address->text();
    // The result is held in the coroutine's own frame, because the step and its m_error may be
    // gone when the await ends.
    std::optional<QString> error;
    try {
        co_await c->connect(typed);
    } catch (const ApiException& e) {
        // A server's answer is shown in its own words; the other two handlers log the cause and
        // show the generic line.
        error = e.message();
    } catch (const std::exception& e) {
        error = genericFailure(e.what());
    } catch (...) {
        error = genericFailure("unknown");
    }
    // A successful connection can lead the screen to replace this step, and then there is nothing
    // left to update.
    if (!self) co_return;
    self->m_busy = false;
    self->m_error = error;
    self->refresh();
}

void ServerStep::joinWithLink() {
    if (m_busy) return;
    QPointer<ServerStep> self(this);
    showJoinDialog(this, [self](std::optional<PendingInvite> invite) {
        // The dialog can outlive the step, and a dialog closed without a link gives no invitation:
        // either way nothing happens.
        if (!self || !invite) return;
        self->openInvite(*invite);
    });
}

// The invitation is taken by value so that the coroutine owns a copy while suspended; a reference
// would point into the dialog callback's argument, which is gone by then.
QCoro::Task<> ServerStep::openInvite(PendingInvite invite) {
    auto* c = AppScope::read<AppController>(this);
    if (!c) co_return;
    QPointer<ServerStep> self(this);
    try {
        // Its failures reach the user as a snackbar through the controller's messages.
        co_await c->openInvite(invite);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("error: ") + QString::fromLocal8Bit(e.what());
    } catch (...) {
        qDebug() << "error: unknown";
    }
    (void)self;
}

// ---------------------------------------------------------------------------------------------
// LoginStep

LoginStep::LoginStep(ServerInfo server, QWidget* parent) : QWidget(parent), m_server(std::move(server)) {
    setObjectName(keys::connectLoginStep());
    // This reads the member because the constructor's parameter has been moved from.
    setProperty("servidor", m_server.server);
    m_column = stepColumn(this);
    // The first refresh() also fixes the initial mode through model(). The preview arrives later
    // and can only add the card, not change the mode.
    refresh();
    loadPreview();
}

ConnectModel LoginStep::model() {
    auto* c = AppScope::read<AppController>(this);
    // Without a controller the step behaves as if no invitation were pending. Later changes to the
    // invitation leave the chosen mode alone but still decide whether the invitation field shows.
    const bool pending = c && c->pendingInvite().has_value();
    // The mode is chosen once, when the step first needs it, and is the step's own from then on.
    if (!m_state.registerMode) m_state.registerMode = initialRegisterMode(m_server, pending);
    return ConnectModel::of(m_server, pending, m_state);
}

QCoro::Task<> LoginStep::loadPreview() {
    auto* c = AppScope::read<AppController>(this);
    if (!c || !c->pendingInvite()) co_return;
    QPointer<LoginStep> self(this);
    std::optional<QJsonObject> preview;
    try {
        // The invitation was checked above with no suspension in between, so it can be
        // dereferenced here.
        preview = co_await c->previewInvite(*c->pendingInvite());
    } catch (...) {
        co_return;  // no card: the rest of the step is unaffected
    }
    if (!self || !preview) co_return;
    // The answer is stored as it came. An invitation the server does not call valid gets no card,
    // because `invitePreviewCard` returns none for it.
    self->m_state.preview = preview;
    self->refresh();
}

QString LoginStep::fieldText(const QString& key) const {
    // The password field is found by its key: its entry changes with the mode.
    QWidget* w = key == keys::loginPassword() ? m_column->findChild<PasswordField*>(key) : m_column->widget(key);
    if (auto* field = qobject_cast<TextField*>(w)) return field->lineEdit()->text();
    if (auto* field = qobject_cast<PasswordField*>(w)) return field->text();
    // A field that is not on screen reads as empty, for example the name while signing in.
    return {};
}

void LoginStep::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    // The spaces are part of the entries, so they change only when the entries are built again.
    refresh();
}

void LoginStep::refresh() {
    const ConnectModel m = model();
    const bool busy = m.busy;
    QList<KeyedColumn::Entry> entries;
    // Every space above a block, tightened by a third in a short window.
    m_compactSaving = 0;
    // With integer division 28 becomes 18, 12 becomes 8 and 16 becomes 10, and nothing goes below
    // 2. The saving is summed in both states, so fitHeight() can use it while compact. Plain
    // sign-in without providers, card or error saves 10 for the email, 4 for the password, 6 for
    // the submit button and 3 for the server button, 23 in all. Call this exactly once for each
    // block shown, or the sum no longer matches the form.
    const auto space = [this](int usual) {
        const int tight = std::max(2, usual * 2 / 3);
        m_compactSaving += usual - tight;
        return m_compact ? tight : usual;
    };
    entries.append({keys::connectHeader(), [] { return new LogoBlock; },
                    [m](QWidget* w) { static_cast<LogoBlock*>(w)->setTagline(m.tagline); }});
    if (m.preview) {
        entries.append({keys::loginInvitePreview(), [] { return new InviteCard; },
                        [m](QWidget* w) { static_cast<InviteCard*>(w)->setCard(*m.preview); }, space(20)});
    }
    bool firstAfterLogo = true;
    // The first block under the logo gets 28 whatever it asks for: a provider button if there is
    // one, else the name or the email.
    auto gap = [&firstAfterLogo, &space](int normal) {
        if (!firstAfterLogo) return space(normal);
        firstAfterLogo = false;
        return space(kGapAfterLogo);
    };
    // The card already stands under the logo with its own space of 20, so the block after it gets
    // a normal gap.
    if (m.preview) firstAfterLogo = false;
    for (const ProviderRow& p : m.providers) {
        entries.append({keys::loginProvider(p.id),
                        [this, p] {
                            auto* b = new ShellButton(ButtonVariant::outlined, p.label);
                            b->setInkForeground(true);
                            if (p.google) b->setLetter(QStringLiteral("G"), QColor(0xFF4285F4), 16);
                            else b->setLeadingGlyph(IconGlyph{0xE429}, 20);
                            // The id is captured as a copy, because a click comes long after this
                            // model and its provider list are gone.
                            QObject::connect(b, &QAbstractButton::clicked, this, [this, id = p.id] { signInWith(id); });
                            return b;
                        },
                        [busy](QWidget* w) { static_cast<ShellButton*>(w)->setEnabled(!busy); }, gap(kGap)});
    }
    if (m.showSeparator)
        entries.append({keys::loginSeparator(), [] { return new OrSeparator; }, {}, gap(kGap)});
    // The fields stay the same widgets through a change of theme (their palette follows it), so
    // what was typed and the keyboard's focus stay in them.
    const auto keepField = [](QWidget*) {};
    if (m.showNameField) {
        entries.append({keys::loginName(),
                        [] {
                            auto* f = new TextField(QStringLiteral("Tu nombre"));
                            f->lineEdit()->setInputMethodHints(Qt::ImhNone);
                            f->setProperty("autofill", QStringLiteral("name"));
                            return f;
                        },
                        keepField, gap(kGap)});
    }
    entries.append({keys::loginEmail(),
                    [] {
                        auto* f = new TextField(QStringLiteral("Email"));
                        f->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText |
                                                           Qt::ImhNoAutoUppercase);
                        f->setProperty("autofill", QStringLiteral("email"));
                        return f;
                    },
                    keepField, gap(kGap)});
    // The password field has a sign-in and a new-password form: switching the mode swaps the
    // field but carries the typed password over.
    const QString passwordEntry = m.registerMode ? QStringLiteral("contrasena-nueva") : QStringLiteral("contrasena");
    // Read before setEntries(), while the old field still carries this name. On the first refresh
    // there is no field yet and the text is empty.
    const QString typedPassword = fieldText(keys::loginPassword());
    entries.append({passwordEntry,
                    [this, m, typedPassword] {
                        // The replaced field may still exist beside the new one. Taking its name
                        // away makes fieldText() find only the new field.
                        for (QWidget* old : m_column->findChildren<PasswordField*>(keys::loginPassword()))
                            old->setObjectName(QString());
                        auto* f = new PasswordField(QStringLiteral("Contraseña"), m.registerMode);
                        f->setObjectName(keys::loginPassword());
                        f->lineEdit()->setText(typedPassword);
                        f->setOnSubmitted([this](const QString&) { submit(); });
                        return f;
                    },
                    keepField, space(kGap)});
    if (m.showInvitationField) {
        entries.append({keys::loginInviteLink(),
                        [] {
                            auto* f = new TextField(QStringLiteral("Enlace de invitación"));
                            f->lineEdit()->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
                            f->setNote(QStringLiteral("Este servidor solo admite cuentas nuevas con invitación."));
                            return f;
                        },
                        keepField, space(kGap)});
    }
    if (m.error) {
        // The entry exists only while there is an error, which is what makes the dereference in
        // its update function valid.
        entries.append({keys::loginError(), [] { return new ErrorLine; },
                        [m](QWidget* w) { static_cast<ErrorLine*>(w)->setText(*m.error); }, space(kGap)});
    }
    entries.append({keys::loginSubmit(),
                    [this] {
                        auto* b = new ShellButton(ButtonVariant::filled);
                        QObject::connect(b, &QAbstractButton::clicked, this, [this] { submit(); });
                        return b;
                    },
                    [m](QWidget* w) {
                        // The button stays the same widget when the mode changes, so its label is
                        // set here and not at creation: "Entrar" becomes "Crear cuenta" on the
                        // next refresh.
                        auto* b = static_cast<ShellButton*>(w);
                        b->setText(m.submitLabel);
                        b->setBusy(m.busy);
                    },
                    space(16)});
    // The space of 4 above this button does not go through `space`: it stays the same in a short
    // window and adds nothing to the saving.
    if (m.modeSwitchLabel) {
        entries.append({keys::loginModeSwitch(),
                        [this] {
                            auto* b = new ShellButton(ButtonVariant::text);
                            QObject::connect(b, &QAbstractButton::clicked, this, [this] { toggleMode(); });
                            return b;
                        },
                        [m](QWidget* w) {
                            w->setEnabled(!m.busy);
                            static_cast<ShellButton*>(w)->setText(*m.modeSwitchLabel);
                        },
                        4});
    }
    entries.append({keys::loginServerButton(),
                    [this] {
                        auto* b = new ShellButton(ButtonVariant::text);
                        b->setLeadingGlyph(IconGlyph{0xE2A1}, 16);
                        b->setSmallFaint(true);
                        QObject::connect(b, &QAbstractButton::clicked, this, [this] {
                            // The step does not remove itself. The screen returns to the server
                            // step once its refresh() finds the controller without a server
                            // description.
                            if (auto* c = AppScope::read<AppController>(this)) c->disconnectServer();
                        });
                        return b;
                    },
                    [m](QWidget* w) {
                        w->setEnabled(!m.busy);
                        static_cast<ShellButton*>(w)->setText(m.serverButtonLabel);
                    },
                    space(8), Qt::AlignHCenter});
    m_column->setEntries(entries);
}

void LoginStep::toggleMode() {
    if (m_state.busy) return;
    model();  // fixes the initial mode first
    // model() has just given the optional a value, so the dereference is valid even if nothing had
    // read the mode before.
    m_state.registerMode = !*m_state.registerMode;
    m_state.error.reset();
    refresh();
}

QCoro::Task<> LoginStep::submit() {
    // Mode and fields are read before anything is awaited, so the attempt uses what was on screen
    // when it was submitted. The password is passed on exactly as typed.
    const ConnectModel m = model();
    const QString email = fieldText(keys::loginEmail());
    const QString password = fieldText(keys::loginPassword());
    if (!m.registerMode) {
        co_await run(Action::login, email, std::nullopt, {}, password, {});
        co_return;
    }
    std::optional<QString> token;
    // The token comes from the field only when that field is shown: " abc " gives "abc" and blank
    // text gives none. With a pending invitation the field is hidden and no token is passed here.
    if (m.showInvitationField) token = invitationToken(fieldText(keys::loginInviteLink()));
    co_await run(Action::registerAccount, email, token, fieldText(keys::loginName()), password, {});
}

QCoro::Task<> LoginStep::signInWith(QString providerId) {
    co_await run(Action::provider, {}, std::nullopt, {}, {}, providerId);
}

QCoro::Task<> LoginStep::run(Action action, QString email, std::optional<QString> token, QString name,
                             QString password, QString providerId) {
    // Enter while an attempt runs starts nothing (the buttons are disabled then).
    if (m_state.busy) co_return;
    auto* c = AppScope::read<AppController>(this);
    if (!c) co_return;
    QPointer<LoginStep> self(this);
    m_state.busy = true;
    m_state.error.reset();
    // This refresh disables the buttons and removes the old error line, while the fields keep
    // their widgets and their text for another try.
    refresh();
    std::optional<QString> error;
    try {
        switch (action) {
        case Action::login: co_await c->login(email, password); break;
        case Action::registerAccount: co_await c->registerAccount(email, token, name, password); break;
        case Action::provider: co_await c->loginWithProvider(providerId); break;
        }
    } catch (const ApiException& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = genericFailure(e.what());
    } catch (...) {
        error = genericFailure("unknown");
    }
    // After a sign-in the root removes the whole screen: nothing is left to update.
    if (!self) co_return;
    self->m_state.busy = false;
    // The error was cleared before the attempt, so a run that ends without a failure leaves none
    // on screen.
    if (error) self->m_state.error = error;
    self->refresh();
}

}  // namespace verdanel
