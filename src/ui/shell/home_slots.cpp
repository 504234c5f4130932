#include "ui/shell/home_slots.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"

namespace verdanel {

HomeSlots& homeSlots() {
    static HomeSlots table;
    return table;
}

QWidget* notBuiltPage(const QString& what, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(keys::notBuilt());
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    auto* heading = new QLabel(what, page);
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
    openPage(context, [what](QWidget*) { return notBuiltPage(what); });
}

}  // namespace verdanel
