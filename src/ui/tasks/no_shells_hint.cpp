/*
 * Builds a card with a question, an explanation and two buttons, and passes the answer for one
 * list on to the controller. The only state it keeps is the list id. It neither hides nor disables
 * itself after a click: taking the card away is left to the page that shows it, once the
 * controller's state has changed.
 */
#include "ui/tasks/no_shells_hint.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/resource_icon.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"

namespace verdanel {

NoShellsHint::NoShellsHint(const QString& listId, int hPad, QWidget* parent) : QWidget(parent), m_listId(listId) {
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(hPad, 0, hPad, 12);
    outer->setSpacing(0);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new ResourceIcon(Resource::shell, 24), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    col->addWidget(plainLabel(QStringLiteral("¿Quitar las conchas de esta lista?"),
                              th.text.bodyMedium.withSize(14).withWeight(700).withColor(t.ink)));
    col->addWidget(plainLabel(
        QStringLiteral("Sueles marcar muchas tareas de aquí a la vez, como en una lista de la compra, y cada una "
                       "suma conchas aunque apenas cueste. Si las quitas, completar tareas de esta lista dejará de "
                       "darte conchas; tus otras listas siguen igual. Puedes cambiarlo cuando quieras en los "
                       "ajustes de la lista."),
        th.text.bodySmall.withSize(12).withColor(t.inkMuted)));
    col->addSpacing(6);
    auto* buttons = new QWidget;
    // The buttons wrap, so the second one can drop to a new line when the card is narrow.
    auto* flow = new FlowLayout(buttons, 8, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* yes = dialogButton(ButtonVariant::filled, QStringLiteral("Quitar conchas"));
    yes->setObjectName(keys::noShellsYes());
    auto* no = dialogButton(ButtonVariant::text, QStringLiteral("Mantenerlas"));
    no->setObjectName(keys::noShellsNo());
    flow->addWidget(yes);
    flow->addWidget(no);
    col->addWidget(buttons);
    row->addLayout(col, 1);

    auto* card = new TolvaCard(content, QMargins(12, 12, 12, 12));
    card->setObjectName(keys::noShellsHint());
    outer->addWidget(card);

    QPointer<NoShellsHint> self(this);
    connect(yes, &QAbstractButton::clicked, this, [self] {
        if (!self) return;
        // Without a controller in scope the click has no effect and the card stays as it is.
        if (auto* c = AppScope::read<AppController>(self)) c->setListNoShells(self->m_listId, true);
    });
    connect(no, &QAbstractButton::clicked, this, [self] {
        if (!self) return;
        // Declining changes nothing about the list's shells; it only dismisses the suggestion for
        // this list.
        if (auto* c = AppScope::read<AppController>(self)) c->dismissNoShellsSuggestion(self->m_listId);
    });
}

// Changes the sides only: the 0 above and 12 below repeat the constructor's margins and have to
// stay equal to them.
void NoShellsHint::setHPad(int hPad) { layout()->setContentsMargins(hPad, 0, hPad, 12); }

}  // namespace verdanel
