/*
 * Lets the user choose, replace or remove the profile picture in a dialog. Both actions are
 * coroutines handed to _run(), which shows the busy state, waits, and then either shows the error
 * or closes the route. State lives in m_busy, m_picking, m_error and the profile, and refresh()
 * turns it into what the widgets show. The editor can be closed during a wait, so code after a
 * co_await checks a QPointer to it before touching members.
 */
#include "ui/settings/avatar_editor.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <stdexcept>

#include "data/wire/api_exception.h"
#include "services/files.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/avatars.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/theme.h"
#include "ui/settings/avatar_crop.h"
#include "ui/shell/home_slots.h"

namespace verdanel {

namespace {

const QString kFailed = QStringLiteral("No se pudo cambiar la foto. Inténtalo de nuevo.");
// The avatar's diameter of 96 plus 4 on each side makes the ring's 104, so the two constants have
// to change together.
constexpr double kRadius = 48;
constexpr int kRing = 104;  // the avatar, 4 pixels of room and the border

// The circular border around the editor's avatar.
class AvatarRing : public QWidget {
public:
    AvatarRing() { setFixedSize(kRing, kRing); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(TolvaTokens::of(this).border, 1));
        p.setBrush(Qt::NoBrush);
        // The inset of half the pen's width keeps the one pixel line inside the widget and on
        // whole pixels, so it is neither cut off nor blurred.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// While busy: the card colour at 70 % over the avatar, a small spinner in its centre.
class BusyCover : public QWidget {
public:
    explicit BusyCover(QWidget* parent) : QWidget(parent) {
        setGeometry(0, 0, kRing, kRing);
        auto* spinner = new SmallSpinner(22, this);
        spinner->setGeometry((kRing - 22) / 2, (kRing - 22) / 2, 22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor cover = TolvaTokens::of(this).card;
        cover.setAlphaF(0.7);
        p.setPen(Qt::NoPen);
        p.setBrush(cover);
        p.drawEllipse(QRectF(rect()));
    }
};

TextStyle smallText(const QColor& color) { return activeTheme().text.bodySmall.withSize(12).withColor(color); }

// The two actions, as coroutines of their own: everything they use is theirs by value.
QCoro::Task<> uploadPicture(QPointer<AppController> app, QByteArray bytes) {
    const QByteArray png = co_await cropAvatar(std::move(bytes));
    // Cropping takes a while on another thread and the controller may be destroyed in that time,
    // so the check stands after the wait. The exception reaches _run() as a failure.
    if (!app) throw std::runtime_error("no controller");
    co_await app->setAvatar(png);
}

QCoro::Task<> removePicture(QPointer<AppController> app) {
    if (!app) throw std::runtime_error("no controller");
    co_await app->removeAvatar();
}

}  // namespace

// One table for the whole process, created at the first call.
AvatarEditorServices& avatarEditorServices() {
    static AvatarEditorServices services;
    return services;
}

_AvatarEditor::_AvatarEditor(AppController* app, QWidget* parent) : QWidget(parent), m_app(app) {
    setObjectName(keys::avatarEditor());
    const Theme& th = activeTheme();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 8, 24, 12);
    v->setSpacing(0);
    m_ring = new AvatarRing;
    m_busyCover = new BusyCover(m_ring);
    m_busyCover->hide();
    v->addWidget(m_ring, 0, Qt::AlignHCenter);
    v->addSpacing(16);
    m_name = plainLabel({}, th.text.bodyLarge.withSize(16).withWeight(600).withColor(th.tokens.ink));
    m_name->setAlignment(Qt::AlignHCenter);
    v->addWidget(m_name);
    v->addSpacing(2);
    QLabel* note = plainLabel(QStringLiteral("Se verá en tus listas compartidas y en tus dispositivos."),
                              smallText(th.tokens.inkFaint));
    note->setAlignment(Qt::AlignHCenter);
    v->addWidget(note);
    m_errorGap = new QWidget;
    m_errorGap->setFixedHeight(12);
    v->addWidget(m_errorGap);
    m_errorLabel = plainLabel({}, smallText(th.tokens.danger));
    m_errorLabel->setObjectName(keys::avatarError());
    m_errorLabel->setAlignment(Qt::AlignHCenter);
    v->addWidget(m_errorLabel);
    v->addSpacing(16);
    m_pickButton = dialogButton(ButtonVariant::filled, QStringLiteral("Elegir foto"));
    m_pickButton->setObjectName(keys::avatarPick());
    m_pickButton->setGlyph(glyph::kCamera);
    m_pickButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_pickButton, &QAbstractButton::clicked, this, [this] { _pick(); });
    v->addWidget(m_pickButton);
    m_removeGap = new QWidget;
    m_removeGap->setFixedHeight(8);
    v->addWidget(m_removeGap);
    m_removeButton = dialogButton(ButtonVariant::text, QStringLiteral("Quitar foto"));
    m_removeButton->setObjectName(keys::avatarRemove());
    m_removeButton->setForeground(th.tokens.danger);
    m_removeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_removeButton->setMinimumHeight(std::max(42, m_removeButton->sizeHint().height()));
    connect(m_removeButton, &QAbstractButton::clicked, this, [this] {
        // A QCoro task starts running when it is called, so removePicture() begins before _run()
        // is entered. The busy check therefore has to come before the call. The returned task is
        // dropped and the coroutine carries on by itself.
        if (!m_busy) _run(removePicture(m_app));
    });
    v->addWidget(m_removeButton);
    refresh();
}

// Can be called at any time after construction, by the setters here or by the scope. Without a
// user it shows an empty profile, which also hides the remove button.
void _AvatarEditor::refresh() {
    Profile profile;
    if (m_app && m_app->user()) profile = m_app->user()->profile();
    // The avatar is rebuilt only if the id, name or picture address differs, so a change of the
    // busy state or error text keeps the existing widget.
    const bool same = m_avatar && m_profile.id == profile.id && m_profile.displayName == profile.displayName &&
                      m_profile.avatarUrl == profile.avatarUrl;
    m_profile = profile;
    if (!same) {
        delete m_avatar;
        m_avatar = new UserAvatar(profile, kRadius, m_ring);
        m_avatar->setGeometry(4, 4, kRing - 8, kRing - 8);
        m_avatar->show();
        // A new child is stacked on top of its siblings, so the cover has to be raised above the
        // fresh avatar.
        m_busyCover->raise();
    }
    m_name->setText(profile.displayName);
    const bool hasPicture = !profile.avatarUrl.value_or(QString()).isEmpty();
    m_pickButton->setText(hasPicture ? QStringLiteral("Cambiar foto") : QStringLiteral("Elegir foto"));
    m_removeGap->setVisible(hasPicture);
    m_removeButton->setVisible(hasPicture);
    m_errorGap->setVisible(!m_error.isEmpty());
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_errorLabel->setText(m_error);
    m_busyCover->setVisible(m_busy);
    m_pickButton->setEnabled(!m_busy);
    m_removeButton->setEnabled(!m_busy);
}

// A living editor may no longer belong to a route, so this is asked in addition to the QPointer
// check.
bool _AvatarEditor::stillShown() const { return Route::of(this) != nullptr; }

void _AvatarEditor::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

// An empty text hides the label and the gap above it.
void _AvatarEditor::setError(const QString& text) {
    m_error = text;
    refresh();
}

// Asks for a file and hands it to the upload. m_picking is set while the file dialog is open and
// m_busy while an action runs; either one makes a further click do nothing.
QCoro::Task<> _AvatarEditor::_pick() {
    QPointer<_AvatarEditor> self(this);
    Files* files = avatarEditorServices().files;
    if (m_busy || m_picking) co_return;
    if (!files) {
        setError(kFailed);
        co_return;
    }
    m_picking = true;
    QStringList extensions;
    extensions << QStringLiteral("png") << QStringLiteral("jpg") << QStringLiteral("jpeg") << QStringLiteral("webp");
    std::optional<PickedFile> picked;
    try {
        picked = co_await files->pick(extensions, QStringLiteral("Imágenes"), Files::kMaxPickBytes);
    } catch (const FileError& e) {
        // Too large, gone or unreadable: said before anything was decoded.
        if (self) {
            self->m_picking = false;
            if (self->stillShown()) self->setError(e.message());
        }
        co_return;
    }
    // From here on members are reached through self, because the editor may have been destroyed
    // while the file dialog was open.
    if (!self) co_return;
    self->m_picking = false;
    if (!picked || !self->stillShown()) co_return;
    // The remove button stays usable during picking, so a removal may have begun meanwhile; the
    // picked file is then dropped.
    if (self->m_busy) co_return;
    co_await self->_run(uploadPicture(self->m_app, std::move(picked->bytes)));
}

// Waits for an action that is already running. The old error is cleared first, so the refresh in
// setBusy() removes it and shows the cover in one step.
QCoro::Task<> _AvatarEditor::_run(QCoro::Task<> action) {
    QPointer<_AvatarEditor> self(this);
    m_error.clear();
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await action;
    } catch (...) {
        // The exception is kept, not handled here, so that success and failure both pass the check
        // below before the editor is touched.
        failure = std::current_exception();
    }
    // Closed meanwhile: the upload or removal has still updated the user; nothing is shown.
    if (!self || !self->stillShown()) co_return;
    // The text is stored directly because setBusy(false) refreshes right after, showing the error
    // and enabling the buttons together.
    if (failure) self->m_error = errorText(failure, kFailed);
    self->setBusy(false);
    // Closing comes last, and only on success; after a failure the editor stays open for another
    // try.
    if (!failure) closeRoute(self);
}

void showAvatarEditor(QWidget* context) {
    AppScope* scope = AppScope::find(context);
    ChoicesOptions options;
    options.title = QStringLiteral("Foto de perfil");
    showChoices(
        context,
        [scope](QWidget*) -> QList<QWidget*> {
            // The controller is null if there is no scope or its notifier is of another type; the
            // editor accepts that and shows an empty profile.
            auto* editor = new _AvatarEditor(scope ? qobject_cast<AppController*>(scope->notifier()) : nullptr);
            // The scope gets refresh() as its callback for this editor, so a profile changed
            // elsewhere can appear while the dialog is open.
            if (scope) scope->addDependant(editor, [editor] { editor->refresh(); });
            return {editor};
        },
        {}, options);
}

void fillAvatarSlots() {
    HomeSlots& home = homeSlots();
    // A slot that is already filled is kept, so an implementation set earlier wins over this one.
    if (!home.showAvatarEditor) home.showAvatarEditor = [](QWidget* context) { showAvatarEditor(context); };
}

}  // namespace verdanel
