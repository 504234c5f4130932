#include "ui/settings/settings_screen.h"

#include "data/sync_engine.h"
#include "data/wire/api_exception.h"
#include "platform/desktop.h"
#include "state/app_controller.h"
#include "ui/habits/habit_moments_dialog.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/card_section.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/logo.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_type.h"
#include "ui/settings/daylight_dialog.h"
#include "ui/settings/settings_slots.h"
#include "data/local_store.h"
#include <QPainter>
#include "ui/shell/editable_avatar.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/shell_widgets.h"
#include "ui/tasks/glyph_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace verdanel {

SettingsSlots& settingsSlots() {
    static SettingsSlots table;
    return table;
}

namespace {

constexpr int kMaxWidth = 600;

constexpr IconGlyph kPencil{0xE3B5};
constexpr IconGlyph kLock{0xE2FF};
constexpr IconGlyph kDevices{0xEBA5};
constexpr IconGlyph kPalette{0xE6C9};
constexpr IconGlyph kEye{0xE221};
constexpr IconGlyph kSparkle{0xE6A3};
constexpr IconGlyph kSunHorizon{0xE5B7};
constexpr IconGlyph kIsland{0xEE07};
constexpr IconGlyph kMoments{0xE435};
constexpr IconGlyph kBellRinging{0xE5E9};
constexpr IconGlyph kUsers{0xE68F};
constexpr IconGlyph kCalendarDots{0xE7B5};
constexpr IconGlyph kUpload{0xE4C1};
constexpr IconGlyph kDownload{0xE20D};
constexpr IconGlyph kCode{0xE1BD};
constexpr IconGlyph kWebhooks{0xECAF};
constexpr IconGlyph kRobot{0xE763};
constexpr IconGlyph kServer{0xE2A1};
constexpr IconGlyph kRefresh{0xE095};
constexpr IconGlyph kPower{0xE3DB};
constexpr IconGlyph kChevron{0xE13B};
constexpr IconGlyph kDesktop{0xE561};
constexpr IconGlyph kSun{0xE473};
constexpr IconGlyph kMoon{0xE331};
constexpr IconGlyph kCheck{0xE183};
constexpr IconGlyph kTheme{0xE6C9};

// A trailing glyph that only shows (clicks go to the row).
GlyphButton* trailingGlyph(const IconGlyph& icon, GlyphButton::Ink ink, const QString& tooltip = {}) {
    auto* g = new GlyphButton(icon, 20, std::move(ink), QSize(24, 24));
    g->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!tooltip.isEmpty()) g->setToolTip(plainToolTip(tooltip));
    return g;
}

GlyphButton* chevron() {
    return trailingGlyph(kChevron, [](const TolvaTokens& t) { return t.inkFaint; });
}

enum class Trail { none, chevron };

// A row that opens something.
KeyedColumn::Entry tapRow(const QString& row, const QString& title, const QString& subtitle, const IconGlyph& icon,
                          Trail trail, std::function<void()> onTap) {
    const QString key = keys::settingsRow(row);
    return {key,
            [=] {
                auto* tile = new KitListTile(title, subtitle, icon, trail == Trail::chevron ? chevron() : nullptr);
                tile->setObjectName(key);
                tile->setCursor(Qt::PointingHandCursor);
                QObject::connect(tile, &QAbstractButton::clicked, tile, [onTap] { onTap(); });
                return tile;
            },
            [subtitle](QWidget* w) { static_cast<KitListTile*>(w)->setSubtitle(subtitle); }};
}

// A row with a trailing switch; a press on the row or the switch asks for the other position, and
// the switch then shows what is stored (the next refresh sets it).
class SwitchTile : public KitListTile {
public:
    SwitchTile(const QString& title, const QString& subtitle, const IconGlyph& icon, KitSwitch* sw)
        : KitListTile(title, subtitle, icon, sw), m_switch(sw) {
        setCursor(Qt::PointingHandCursor);
        connect(sw, &QAbstractButton::clicked, this, [this] {
            const bool wanted = m_switch->isChecked();
            m_switch->setChecked(!wanted);
            if (onToggle) onToggle(wanted);
        });
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (onToggle) onToggle(!m_switch->isChecked());
        });
    }
    void setOn(bool on) {
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(on);
    }
    std::function<void(bool)> onToggle;

