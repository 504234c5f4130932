// KeyedColumn: children created, updated, reordered and removed by key, reused in between.
#include "support/wait.h"
#include "harness.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/theme.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::test;
using namespace Qt::StringLiterals;

namespace {

QList<KeyedColumn::Entry> entries(const QStringList& keys, QStringList* updated = nullptr) {
    QList<KeyedColumn::Entry> out;
    for (const QString& key : keys)
        out.append({key, [] { return new QLineEdit; },
                    [updated, key](QWidget*) {
                        if (updated) updated->append(key);
                    }});
    return out;
}

}  // namespace

TEST(KeyedColumn, ReusesWidgetsByKeyAcrossReorderAndRemovesWhatIsNoLongerWanted) {
    KeyedColumn column;
    column.setEntries(entries({"a", "b", "c"}));
    EXPECT_EQ(column.keys(), (QStringList{"a", "b", "c"}));
    auto* a = column.widgetAs<QLineEdit>("a");
    auto* c = column.widgetAs<QLineEdit>("c");
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a->objectName(), QStringLiteral("a"));
    a->setText(QStringLiteral("escrito"));

    QStringList updated;
    column.setEntries(entries({"c", "d", "a", "c"}, &updated));
    EXPECT_EQ(column.keys(), (QStringList{"c", "d", "a"}));
    EXPECT_EQ(updated, (QStringList{"c", "d", "a"}));  // a repeated key keeps its first entry
    EXPECT_EQ(column.widget("a"), a);
    EXPECT_EQ(column.widget("c"), c);
    EXPECT_EQ(a->text(), QStringLiteral("escrito"));
    EXPECT_EQ(column.createdCount(), 4);
    EXPECT_EQ(column.widget("b"), nullptr);

    // The layout shows them in the new order.
    column.resize(200, 400);
    column.show();
    flushEvents();
    EXPECT_LT(column.widget("c")->y(), column.widget("d")->y());
    EXPECT_LT(column.widget("d")->y(), column.widget("a")->y());

    // Removed widgets are gone after the turn; one key that comes back is a new widget.
    QPointer<QWidget> gone = column.widget("d");
    column.setEntries(entries({"a"}));
    flushEvents();
    EXPECT_TRUE(gone.isNull());
    column.setEntries(entries({"a", "d"}));
    EXPECT_EQ(column.createdCount(), 5);
}

// A change of theme makes anew what has nothing to update (it drew with the old theme's colours
// when it was made) and keeps what updates itself, with its typed text.
TEST(KeyedColumn, AfterAChangeOfThemeRemakesOnlyEntriesWithoutAnUpdate) {
    ThemeManager& tm = testTheme();
    KeyedColumn column;
    const auto wanted = [] {
        QList<KeyedColumn::Entry> out = entries({"fila"});
        out.append({QStringLiteral("cabecera"), [] { return new QLineEdit; }, {}});
        return out;
    };
    column.setEntries(wanted());
    QPointer<QWidget> row = column.widget("fila");
    QPointer<QWidget> header = column.widget("cabecera");
    static_cast<QLineEdit*>(row.data())->setText(QStringLiteral("a medio escribir"));
    column.setEntries(wanted());
    EXPECT_EQ(column.widget("cabecera"), header.data()) << "same theme: kept";

    tm.setBrightness(Brightness::dark);
    column.setEntries(wanted());
    EXPECT_EQ(column.widget("fila"), row.data());
    EXPECT_EQ(static_cast<QLineEdit*>(row.data())->text(), QStringLiteral("a medio escribir"));
    EXPECT_NE(column.widget("cabecera"), header.data());
    EXPECT_EQ(column.createdCount(), 3);
    testTheme();
}

TEST(KeyedColumn, AnUpdateThatShowsAPartLeavesTheColumnWhole) {
    // Showing a child makes Qt lay out the shown ancestors there and then: the column must not be
    // caught holding only the entries before the one being updated.
    QWidget window;
    auto* v = new QVBoxLayout(&window);
    auto* column = new KeyedColumn(&window);
    v->addWidget(column);
    v->addStretch(1);
    bool addPart = false;
    const auto make = [&] {
        QList<KeyedColumn::Entry> out;
        for (const QString key : {u"a"_s, u"b"_s, u"c"_s})
            out.append({key,
                        [] {
                            auto* w = new QWidget;
                            w->setFixedHeight(40);
                            new QVBoxLayout(w);
                            return w;
                        },
                        [&, key](QWidget* w) {
                            if (key != u"b" || !addPart) return;
                            auto* part = new QWidget(w);
                            w->layout()->addWidget(part);
                            part->show();
                        }});
        return out;
    };
    column->setEntries(make());
    window.resize(200, 400);
    window.show();
    flushEvents();
    addPart = true;
    column->setEntries(make());
    for (const QString key : {u"a"_s, u"b"_s, u"c"_s})
        EXPECT_TRUE(column->rect().contains(column->widget(key)->geometry())) << key.toStdString() << " in "
                                                                               << column->height();
    flushEvents();
    EXPECT_EQ(column->height(), 120);
}
