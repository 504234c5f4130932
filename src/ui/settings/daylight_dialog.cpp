/*
 * Edits the day-and-night setting as a draft and hands it to the controller on saving. The
 * controls write into m_draft and then call refresh(), which derives the texts, the visible half
 * and the save button's state from it, so the widgets hold no setting of their own.
 * showDaylightDialog puts the body and its buttons into an overlay; the save button lies outside
 * the body and therefore has to be passed in through setSaveButton. Cancelling closes the route
 * and the draft is lost with the body.
 */
#include "ui/settings/daylight_dialog.h"

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/theme.h"
#include "ui/kit/time_picker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verdanel {

namespace {

constexpr int kWidth = 420;

TextStyle smallText(const QColor& color) { return activeTheme().text.bodySmall.withSize(12).withColor(color); }

}  // namespace

_DaylightDialog::_DaylightDialog(AppController* app, QWidget* parent) : QWidget(parent), m_app(app) {
    // The user's time zone goes into the draft along with the stored setting. Without a user there
    // is no zone to pass, and without a controller the draft starts from a default
    // DaylightSetting.
    if (app && app->user()) m_draft = DaylightDraft::of(app->daylight(), app->user()->timezone);
    else m_draft = DaylightDraft::of(app ? app->daylight() : DaylightSetting{}, std::nullopt);
    const Theme& th = activeTheme();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(plainLabel(QStringLiteral("La isla se hace de día, atardece y se hace de noche con tu hora, no con el "
                                           "tema de la app."),
                            smallText(th.tokens.inkMuted)));
    v->addSpacing(16);
    // The items carry the bools true and false as their values, which is what lets the callback
    // store the choice with toBool().
    m_mode = new DioramaSwitch({DioramaItem{std::nullopt, keys::daylightModePlace(), QStringLiteral("Según mi lugar"), true},
                                DioramaItem{std::nullopt, keys::daylightModeHours(), QStringLiteral("Horas fijas"), false}},
                               m_draft.byPlace,
                               [this](const QVariant& value) {
                                   m_draft.byPlace = value.toBool();
                                   refresh();
                               },
                               true);
    v->addWidget(m_mode);
    v->addSpacing(16);

    m_placeBox = new QWidget;
    auto* pv = new QVBoxLayout(m_placeBox);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(8);
    pv->addWidget(fieldCaption(QStringLiteral("Lugar")));
    m_place = new QComboBox;
    m_place->setObjectName(keys::daylightPlace());
    // Filled and set before the signal is connected: adding items to an empty combo box selects
    // the first one, and that change would otherwise overwrite m_draft.place. setCurrentText
    // selects only a text that is in the list, so the draft's place has to be among placeNames().
    m_place->addItems(m_draft.placeNames());
    m_place->setCurrentText(m_draft.place);
    connect(m_place, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        m_draft.place = name;
        refresh();
    });
    pv->addWidget(m_place);
    m_today = plainLabel({}, smallText(th.tokens.inkMuted));
    m_today->setObjectName(keys::daylightToday());
    pv->addWidget(m_today);
    v->addWidget(m_placeBox);

    // Both halves are built once and kept; refresh() shows one of them, so switching back and
    // forth loses neither the place nor the hours.
    m_hoursBox = new QWidget;
    auto* hv = new QVBoxLayout(m_hoursBox);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_sunrise = dialogButton(ButtonVariant::outlined, {});
    m_sunrise->setObjectName(keys::daylightSunrise());
    m_sunset = dialogButton(ButtonVariant::outlined, {});
    m_sunset->setObjectName(keys::daylightSunset());
    m_sunrise->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_sunset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_sunrise, &QAbstractButton::clicked, this, [this] { _pick(true); });
    connect(m_sunset, &QAbstractButton::clicked, this, [this] { _pick(false); });
    buttons->addWidget(m_sunrise, 1);
    buttons->addWidget(m_sunset, 1);
    hv->addLayout(buttons);
    m_note = plainLabel({}, smallText(th.tokens.inkMuted));
    m_note->setObjectName(keys::daylightNote());
    hv->addWidget(m_note);
    v->addWidget(m_hoursBox);
    // Fills the labels and buttons created empty above. m_save is still null at this point, so the
    // button's state follows in setSaveButton.
    refresh();
}