private:
    KitSwitch* m_switch;
};

KeyedColumn::Entry switchRow(const QString& row, const QString& title, const QString& subtitle,
                             const IconGlyph& icon, bool on, std::function<void(bool)> onToggle) {
    const QString key = keys::settingsRow(row);
    return {key,
            [=] {
                auto* tile = new SwitchTile(title, subtitle, icon, new KitSwitch(on));
                tile->setObjectName(key);
                return tile;
            },
            [=](QWidget* w) {
                auto* tile = static_cast<SwitchTile*>(w);
                tile->setSubtitle(subtitle);
                tile->onToggle = onToggle;
                tile->setOn(on);
            }};
}

// The account row: the avatar, the name and e-mail, the pencil.
class AccountRow : public QAbstractButton {
public:
    AccountRow() {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(68);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(12, 10, 16, 10);
        h->setSpacing(12);
        m_avatar = new EditableAvatar(21, false);
        m_avatar->setObjectName(keys::settingsAvatar());
        h->addWidget(m_avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        const Theme& th = activeTheme();
        m_name = plainLabel({}, th.text.bodyLarge.withSize(16).withWeight(600));
        m_name->setWordWrap(false);
        m_email = plainLabel({}, th.text.bodySmall.withColor(th.tokens.inkMuted));
        m_email->setWordWrap(false);
        texts->addWidget(m_name);
        texts->addWidget(m_email);
        h->addLayout(texts, 1);
        h->addWidget(trailingGlyph(kPencil, [](const TolvaTokens& t) { return t.inkMuted; },
                                   QStringLiteral("Cambiar nombre")));
        setToolTip(plainToolTip(QStringLiteral("Cambiar nombre")));
    }
    void set(const Profile& profile, const QString& email) {
        m_name->setText(profile.displayName);
        m_email->setText(email);
        setAccessibleName(profile.displayName);
        m_avatar->setProfile(profile);
    }
    QSize sizeHint() const override { return {320, 68}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(TolvaTokens::of(this).panelHigh);
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
    }
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    EditableAvatar* m_avatar;
    QLabel* m_name;
    QLabel* m_email;
};

// The theme block: "Tema" and the three segments.
class ThemeBlock : public QWidget {
public:
    explicit ThemeBlock(std::function<void(ThemeMode)> onPick) {
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(16, 14, 16, 14);
        v->setSpacing(12);
        auto* head = new QHBoxLayout;
        head->setSpacing(12);
        head->addWidget(new PropertyIcon(kTheme));
        head->addWidget(plainLabel(QStringLiteral("Tema"), activeTheme().text.bodyLarge), 1);
        v->addLayout(head);
        auto item = [](ThemeMode mode, const QString& name, const QString& label, IconGlyph icon) {
            return DioramaItem{icon, keys::settingsTheme(name), label, int(mode)};
        };
        m_switch = new DioramaSwitch(
            {item(ThemeMode::system, QStringLiteral("sistema"), QStringLiteral("Sistema"), kDesktop),
             item(ThemeMode::light, QStringLiteral("claro"), QStringLiteral("Claro"), kSun),
             item(ThemeMode::dark, QStringLiteral("oscuro"), QStringLiteral("Oscuro"), kMoon)},
            int(ThemeMode::system), [onPick](const QVariant& v) { onPick(ThemeMode(v.toInt())); }, true);
        v->addWidget(m_switch);
    }
    void set(ThemeMode mode) {
        if (m_switch->value().toInt() != int(mode)) m_switch->setValue(int(mode));
    }

private:
    DioramaSwitch* m_switch;
};

// The footer: the logo at 18 and "Verdanel · software libre".
QWidget* footer() {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(16, 0, 16, 24);
    h->setSpacing(8);
    h->addStretch(1);
    h->addWidget(new TolvaLogo(18));
    const Theme& th = activeTheme();
    auto* text = plainLabel(QStringLiteral("Verdanel · software libre"), th.text.bodySmall.withColor(th.tokens.inkFaint));
    text->setWordWrap(false);
    h->addWidget(text);
    h->addStretch(1);
    return w;
}

void openSlot(QWidget* context, const std::function<void(QWidget*)>& slot, const QString& what) {
    if (slot) slot(context);
    else openNotBuilt(context, what);
}

// A choice row of the preference dialogs, with the accent check on the current one.
KitListTile* choiceTile(const QString& key, const QString& title, const QString& subtitle, bool current,
                        QVariant value) {
    GlyphButton* check =
        current ? trailingGlyph(kCheck, [](const TolvaTokens& t) { return t.accent; }) : nullptr;
    auto* row = new KitListTile(title, subtitle, std::nullopt, check);
    row->setObjectName(key);
    QObject::connect(row, &QAbstractButton::clicked, row, [row, value] { closeRoute(row, value); });
    return row;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

SettingsScreen::SettingsScreen(QWidget* context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName(keys::settingsScreen());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(new KitAppBar(QStringLiteral("Ajustes"), pageLeadingButton(context, this)));
    QScrollArea* scroll = centredScrollingColumn(kMaxWidth, QMargins(16, 0, 16, 0), m_column);
    bodyLayout->addWidget(scroll, 1);
    outer->addWidget(m_body);

    if (settingsSlots().autostart) m_autostart = settingsSlots().autostart->isEnabled();
    m_app = AppScope::of<AppController>(this, [this] { refresh(); });
    refresh();
}

void SettingsScreen::refresh() {
    AppController* app = m_app;
    m_model = app ? SettingsModel::of(SettingsInputs::of(*app, prefersReducedMotion())) : SettingsModel{};
    m_body->setVisible(m_model.signedIn);
    if (!m_model.signedIn) {
        m_column->setEntries({});
        return;
    }
    const SettingsModel& m = m_model;
    QPointer<SettingsScreen> self(this);
    auto section = [](const QString& key, const QString& title, QList<KeyedColumn::Entry> rows, int before = 0) {
        return KeyedColumn::Entry{key, [title] { return new CardSection(title, QMargins(16, 24, 16, 8)); },
                                  [rows](QWidget* w) { static_cast<CardSection*>(w)->setRows(rows); }, before};
    };
    QList<KeyedColumn::Entry> sections;

    const Profile profile = app->user()->profile();
    const QString email = m.email;
    sections << section(QStringLiteral("seccion-cuenta"), {},
                        {{keys::settingsRow(u"cuenta"),
                          [this] {
                              auto* row = new AccountRow;
                              row->setObjectName(keys::settingsRow(u"cuenta"));
                              connect(row, &QAbstractButton::clicked, this, &SettingsScreen::promptRename);
                              return row;
                          },
                          [profile, email](QWidget* w) { static_cast<AccountRow*>(w)->set(profile, email); }},
                         tapRow(QStringLiteral("contrasena"), QStringLiteral("Contraseña"), {}, kLock, Trail::none,
                                [self] { if (self) self->changePassword(); }),
                         tapRow(QStringLiteral("dispositivos"), QStringLiteral("Dispositivos conectados"), {}, kDevices,
                                Trail::chevron, [self] {
                                    if (self) openSlot(self, settingsSlots().sessionsPage,
                                                       QStringLiteral("Dispositivos conectados"));
                                })});

    const ThemeMode theme = m.theme;
    sections << section(
        QStringLiteral("seccion-apariencia"), QStringLiteral("Apariencia"),
        {{keys::settingsRow(u"tema"),
          [self] {
              auto* block = new ThemeBlock([self](ThemeMode mode) {
                  if (self && self->m_app) self->m_app->setThemeMode(mode);
              });
              block->setObjectName(keys::settingsRow(u"tema"));
              return block;
          },
          [theme](QWidget* w) { static_cast<ThemeBlock*>(w)->set(theme); }},
         tapRow(QStringLiteral("vistas"), QStringLiteral("Vistas automáticas"), m.viewsSubtitle, kEye, Trail::chevron,
                [self] { if (self) self->pickVisibleViews(); }),
         switchRow(QStringLiteral("conchas"), QStringLiteral("Conchas y obras en el Jardín"),
                   QStringLiteral("Botellas en la orilla, el contador de conchas y las obras de la isla. Apagarlo no "
                                  "borra nada"),
                   kSparkle, m.shellsOn, [self](bool on) {
                       if (self && self->m_app) self->m_app->setShellsEnabled(on);
                   }),
         tapRow(QStringLiteral("dia-noche"), QStringLiteral("Día y noche en la isla"), m.daylightSubtitle, kSunHorizon,
                Trail::chevron, [self] {
                    if (self) showDaylightDialog(self);
                }),
         switchRow(QStringLiteral("isla-movimiento"), QStringLiteral("Isla siempre en movimiento"), m.motionSubtitle,
                   kIsland, m.islandMotion, [self](bool on) {
                       if (self && self->m_app) self->m_app->setIslandMotionAlways(on);
                   })});

    sections << section(QStringLiteral("seccion-habitos"), QStringLiteral("Hábitos"),
                        {tapRow(QStringLiteral("momentos"), QStringLiteral("Momentos del día"), m.momentsSubtitle,
                                kMoments, Trail::chevron, [self] {
                                    if (self) openPage(self, [](QWidget* context) { return new HabitMomentsPage(context); });
                                })});

    sections << section(QStringLiteral("seccion-avisos"), QStringLiteral("Avisos"),
                        {tapRow(QStringLiteral("recordatorio"), QStringLiteral("Recordatorio al poner fecha"),
                                m.reminderSubtitle, kBellRinging, Trail::chevron,
                                [self] { if (self) self->pickReminderOffset(); }),
                         tapRow(QStringLiteral("actividad"), QStringLiteral("Actividad en listas compartidas"),
                                m.activitySubtitle, kUsers, Trail::chevron, [self] { if (self) self->pickActivity(); })});

    sections << section(
        QStringLiteral("seccion-datos"), QStringLiteral("Tus datos"),
        {tapRow(QStringLiteral("calendario"), QStringLiteral("Ver en tu calendario"),
                QStringLiteral("Google Calendar, Outlook…"), kCalendarDots, Trail::none,
                [self] { if (self) openSlot(self, settingsSlots().calendarFeed, QStringLiteral("Ver en tu calendario")); }),
         tapRow(QStringLiteral("importar"), QStringLiteral("Importar"), {}, kDownload, Trail::none,
                [self] { if (self) openSlot(self, settingsSlots().importChooser, QStringLiteral("Importar")); }),
         tapRow(QStringLiteral("exportar"), QStringLiteral("Exportar"), {}, kUpload, Trail::none,
                [self] { if (self) openSlot(self, settingsSlots().exportFlow, QStringLiteral("Exportar")); })});

    QList<KeyedColumn::Entry> integrations{
        tapRow(QStringLiteral("tokens"), QStringLiteral("Tokens de API"),
               QStringLiteral("Para tus scripts y atajos (REST o MCP)"), kCode, Trail::chevron,
               [self] { if (self) openSlot(self, settingsSlots().apiTokensPage, QStringLiteral("Tokens de API")); }),
        tapRow(QStringLiteral("webhooks"), QStringLiteral("Webhooks"),
               QStringLiteral("Avisar a otro servicio de cada cambio"), kWebhooks, Trail::chevron,
               [self] { if (self) openSlot(self, settingsSlots().webhooksPage, QStringLiteral("Webhooks")); })};
    if (m.showAgents)
        integrations << tapRow(QStringLiteral("agentes"), QStringLiteral("Agentes"),
                               QStringLiteral("Usuarios como Tordo y sus tokens"), kRobot, Trail::chevron,
                               [self] { if (self) openSlot(self, settingsSlots().agentsPage, QStringLiteral("Agentes")); });
    sections << section(QStringLiteral("seccion-integraciones"), QStringLiteral("Integraciones"), integrations);

    const QString serverTitle = m.serverTitle;
    const QString serverLine = m.serverLine;
    QList<KeyedColumn::Entry> device{
        {keys::settingsRow(u"servidor"),
         [self, serverTitle, serverLine] {
             auto* tile = new KitListTile(serverTitle, serverLine, kServer,
                                          trailingGlyph(kRefresh, [](const TolvaTokens& t) { return t.inkMuted; },
                                                        QStringLiteral("Sincronizar ahora")));
             tile->setObjectName(keys::settingsRow(u"servidor"));
             tile->setCursor(Qt::PointingHandCursor);
             QObject::connect(tile, &QAbstractButton::clicked, tile, [self] { if (self) self->syncNow(); });
             return tile;
         },
         [serverTitle, serverLine](QWidget* w) {
             auto* tile = static_cast<KitListTile*>(w);
             tile->setText(serverTitle);
             tile->setSubtitle(serverLine);
         }}};
    if (settingsSlots().autostart) {
#ifdef Q_OS_WIN
        const QString title = QStringLiteral("Iniciar con Windows");
        const QString subtitle = QStringLiteral("Arranca automáticamente al encender el PC");
#else
        const QString title = QStringLiteral("Iniciar con la sesión");
        const QString subtitle = QStringLiteral("Arranca automáticamente al entrar en el escritorio");
#endif
        device << switchRow(QStringLiteral("inicio"), title, subtitle, kPower, m_autostart,
                            [self](bool on) { if (self) self->setAutostart(on); });
    }
    sections << section(QStringLiteral("seccion-equipo"), QStringLiteral("Este equipo"), device);

    sections << KeyedColumn::Entry{QStringLiteral("seccion-salir"),
                                   [self] {
                                       auto* row = new CardDangerRow(QStringLiteral("Cerrar sesión"));
                                       row->setObjectName(keys::settingsRow(u"cerrar-sesion"));
                                       QObject::connect(row, &QAbstractButton::clicked, row,
                                                        [self] { if (self) self->signOut(); });
                                       return new TolvaCard(row, QMargins(0, 0, 0, 0), 16, false);
                                   },
                                   {},
                                   24};
    sections << KeyedColumn::Entry{QStringLiteral("ajustes-pie"), [] { return footer(); }, {}, 28};
    m_column->setEntries(sections);
}

void SettingsScreen::showSnack(const QString& text) {
    SnackbarRequest request;
    request.text = text;
    SnackbarHost::of(this)->show(request);
}

// ---- account ------------------------------------------------------------------------------

void SettingsScreen::promptRename() {
    if (!m_app || !m_model.signedIn) return;
    QPointer<SettingsScreen> self(this);
    PromptOptions o;
    o.initial = m_model.name;
    promptText(
        this, QStringLiteral("Tu nombre"),
        [self](std::optional<QString> typed) {
            if (!self || !typed) return;
            const QString name = typed->trimmed();
            if (name.isEmpty()) return;
            self->rename(name);
        },
        o);
}

QCoro::Task<> SettingsScreen::rename(QString name) {
    QPointer<SettingsScreen> self(this);
    QPointer<AppController> app = m_app;
    if (!app) co_return;
    std::optional<QString> failure;
    try {
        co_await app->rename(name);
    } catch (...) {
        failure = errorText(std::current_exception(), QStringLiteral("No se pudo cambiar el nombre."));
    }
    if (failure && self) self->showSnack(*failure);
}

void SettingsScreen::changePassword() {
    if (!m_app) return;
    const Theme& th = activeTheme();
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto* current = new PasswordField(QStringLiteral("Contraseña actual (si tienes)"));
    current->setObjectName(keys::passwordCurrent());
    auto* fresh = new PasswordField(QStringLiteral("Nueva contraseña"), true);
    fresh->setObjectName(keys::passwordNew());
    // Enter in a field does not close the dialog.
    current->setOnSubmitted([](const QString&) {});
    fresh->setOnSubmitted([](const QString&) {});
    v->addWidget(current);
    v->addWidget(fresh);
    auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
    cancel->setObjectName(keys::passwordCancel());
    auto* save = dialogButton(ButtonVariant::filled, QStringLiteral("Guardar"));
    save->setObjectName(keys::passwordSave());
    DialogSurface* dialog = alertDialog(QStringLiteral("Contraseña"), content, {cancel, save});
    dialog->setPreferredWidth(400);
    QPointer<PasswordField> currentField(current), freshField(fresh);
    // The typed passwords are read once, when "Guardar" closes the dialog, and travel only to the call.
    auto typed = std::make_shared<std::pair<QString, QString>>();
    connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog, false); });
    connect(save, &QAbstractButton::clicked, dialog, [dialog, typed, currentField, freshField] {
        if (currentField) typed->first = currentField->text();
        if (freshField) typed->second = freshField->text();
        closeRoute(dialog, true);
    });
    (void)th;
    OverlayOptions o;
    o.barrier = TolvaTokens::of(this).scrim;
    o.initialFocus = current->lineEdit();
    QPointer<SettingsScreen> self(this);
    OverlayHost::of(this)->push(dialog, o, [self, typed](RouteResult r) {
        const bool ok = r && r->toBool();
        std::pair<QString, QString> values;
        std::swap(values, *typed);
        if (!ok || !self) return;
        std::optional<QString> currentPassword;
        if (!values.first.isEmpty()) currentPassword = values.first;
        self->sendPassword(currentPassword, values.second);
    });
}

