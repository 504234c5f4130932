// Inviting someone to a space: the role, the server's invitation and its dialog with the QR code.
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "data/wire/api_exception.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialog_answer.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"
#include "ui/spaces/list_settings.h"
#include "ui/spaces/qr_code.h"

namespace verdanel {

namespace {

// Width of the dialog's content in logical pixels; the dialog itself prefers 48 more, 320 + 48 =
// 368.
constexpr int kContentWidth = 320;
// The code's box stays light in both themes, so the code reads black on light everywhere.
const QColor kQrPaper(0xFF, 0xFD, 0xF7);

// The code on its light paper: radius 10, 12 of padding.
class QrBox : public QWidget {
public:
    explicit QrBox(QrCodeView* code) {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(12, 12, 12, 12);
        h->addWidget(code);
        // The box is the code plus 12 of padding on each side, 200 + 24 = 224 square, so the
        // layout has no need to stretch or squeeze the code.
        setFixedSize(QrCodeView::kSide + 24, QrCodeView::kSide + 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kQrPaper);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Does nothing without a context, a text or a snackbar host for that context, so callers need not
// check for these first.
void snack(QWidget* context, const QString& text, int durationMs = 4000) {
    if (!context || text.isEmpty()) return;
    SnackbarRequest r;
    r.text = text;
    r.durationMs = durationMs;
    if (SnackbarHost* host = SnackbarHost::of(context)) host->show(r);
}

QLabel* centred(QLabel* label) {
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// Asks the server for the invitation and opens its dialog, or shows why it could not. The
// parameters are taken by value because the coroutine outlives the call: references to the
// caller's objects could dangle once it suspends. `guard` is a QPointer because the widget may be
// destroyed while the server answers.
QCoro::Task<> createInvitation(QPointer<QWidget> guard, TaskList space, QString role, std::function<void()> done) {
    // Empties `done` before calling it, so it runs at most once: if the callback itself throws
    // inside the try, the catch below calls finish() again and finds nothing left to run.
    auto finish = [&done] {
        if (done) std::exchange(done, nullptr)();
    };
    try {
        QPointer<AppController> app = guard ? AppScope::read<AppController>(guard) : nullptr;
        if (!app) co_return finish();
        QJsonObject reply;
        std::optional<QString> failure;
        try {
            reply = co_await app->createInvitation(space.id, role);
        } catch (...) {
            // The error is kept as text instead of being shown at once, so a failed call and a
            // reply without a link go through the same steps below.
            failure = errorText(std::current_exception(), kInviteFailed);
        }
        // Either may have been destroyed during the await. Then nothing can be shown, but `done`
        // still has to run.
        if (!guard || !app) co_return finish();
        const QString url = reply.value(QStringLiteral("url")).toString();
        // A reply without a link has nothing to show.
        if (!failure && url.isEmpty()) failure = kInviteFailed;
        if (failure) {
            snack(guard, *failure);
            co_return finish();
        }
        const int days = invitationDays(reply.value(QStringLiteral("expires_at")).toString(), app->clock().nowUtc());
        // From here the dialog holds `done` and runs it on closing; the local one is left empty,
        // so finish() can no longer run it early or twice.
        showInvitationDialog(guard, space, url, days, std::exchange(done, nullptr));
    } catch (...) {
        if (guard) snack(guard, errorText(std::current_exception(), kInviteFailed));
        finish();
    }
}

// The coroutine stays suspended until the confirmation calls its callback, so the locals that the
// lambda captures by reference are still alive in the coroutine's frame. The question names only
// the host, without scheme or port; the options carry the full address.
QCoro::Task<bool> askInviteServer(QPointer<QWidget> window, QString server) {
    if (!window) co_return false;
    const QString host = QUrl(server).host();
    const bool yes = co_await Answer<bool>([&](std::function<void(bool)> done) {
        confirm(window, QStringLiteral("Abrir"), QStringLiteral("¿Abrir una invitación de ") + host + QStringLiteral("?"),
                std::move(done), ConfirmOptions{server, false});
    });
    // A yes counts only while the window still exists; one destroyed with the question open gives
    // no.
    co_return yes && window;
}

}  // namespace

void installInviteServerCheck(AppController* controller, QWidget* window) {
    if (!controller) return;
    QPointer<QWidget> w(window);
    // Holds the window weakly because the controller may outlive it: once the window is gone, the
    // check answers no without asking.
    controller->setInviteServerCheck([w](QString server) { return askInviteServer(w, std::move(server)); });
}

InviteSlots& inviteSlots() {
    // One table for the whole program, built on first use, so it can be filled during start-up
    // whatever the order in which static objects are set up.
    static InviteSlots table;
    return table;
}

// Only opens the role choice; the rest happens in the result callback, after this function may
// have returned. That is why the callback holds copies of `space` and `done` and a QPointer to the
// context.
void inviteToList(QWidget* context, const TaskList& space, std::function<void()> done) {
    if (!context) {
        if (done) done();
        return;
    }
    QPointer<QWidget> guard(context);
    showChoices(
        context,
        [](QWidget*) {
            auto* edit = new KitListTile(QStringLiteral("Ver y editar"), QStringLiteral("Añadir, hacer y modificar tareas"),
                                         listglyph::kEdit);
            edit->setObjectName(keys::inviteRole(u"editor"));
            // The string given to closeRoute comes back as the RouteResult below and is then sent
            // as the role, so it is the role's key and not the visible label.
            QObject::connect(edit, &QAbstractButton::clicked, edit, [edit] { closeRoute(edit, QStringLiteral("editor")); });
            auto* view = new KitListTile(QStringLiteral("Solo ver"), {}, listglyph::kViewOnly);
            view->setObjectName(keys::inviteRole(u"viewer"));
            QObject::connect(view, &QAbstractButton::clicked, view, [view] { closeRoute(view, QStringLiteral("viewer")); });
            return QList<QWidget*>{edit, view};
        },
        [guard, space, done](RouteResult r) {
            if (!r || !guard) {
                if (done) done();
                return;
            }
            // The returned task is dropped: QCoro starts it at once and it goes on by itself.
            // Nobody awaits it, so createInvitation has to report its own failures.
            createInvitation(guard, space, r->toString(), done);
        },
        ChoicesOptions{QStringLiteral("¿Qué podrá hacer la persona invitada?")});
}

void showInvitationDialog(QWidget* context, const TaskList& space, const QString& url, int days,
                          std::function<void()> done) {
    OverlayHost* host = context ? OverlayHost::of(context) : nullptr;
    // With nowhere to push the dialog, `done` runs at once so that the caller is not left waiting.
    if (!host) {
        if (done) done();
        return;
    }
    const Theme& th = activeTheme();
    auto* content = new QWidget;
    content->setFixedWidth(kContentWidth);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(plainLabel(kInvitationIntro, th.text.bodyMedium.withColor(th.tokens.ink)));
    // A link too long for any code shows alone.
    if (const std::optional<QrMatrix> matrix = qrMatrix(url.toUtf8())) {
        col->addSpacing(16);
        auto* code = new QrCodeView(*matrix);
        code->setObjectName(keys::inviteQr());
        col->addWidget(new QrBox(code), 0, Qt::AlignHCenter);
    }
    col->addSpacing(12);
    QLabel* link = centred(plainLabel(url, th.text.bodySmall.withColor(th.tokens.ink)));
    link->setObjectName(keys::inviteLink());
    link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long links break anywhere rather than widen the dialog.
    link->setWordWrap(true);
    col->addWidget(link);
    col->addSpacing(8);
    QLabel* expiry = centred(plainLabel(invitationExpiry(days), th.text.bodySmall.withColor(th.tokens.ink)));
    expiry->setObjectName(keys::inviteExpiry());
    col->addWidget(expiry);
    if (invitationNeedsWarning(url)) {
        col->addSpacing(12);
        QLabel* warning = centred(plainLabel(kInvitationWarning, th.text.bodySmall.withColor(th.tokens.inkMuted)));
        warning->setObjectName(keys::inviteWarning());
        col->addWidget(warning);
    }

    auto* copy = dialogButton(ButtonVariant::text, QStringLiteral("Copiar"));
    copy->setObjectName(keys::inviteCopy());
    copy->setGlyph(listglyph::kCopy);
    auto* share = dialogButton(ButtonVariant::filled, QStringLiteral("Compartir"));
    share->setObjectName(keys::inviteShare());
    share->setGlyph(listglyph::kShare);
    DialogSurface* dialog = alertDialog(invitationTitle(space), content, {copy, share});
    dialog->setObjectName(keys::inviteDialog());
    dialog->setPreferredWidth(kContentWidth + 48);
    // Neither action closes the dialog.
    QObject::connect(copy, &QAbstractButton::clicked, dialog, [dialog, url] {
        QGuiApplication::clipboard()->setText(url);
        snack(dialog, QStringLiteral("Enlace copiado"), 4000);
    });
    const QString text = invitationShareText(space, url);
    const QString subject = invitationShareSubject(space);
    QObject::connect(share, &QAbstractButton::clicked, dialog, [dialog, text, subject] {
        // Read at each press, so a sheet installed after the dialog opened is used too. The return
        // leaves the clipboard untouched.
        if (const auto& sheet = inviteSlots().shareSheet) return sheet(dialog, text, subject);
        QGuiApplication::clipboard()->setText(text);
        snack(dialog, QStringLiteral("Invitación copiada"));
    });
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    // The result is ignored: the invitation already exists on the server, however the dialog is
    // closed.
    host->push(dialog, o, [done](RouteResult) {
        if (done) done();
    });
}

}  // namespace verdanel