// Meant to be called once, since each call adds another connection to save(). The refresh gives
// the button the state of a draft that was already evaluated in the constructor.
void _DaylightDialog::setSaveButton(KitButton* save) {
    m_save = save;
    connect(save, &QAbstractButton::clicked, this, &_DaylightDialog::save);
    refresh();
}

void _DaylightDialog::refresh() {
    const Theme& th = activeTheme();
    m_mode->setValue(m_draft.byPlace);
    m_placeBox->setVisible(m_draft.byPlace);
    m_hoursBox->setVisible(!m_draft.byPlace);
    if (m_draft.byPlace) {
        // Dereferencing `place` relies on draft() filling it in this mode, so the line has to stay
        // inside the byPlace branch.
        const DaylightSetting d = m_draft.draft();
        m_today->setText(daylightTodayLine(*d.place, m_app ? m_app->clock().nowUtc() : QDateTime::currentDateTimeUtc()));
    }
    // Written in both modes, so the hours are already right when the user switches to them.
    m_sunrise->setText(QStringLiteral("Amanece · ") + _hhmm(m_draft.sunrise));
    m_sunset->setText(QStringLiteral("Anochece · ") + _hhmm(m_draft.sunset));
    const bool valid = m_draft.valid();
    m_note->setText(valid ? QStringLiteral("La hora antes de anochecer, la isla atardece.")
                          : QStringLiteral("Tiene que amanecer antes de anochecer."));
    // Only the palette's text colour changes, so the label keeps its font while the note turns
    // into a warning and back.
    QPalette pal = m_note->palette();
    pal.setColor(QPalette::WindowText, valid ? th.tokens.inkMuted : th.tokens.danger);
    m_note->setPalette(pal);
    if (m_save) m_save->setEnabled(valid);
    // Showing the other half changes the size this body needs. The layout around it has to hear of
    // that for the dialog to follow.
    updateGeometry();
}

void _DaylightDialog::_pick(bool sunrise) {
    // Times are minutes since midnight: 1170 opens the picker at 19:30, and 19 * 60 + 30 stores
    // 1170 again.
    const int minutes = sunrise ? m_draft.sunrise : m_draft.sunset;
    // The picker answers later, when this dialog may already be closed, so the callback goes
    // through a guarded pointer. No time means no choice, and the draft stays as it was.
    QPointer<_DaylightDialog> self(this);
    showTimePicker(this, QTime(minutes / 60, minutes % 60), [self, sunrise](std::optional<QTime> time) {
        if (!time || !self) return;
        (sunrise ? self->m_draft.sunrise : self->m_draft.sunset) = time->hour() * 60 + time->minute();
        self->refresh();
    });
}

void _DaylightDialog::save() {
    // Tested here as well as on the button, because save() is public and can be called without a
    // click.
    if (!m_draft.valid()) return;
    if (m_app) m_app->setDaylight(m_draft.draft());
    // Comes last, as the route takes this widget with it. Without a controller the dialog still
    // closes, with nothing stored.
    closeRoute(this);
}

void showDaylightDialog(QWidget* context) {
    auto* body = new _DaylightDialog(AppScope::read<AppController>(context));
    auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
    auto* save = dialogButton(ButtonVariant::filled, QStringLiteral("Guardar"));
    save->setObjectName(keys::daylightSave());
    DialogSurface* dialog = alertDialog(QStringLiteral("Día y noche en la isla"), body, {cancel, save});
    body->setSaveButton(save);
    // The content is 420 wide inside the dialog's sides of 24.
    dialog->setPreferredWidth(kWidth + 48);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    // The place half and the hours half differ in height, so the dialog has to resize when the
    // mode changes.
    o.followContent = true;
    OverlayHost::of(context)->push(dialog, o, {});
}

}  // namespace verdanel