QCoro::Task<> SettingsScreen::sendPassword(std::optional<QString> current, QString fresh) {
    QPointer<SettingsScreen> self(this);
    QPointer<AppController> app = m_app;
    if (!app) co_return;
    QString said = QStringLiteral("Contraseña guardada. Se han cerrado las demás sesiones.");
    try {
        co_await app->changePassword(std::move(current), std::move(fresh));
    } catch (...) {
        said = errorText(std::current_exception(), QStringLiteral("No se pudo cambiar la contraseña."));
    }
    if (self) self->showSnack(said);
}

// ---- preference dialogs -----------------------------------------------------------------

namespace {

// The visible-views dialog's body: one switch per smart view, following the controller.
class VisibleViewsBody : public QWidget {
public:
    VisibleViewsBody() {
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        const QList<IconGlyph> icons{IconGlyph{0xE473}, IconGlyph{0xE7B5}, IconGlyph{0xE46B}, IconGlyph{0xE4C3},
                                     IconGlyph{0xE011}};
        int i = 0;
        for (const SmartViewLabel& view : settingsSmartViews()) {
            auto* sw = new KitSwitch(true);
            auto* row = new KitListTile(view.label, {}, icons.value(i++), sw);
            row->setObjectName(keys::visibleViewSwitch(view.key));
            const QString key = view.key;
            auto toggle = [this, sw, key](bool on) {
                if (auto* app = AppScope::read<AppController>(this)) app->setViewHidden(key, !on);
                const QSignalBlocker block(sw);
                sw->setChecked(on);
            };
            connect(sw, &QAbstractButton::clicked, this, [sw, toggle] { toggle(sw->isChecked()); });
            connect(row, &QAbstractButton::clicked, this, [sw, toggle] { toggle(!sw->isChecked()); });
            m_switches.insert(key, sw);
            v->addWidget(row);
        }
        const Theme& th = activeTheme();
        auto* note = plainLabel(QStringLiteral("Ocultarlas no borra nada: vuelve a activarlas cuando quieras."),
                                th.text.bodySmall.withSize(12).withColor(th.tokens.inkFaint));
        note->setContentsMargins(16, 8, 16, 0);
        v->addWidget(note);
        AppScope::of<AppController>(this, [this] { refresh(); });
        refresh();
    }

private:
    void refresh() {
        auto* app = AppScope::read<AppController>(this);
        if (!app) return;
        const QStringList hidden = app->hiddenViews();
        for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
            const QSignalBlocker block(it.value());
            it.value()->setChecked(!hidden.contains(it.key()));
        }
    }
    QHash<QString, KitSwitch*> m_switches;
};

}  // namespace

