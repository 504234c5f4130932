/*
 * Lays widgets out on one page and grabs it as an image. Popovers, dialogs and the drag need a
 * window of their own, so stage() opens each in a short-lived one, lets events run, grabs it and
 * returns a pixmap that picture() wraps in a label; the notebooks and resource icons go into the
 * page as live widgets. renderInteractions() sets the theme and the animation override before it
 * builds anything, since captions and the drag's colours are read from the theme during
 * construction, and clears the override before it returns.
 */
#include "interactions.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/dialogs.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/emoji_picker.h"
#include "ui/kit/keys.h"
#include "ui/kit/markdown_notebook.h"
#include "ui/kit/quick_add_popover.h"
#include "ui/kit/resource_icon.h"
#include "ui/kit/tolva_card.h"

namespace verdanel::gallery {

namespace {

// The payload of the staged drag. The drop targets are created for this type and the drag carries
// a QVariant of it, so both sides must keep naming the same struct.
struct Row {
    QString id;
};

// The colour is read from the active theme at the call, so the theme has to be set before any
// caption is built.
QLabel* caption(const QString& text) {
    QLabel* l = plainLabel(text, activeTheme().text.labelLarge.withColor(activeTheme().tokens.inkMuted));
    l->setWordWrap(false);
    return l;
}

// A window of `size` with a page of three rows, after `open` has run on it, as a picture.
QPixmap stage(const QString& title, QSize size, const std::function<void(QWidget*)>& open) {
    // The window has no parent and is deleted below; whatever `open` parents to it goes with it.
    auto* window = new QWidget;
    window->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(window);
    v->setContentsMargins(16, 16, 16, 16);
    v->addWidget(caption(title));
    v->addWidget(new QLabel(QStringLiteral("Comprar pan #casa\nLlamar a Marta #trabajo\nRegar las plantas")));
    v->addStretch();
    window->resize(size);
    window->show();
    // Lets the window be shown and laid out first, because `open` may map points or place things
    // against it.
    QApplication::processEvents();
    open(window);
    // What was just opened can post further events while it handles its first ones, such as layout
    // requests, so a few passes run before the grab.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QPixmap pm = window->grab();
    // After the grab, so the lifted copy is still in the picture, and before the delete, so no
    // drag outlives the column it started from. Stages without a drag pass through here too.
    DragController::instance().cancel();
    delete window;
    QApplication::processEvents();
    return pm;
}

QWidget* picture(const QPixmap& pm) {
    auto* l = new QLabel;
    l->setPixmap(pm);
    return l;
}

QWidget* notebooks() {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setSpacing(12);
    v->addWidget(caption(QStringLiteral("MarkdownNotebook: enmarcado, editando, vacío")));
    auto* shown = new MarkdownNotebook;
    shown->setTitle(QStringLiteral("NOTAS DEL ÁREA"));
    shown->setPlaceholder(QStringLiteral("Añade notas del área…"));
    shown->setEditable(true);
    shown->setFramed(true);
    // One text covers several forms of markup: two heading levels, bold, italic, code, plain, done
    // and open items, a link, a quote and a tag that has to appear as typed.
    shown->setText(QStringLiteral(
        "# Huerto\nRegar **temprano**, abonar *cada mes* y revisar `riego.cfg`.\n- Tomates\n- [x] Comprar semillas "
        "https://semillas.example/tomate\n- [ ] Podar el limonero\n> Lo que se planta con calma, crece con ganas.\n\n"
        "<b>x</b> se ve tal cual.\n### Pendiente\nl1\nl2\nl3"));
    shown->setFixedWidth(460);
    v->addWidget(shown);
    auto* editing = new MarkdownNotebook;
    editing->setTitle(QStringLiteral("Notas del proyecto"));
    editing->setPlaceholder(QStringLiteral("Añade notas del proyecto…"));
    editing->setEditable(true);
    editing->setFramed(true);
    editing->setText(QStringLiteral("# Plan\n- [ ] Primer paso"));
    editing->setFixedWidth(460);
    v->addWidget(editing);
    // Puts only this notebook in its editing state; the one above has text but is left in reading
    // state, and the one below has neither text nor frame.
    editing->startEditing();
    auto* empty = new MarkdownNotebook;
    empty->setTitle(QStringLiteral("Notas del proyecto"));
    empty->setPlaceholder(QStringLiteral("Añade notas del proyecto…"));
    empty->setEditable(true);
    v->addWidget(empty);
    v->addStretch();
    return box;
}

QWidget* resources() {
    auto* box = new QWidget;
    auto* g = new QGridLayout(box);
    g->addWidget(caption(QStringLiteral("ResourceIcon 20 · 48 · 96")), 0, 0, 1, 3);
    int col = 0;
    for (Resource r : {Resource::shell, Resource::harvest, Resource::week}) {
        auto* cell = new QWidget;
        auto* h = new QHBoxLayout(cell);
        // Bottom alignment stands the three sizes on a common base line.
        for (double s : {20.0, 48.0, 96.0}) h->addWidget(new ResourceIcon(r, s), 0, Qt::AlignBottom);
        g->addWidget(cell, 1, col++);
    }
    return box;
}

// A column of reorderable rows in the middle of a drag: the feedback at the pointer, the line
// before the hovered row, and a second column showing a task of another kind over a list.
QPixmap dragStage() {
    return stage(QStringLiteral("DragController · ReorderDropTarget · InsertionLine"), {520, 330}, [](QWidget* w) {
        const TolvaTokens t = TolvaTokens::of(w);
        // The column and the list area are placed by hand, outside the window's layout: y = 110
        // leaves room for the caption and the three text rows, and x runs from 16 to 246 and from
        // 280 to 500 inside the 520 of the window.
        auto* column = new QWidget(w);
        column->setGeometry(16, 110, 230, 200);
        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        for (const char* name : {"Compras", "Trabajo", "Huerto", "Viajes"}) {
            auto* target = ReorderDropTarget::create<Row>(Qt::Vertical, [](const Row&) { return true; }, {});
            auto* card = new TolvaCard(new QLabel(QString::fromUtf8(name)), QMargins(12, 6, 12, 6));
            auto* line = new InsertionLine(card, Qt::Vertical, 6, 4);
            target->setContent(line);
            // The target reports a side, or none, and the line follows it. The raw pointer is
            // enough because the line is the content of that same target.
            target->setBuilder([line](std::optional<DropSide> side, bool) { line->setSide(side); });
            v->addWidget(target);
        }
        // A child added to a window that is already visible stays hidden until it is shown
        // explicitly.
        column->show();
        auto* lists = new DropArea(w);
        lists->setGeometry(280, 110, 220, 60);
        lists->setAutoFillBackground(true);
        QPalette pal = lists->palette();
        pal.setColor(QPalette::Window, t.accentSoft);
        lists->setPalette(pal);
        auto* ll = new QVBoxLayout(lists);
        ll->addWidget(new QLabel(QStringLiteral("Lista «Casa» (acepta tareas)")));
        lists->show();
        // The column's layout must have placed its rows before mapTo() below reads the position of
        // one.
        QApplication::processEvents();
        auto* feedback = new QLabel(QStringLiteral("  Huerto  "));
        feedback->setAutoFillBackground(true);
        QPalette fp = feedback->palette();
        fp.setColor(QPalette::Window, t.card);
        feedback->setPalette(fp);
        feedback->adjustSize();
        // Over the upper half of "Trabajo": the line falls between "Compras" and "Trabajo".
        QWidget* second = column->layout()->itemAt(1)->widget();
        // Index 1 counts from 0, so it is the second row. The point lies 5 px under its top edge
        // and is mapped to the window's coordinates.
        const QPoint at = second->mapTo(w, QPoint(120, 5));
        DragController::instance().start(column, {QVariant::fromValue(Row{QStringLiteral("huerto")}), feedback}, at);
    });
}

}  // namespace

QImage renderInteractions(ThemeManager& tm, Brightness b) {
    tm.set(b, Season::summer);
    TolvaMotion::setOverride(true);  // the pictures show where the animations end
    QWidget page;
    page.setAutoFillBackground(true);
    auto* g = new QGridLayout(&page);
    g->setContentsMargins(24, 24, 24, 24);
    g->setSpacing(16);
    g->addWidget(picture(stage(QStringLiteral("showQuickAddPopover (dos añadidas)"), {520, 330}, [](QWidget* w) {
                     showQuickAddPopover(w, w->mapToGlobal(QPoint(120, 80)), [](const QString&) {},
                                         QStringLiteral("Tarea para el lunes 14 de diciembre"));
                     auto* field = w->findChild<QLineEdit*>(keys::quickAddPopoverField());
                     for (const char* t : {"Comprar pan", "Regar"}) {
                         field->setText(QString::fromUtf8(t));
                         // Stands in for the Enter key. The same field is used for both tasks and
                         // then for the unfinished text, which relies on the popover staying open
                         // after each one.
                         emit field->returnPressed();
                     }
                     field->setText(QStringLiteral("Llamar a"));
                 })),
                 0, 0);
    g->addWidget(picture(dragStage()), 0, 1);
    g->addWidget(picture(stage(QStringLiteral("pickEmoji (sugeridos, actual 🌱)"), {520, 640}, [](QWidget* w) {
                     pickEmoji(w, QString::fromUtf8("🌱"), {});
                 })),
                 1, 0);
    g->addWidget(picture(stage(QStringLiteral("pickEmoji (buscando «arbol»)"), {520, 640}, [](QWidget* w) {
                     pickEmoji(w, QString::fromUtf8("🌳"), {});
                     // Setting the text stands in for typing; QLineEdit emits textChanged for it,
                     // but not textEdited.
                     w->findChild<QLineEdit*>(keys::emojiSearch())->setText(QStringLiteral("arbol"));
                 })),
                 1, 1);
    g->addWidget(notebooks(), 2, 0);
    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    rv->addWidget(resources());
    rv->addWidget(picture(stage(QStringLiteral("pickEmoji (nada encaja)"), {520, 300}, [](QWidget* w) {
        pickEmoji(w, {}, {});
        w->findChild<QLineEdit*>(keys::emojiSearch())->setText(QStringLiteral("qqzz"));
    })));
    rv->addStretch();
    g->addWidget(right, 2, 1);
    // The page has no parent to size it, so it takes its layout's size hint; the grab then covers
    // the whole sheet.
    page.adjustSize();
    page.show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    TolvaMotion::setOverride(std::nullopt);
    return page.grab().toImage();
}

}  // namespace verdanel::gallery
