/*
 * Asks for a name and an emoji in a dialog, both for new areas or lists and for editing existing
 * ones, and runs the flow that creates an area from the answer. The dialog stores nothing itself:
 * it hands a NewListResult to `done`, and the caller writes it. createAreaFlow() is such a caller,
 * and it reports the new id, or nullopt, through its own callback.
 */
#include "ui/spaces/area_composer.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/emoji_picker.h"
#include "ui/kit/icon_tile_button.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"

// Lets the type travel in a QVariant. The macro has to stand at global scope, hence the qualified
// name.
Q_DECLARE_METATYPE(verdanel::NewListResult)

namespace verdanel {

namespace {

constexpr IconGlyph kListGlyph{0xE2F3};
constexpr IconGlyph kAreaGlyph{0xE467};

// Both sizes are rounded: 24 / 0.68 is 35.3, passed as 35, and 22 × 0.8 is 17.6, passed as 18.
void showTileEmoji(IconTileButton* tile, const QString& emoji, bool isList) {
    // The emoji at 24: its tile is 24 / 0.68 wide.
    tile->setEmoji(emoji, 35);
    // The space's own icon box at 22 draws its glyph at 0.8 of it.
    tile->setGlyph(isList ? kListGlyph : kAreaGlyph, 18);
}

}  // namespace

Route* showAreaComposerDialog(QWidget* context, std::function<void(std::optional<NewListResult>)> done,
                              const AreaComposerOptions& options) {
    // The presence of a name decides, so an empty one also counts as editing. The title then
    // ignores `isList`, which still picks the placeholder and the glyph.
    const bool editing = options.initialName.has_value();
    const QString title = editing          ? QStringLiteral("Nombre e icono")
                          : options.isList ? QStringLiteral("Nueva lista")
                                           : QStringLiteral("Nueva área");
    auto* content = new QWidget;
    content->setFixedWidth(352);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* tile = new IconTileButton(44);
    tile->setObjectName(keys::areaComposerIcon());
    tile->setToolTip(plainToolTip(QStringLiteral("Elegir emoji")));
    showTileEmoji(tile, options.initialEmoji.value_or(QString()), options.isList);
    row->addWidget(tile);
    auto* field = new QLineEdit(options.initialName.value_or(QString()));
    field->setObjectName(keys::areaComposerName());
    field->setPlaceholderText(options.isList ? QStringLiteral("Nombre (p. ej. Compra, Lecturas…)")
                                             : QStringLiteral("Nombre (p. ej. Casa, Trabajo…)"));
    field->setAccessibleName(QStringLiteral("Nombre"));
    row->addWidget(field, 1);

    auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
    cancel->setObjectName(keys::areaComposerCancel());
    auto* ok = dialogButton(ButtonVariant::filled, editing ? QStringLiteral("Guardar") : QStringLiteral("Crear"));
    ok->setObjectName(keys::areaComposerSubmit());
    DialogSurface* dialog = alertDialog(title, content, {cancel, ok});
    dialog->setObjectName(keys::areaComposer());

    // Answered while the dialog is open: it stays with what was typed when the store refused the
    // change (the controller's message says why).
    const WrittenAnswer<NewListResult> answer(std::move(done));
    // The button and the Return key share this path. A name of spaces alone is ignored and the
    // dialog stays; a tile without an emoji is answered as nullopt, not as an empty string.
    const auto submit = [dialog, field, tile, answer] {
        const QString name = field->text().trimmed();
        if (name.isEmpty()) return;
        std::optional<QString> emoji;
        if (!tile->emoji().isEmpty()) emoji = tile->emoji();
        answer.submit(dialog, NewListResult{name, emoji});
    };
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    QObject::connect(ok, &QAbstractButton::clicked, dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    // Copied because `options` is a reference that may be gone when the tile is clicked.
    const bool isList = options.isList;
    QObject::connect(tile, &QAbstractButton::clicked, dialog, [tile, isList] {
        const QString current = tile->emoji();
        QPointer<IconTileButton> guard(tile);
        pickEmoji(tile, current.isEmpty() ? std::nullopt : std::optional<QString>(current),
                  [guard, isList](std::optional<QString> chosen) {
                      // The tile may be destroyed while the picker is open, hence the guard. No
                      // choice leaves the tile as it was.
                      if (guard && chosen) showTileEmoji(guard, *chosen, isList);
                  });
    });

    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.initialFocus = field;
    return OverlayHost::of(context)->push(dialog, o, answer.dismissed());
}

void createAreaFlow(QWidget* context, std::function<void(std::optional<QString>)> done) {
    // The context may be destroyed before the answer comes; without it no controller can be found,
    // and the flow ends with nullopt.
    QPointer<QWidget> guard(context);
    showAreaComposerDialog(context, [guard, done](std::optional<NewListResult> result) {
        AppController* controller = guard ? AppScope::read<AppController>(guard) : nullptr;
        if (!result || !controller) {
            if (done) done(std::nullopt);
            return;
        }
        const QString id = controller->createArea(result->name, result->emoji);
        // `done` is not called here, since a later attempt in the same dialog can still bring the
        // answer. An empty id without a failed write does end the flow, with nullopt.
        if (id.isEmpty() && controller->storeWriteFailed()) return;  // the composer stays open
        // Groups the sidebar by area once the creation went through, and leaves the setting
        // unwritten when it already has that value.
        if (controller->sidebarGroupMode() != QLatin1String("area"))
            controller->setSidebarGroupMode(QStringLiteral("area"));
        if (done) done(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
}

}  // namespace verdanel