void SettingsScreen::pickVisibleViews() {
    auto* done = dialogButton(ButtonVariant::filled, QStringLiteral("Listo"));
    done->setObjectName(keys::visibleViewsDone());
    auto* body = new VisibleViewsBody;
    DialogSurface* dialog = alertDialog(QStringLiteral("Vistas automáticas"), body, {done});
    dialog->setPreferredWidth(360);
    connect(done, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    OverlayOptions o;
    o.barrier = TolvaTokens::of(this).scrim;
    OverlayHost::of(this)->push(dialog, o, {});
}

void SettingsScreen::pickReminderOffset() {
    if (!m_app || !m_app->store()) return;
    int current = -1;
    // The chooser's own read: a failure is told once and the chooser does not open.
    if (!m_app->guardReads([&] {
            current = storedReminderOffset(m_app->store()->meta(QStringLiteral("auto_reminder"))).value_or(-1);
        }))
        return;
    QPointer<SettingsScreen> self(this);
    showChoices(
        this,
        [current](QWidget*) {
            const Theme& th = activeTheme();
            QList<QWidget*> rows;
            auto* note = plainLabel(QStringLiteral("Se añade solo a las tareas que reciben fecha y no tienen "
                                                   "recordatorios. Las que no tienen hora avisan a las 9:00."),
                                    th.text.bodySmall.withSize(12).withColor(th.tokens.inkFaint));
            note->setContentsMargins(24, 0, 24, 8);
            rows << note;
            for (const ReminderOffsetChoice& c : reminderOffsetChoices())
                rows << choiceTile(keys::reminderOffsetChoice(c.minutes), c.label, {}, c.minutes == current, c.minutes);
            return rows;
        },
        [self](RouteResult r) {
            if (!r || !self || !self->m_app) return;
            const int minutes = r->toInt();
            self->m_app->setAutoReminderOffset(minutes < 0 ? std::nullopt : std::optional<int>(minutes));
        },
        ChoicesOptions{QStringLiteral("Recordatorio al poner fecha")});
}

void SettingsScreen::pickActivity() {
    if (!m_app || !m_app->store()) return;
    QString current;
    if (!m_app->guardReads([&] { current = storedActivity(m_app->store()->meta(QStringLiteral("activity_notify"))); }))
        return;
    QPointer<SettingsScreen> self(this);
    showChoices(
        this,
        [current](QWidget*) {
            QList<QWidget*> rows;
            for (const ActivityChoice& c : activityChoices())
                rows << choiceTile(keys::activityChoice(c.key), c.title, c.subtitle, c.key == current, c.key);
            return rows;
        },
        [self](RouteResult r) {
            if (!r || !self || !self->m_app) return;
            self->m_app->setActivityNotifications(r->toString());
        },
        ChoicesOptions{QStringLiteral("Avisarme de")});
}

// ---- this device ---------------------------------------------------------------------------

void SettingsScreen::syncNow() {
    if (!m_app) return;
    if (SyncEngine* engine = m_app->syncEngine()) engine->sync(true);
    m_app->refreshServerInfo();
}

void SettingsScreen::setAutostart(bool on) {
    const std::shared_ptr<Autostart> autostart = settingsSlots().autostart;
    if (!autostart) return;
    // Only a change that was made moves the switch; a failure was logged by the service.
    if (autostart->setEnabled(on)) m_autostart = on;
    refresh();
}

void SettingsScreen::signOut() {
    if (!m_app) return;
    SyncEngine* engine = m_app->syncEngine();
    const SignOutQuestion q = SignOutQuestion::of(engine ? engine->pending() : 0);
    QPointer<SettingsScreen> self(this);
    confirm(
        this, q.confirmLabel, q.title,
        [self](bool yes) {
            if (!yes || !self) return;
            signOutFrom(self, self->m_app);
        },
        ConfirmOptions{q.message, q.destructive});
}

namespace {

QCoro::Task<> logoutNow(QPointer<AppController> app) {
    if (!app) co_return;
    co_await app->logout();
}

}  // namespace

void signOutFrom(QWidget* context, AppController* app) {
    if (!context) return;
    QPointer<AppController> controller(app);
    QPointer<QWidget> window(context->window());
    // The outermost navigator of the window.
    QPointer<Navigator> root;
    for (Navigator* nav : window->findChildren<Navigator*>())
        if (!Navigator::of(nav->parentWidget())) root = nav;
    if (OverlayHost* host = OverlayHost::of(window)) {
        while (host->depth() > 0) {
            Route* top = host->top();
            if (!top) break;
            top->close();
        }
    }
    if (root)
        while (root->pop()) {
        }
    logoutNow(controller);
}

}  // namespace verdanel
