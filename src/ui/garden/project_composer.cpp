/*
 * Asks for a new project's name and optional area in a dialog, then creates the project and opens
 * it. plantProject shows the dialog and receives the draft; showProjectComposerDialog builds the
 * form and hands its answer over through WrittenAnswer. The area button, its menu and the submit
 * action share one AreaChoice, so a pick in the menu is what the draft carries. Menus and the area
 * flow answer later, so their callbacks check that the dialog still exists before touching it.
 */
#include "ui/garden/project_composer.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/menus.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"
#include "ui/spaces/area_composer.h"

// Lets a ProjectDraft travel in a QVariant. The macro has to stand outside any namespace, hence
// the qualified name.
Q_DECLARE_METATYPE(verdanel::ProjectDraft)

namespace verdanel {

namespace {

constexpr IconGlyph kAreaGlyph{0xE467};
constexpr IconGlyph kNoAreaGlyph{0xE32A};
constexpr IconGlyph kAddGlyph{0xE3D5};
// The menu value that means "make a new area". It shares one value space with the area ids and the
// empty value of "Sin área", so it must differ from both.
const QString kNewArea = QStringLiteral("+");

// A `panel` box with a 1 px `border` outline and radius 10.
class OutlinedBox : public QWidget {
public:
    explicit OutlinedBox(int size) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintOutlinedBox(p, QRectF(rect()), 10, t.panel, t.border);
    }
};

// The areas the composer offers: those the user may edit, read afresh.
QList<TaskList> editableAreas(QWidget* context) {
    // Without a controller in scope the list stays empty, and the menu then offers just "Sin área"
    // and "Nueva área…".
    QList<TaskList> out;
    if (auto* c = AppScope::read<AppController>(context))
        for (const TaskList& a : c->areas())
            if (a.canEdit()) out.append(a);
    return out;
}

// The area drop-down: its button shows the chosen area, a menu offers the choices.
struct AreaChoice {
    // Empty means no area.
    std::optional<QString> areaId;
    // Becomes null when the button is destroyed, since callbacks holding this struct may outlast
    // it.
    QPointer<KitButton> button;

    // The chosen area when it is still offered, else "Sin área".
    void show(QWidget* context) {
        QString label = QStringLiteral("Sin área");
        bool offered = false;
        for (const TaskList& a : editableAreas(context))
            if (areaId && a.id == *areaId) {
                label = a.displayName();
                offered = true;
            }
        // Drops an id that is no longer editable, so the draft cannot carry an area other than the
        // one on the button: with "Sin área" showing, areaId is empty.
        if (!offered) areaId.reset();
        if (button) {
            button->setText(label);
            // Must follow setText, which can turn an ampersand into a shortcut: "R&D" would
            // otherwise claim Alt+D.
            button->setShortcut(QKeySequence());  // the area's name as written
        }
    }
};

}  // namespace

