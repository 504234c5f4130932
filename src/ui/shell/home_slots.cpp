/*
 * Holds the single slot table and builds the placeholder page for empty slots, either returned for
 * the caller to place or handed to openPage as a builder.
 */
#include "ui/shell/home_slots.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/overlay_host.h"

namespace verdanel {

HomeSlots& homeSlots() {
    // Constructed on the first call, so a slot can be filled from any start-up code; callers share
    // this one object, and an assignment through the reference stays visible to later calls.
    static HomeSlots table;
    return table;
}

QWidget* notBuiltPage(const QString& what, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(keys::notBuilt());
    auto* layout = new QVBoxLayout(page);
    // The way back: it closes whatever holds the page (a pushed page or a dialog).
    auto* back = new KitButton(ButtonVariant::icon, {}, page);
    back->setObjectName(keys::notBuiltBack());
    back->setGlyph(glyph::kBack);
    back->setToolTip(plainToolTip(QStringLiteral("Volver")));
    back->setAccessibleName(QStringLiteral("Volver"));
    QObject::connect(back, &QAbstractButton::clicked, back, [back] { closeRoute(back); });
    layout->addWidget(back, 0, Qt::AlignLeft | Qt::AlignTop);
    // This stretch and the one at the end share the spare height equally, keeping the texts
    // centred in the space below the button.
    layout->addStretch();
    auto* heading = new QLabel(what, page);
    // Keeps markup characters in `what` literal, where QLabel would otherwise auto-detect rich
    // text.
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    auto* text = new QLabel(QStringLiteral("Esta pantalla aún no está construida."), page);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

void openNotBuilt(QWidget* context, const QString& what) {
    // `what` is captured by copy, so the builder doesn't depend on the caller's string; the page
    // starts without a parent.
    openPage(context, [what](QWidget*) { return notBuiltPage(what); });
}

}  // namespace verdanel