Route* showProjectComposerDialog(QWidget* context, const std::optional<QString>& areaId,
                                 std::function<void(std::optional<ProjectDraft>)> done) {
    const TolvaTokens t = TolvaTokens::of(context);
    auto* content = new QWidget;
    content->setFixedWidth(400);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Exists only to choose the glyph's look; it is not the project being created.
    TaskList sample;
    sample.kind = QStringLiteral("project");
    sample.status = QStringLiteral("growing");
    auto* glyphBox = new OutlinedBox(44);
    auto* glyph = new ListGlyph(sample, 24, false, glyphBox);
    // The box has no layout, so the glyph is centred by hand: a 24 by 24 hint puts it at (10, 10).
    glyph->move((44 - glyph->sizeHint().width()) / 2, (44 - glyph->sizeHint().height()) / 2);
    row->addWidget(glyphBox);
    auto* field = new QLineEdit;
    field->setObjectName(keys::projectComposerName());
    field->setPlaceholderText(QStringLiteral("Nombre del proyecto"));
    field->setAccessibleName(QStringLiteral("Nombre del proyecto"));
    row->addWidget(field, 1);
    column->addLayout(row);

    column->addWidget(fieldCaption(QStringLiteral("Área")));
    // Shared ownership, because the lambdas below run after this function has returned and must
    // all see the same choice.
    auto choice = std::make_shared<AreaChoice>();
    choice->areaId = areaId;
    auto* areaButton = dialogButton(ButtonVariant::outlined, QString());
    areaButton->setObjectName(keys::projectComposerArea());
    choice->button = areaButton;
    // Uses `context`, as the button is not in any window yet. A preset area that the user may not
    // edit is dropped here already.
    choice->show(context);
    column->addWidget(areaButton, 0, Qt::AlignLeft);
    column->addWidget(plainLabel(QStringLiteral("Fechas, KPI y cuaderno se añaden después desde su cabecera."),
                                 activeTheme().text.bodySmall.withColor(t.inkFaint)));

    auto* cancel = dialogButton(ButtonVariant::text, QStringLiteral("Cancelar"));
    cancel->setObjectName(keys::projectComposerCancel());
    auto* ok = dialogButton(ButtonVariant::filled, QStringLiteral("Plantar"));
    ok->setObjectName(keys::projectComposerSubmit());
    DialogSurface* dialog = alertDialog(QStringLiteral("Plantar proyecto"), content, {cancel, ok});
    dialog->setObjectName(keys::projectComposer());

    // Answered while the dialog is open: it stays with what was typed when the store refused it.
    const WrittenAnswer<ProjectDraft> answer(std::move(done));
    const auto submit = [dialog, field, choice, answer] {
        // "  Huerta  " is sent as "Huerta". A name of spaces alone becomes empty, and the dialog
        // simply stays open.
        const QString name = field->text().trimmed();
        if (name.isEmpty()) return;
        // The area is read at this moment, so the latest pick counts and not the one the dialog
        // opened with.
        answer.submit(dialog, ProjectDraft{name, choice->areaId});
    };
    // Using the dialog as the context object ends these connections with it, so the captured raw
    // pointers are not used after it is gone.
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    QObject::connect(ok, &QAbstractButton::clicked, dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    QObject::connect(areaButton, &QAbstractButton::clicked, dialog, [dialog, areaButton, choice, t] {
        // Built again on every click, so areas added or changed since the last opening are in the
        // menu.
        QList<MenuEntry> entries;
        MenuEntry none = menuItem(QString(), kNoAreaGlyph, QStringLiteral("Sin área"));
        none.row.checked = !choice->areaId;
        entries.append(none);
        for (const TaskList& a : editableAreas(dialog)) {
            MenuEntry e = menuItem(a.id, kAreaGlyph, a.displayName());
            e.row.checked = choice->areaId == a.id;
            entries.append(e);
        }
        entries.append(menuItem(kNewArea, kAddGlyph, QStringLiteral("Nueva área…"), t.accent));
        // The menu's answer comes after this lambda has returned, when the dialog may already be
        // closed.
        QPointer<DialogSurface> guard(dialog);
        showMenuAt(areaButton, areaButton->mapToGlobal(QPoint(0, areaButton->height())), entries,
                   [guard, choice](const QString& value) {
                       if (!guard) return;
                       if (value == kNewArea) {
                           createAreaFlow(guard, [guard, choice](std::optional<QString> id) {
                               if (!guard) return;
                               // Without an id, when no area came out of the flow, the earlier
                               // choice stands.
                               if (id) choice->areaId = *id;
                               // Reads the areas again, so the new one is found and its name
                               // reaches the button.
                               choice->show(guard);
                           });
                           return;
                       }
                       // The empty value belongs to "Sin área" and is stored as no area, not as an
                       // area with an empty id.
                       choice->areaId = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
                       choice->show(guard);
                   });
    });

    OverlayOptions o;
    o.barrier = t.scrim;
    o.initialFocus = field;
    // answer.dismissed() is handed to the host along with the route, so closing without a submit
    // is covered by the same answer object.
    return OverlayHost::of(context)->push(dialog, o, answer.dismissed());
}

void plantProject(QWidget* context, std::function<void(const ViewRef&)> onOpen, const std::optional<QString>& areaId) {
    // Both pointers are weak because the dialog can stay open for long; if the controller or the
    // calling widget goes meanwhile, the draft is dropped.
    QPointer<AppController> controller(AppScope::read<AppController>(context));
    QPointer<QWidget> guard(context);
    showProjectComposerDialog(context, areaId, [guard, controller, onOpen](std::optional<ProjectDraft> draft) {
        if (!draft || !guard || !controller) return;
        const QString id = controller->createProject(draft->name, draft->areaId);
        // An empty id means that no project was created, so there is nothing to open.
        if (id.isEmpty()) return;
        if (onOpen) onOpen(ViewRef(ListViewRef{id}));
    });
}

}  // namespace verdanel
