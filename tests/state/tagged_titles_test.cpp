// Awkward titles (tags, emoji, '&' and markup, 200 units) through every way a task is written,
// each step synced against the test server: the engine stays idle, nothing is left waiting, the
// store holds what the server holds, the file stays sound and a search by tag finds exactly the
// tagged tasks.
#include "controller_fixture.h"

#include "core/imported.h"
#include "support/printed_lines.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace verdanel;
using namespace verdanel::test;

namespace {

struct Title {
    QString text;
    QString tag;  // the label its hashtag gives, empty when it has none
};

// 200 UTF-16 units: accents, an emoji (two units) and a tag in the middle.
QString longTitle() {
    QString out = QStringLiteral("Preparar el bancal de la huerta 🌱 #huerto ");
    while (out.size() < 200) out += QStringLiteral("ñ");
    return out.left(200);
}

const QList<Title>& titles() {
    static const QList<Title> all{
        {QStringLiteral("#casa"), QStringLiteral("casa")},
        {QStringLiteral("a#b"), {}},
        {QStringLiteral("##"), {}},
        {QStringLiteral("#"), {}},
        {QStringLiteral("🌱 Regar #huerto"), QStringLiteral("huerto")},
        {longTitle(), QStringLiteral("huerto")},
        {QStringLiteral("Tom & Jerry <b>negrita</b> #ocio"), QStringLiteral("ocio")},
        {QStringLiteral("Llamar a Ana mañana a las 10 #casa"), QStringLiteral("casa")},
    };
    return all;
}

const QStringList kTags{QStringLiteral("casa"), QStringLiteral("huerto"), QStringLiteral("ocio")};

class TaggedTitlesTest : public ControllerTest {
protected:
    TaggedTitlesTest() {
        c = &signedInAndSynced();
        ana = server.anaId();
        inbox = server.inboxId(ana);
    }

    SyncEngine& engine() { return *c->syncEngine(); }

    // Runs until nothing waits: one run sends, the next brings back what the first one's pull
    // may have raced with.
    void syncUntilQuiet() {
        for (int i = 0; i < 2; ++i) ASSERT_FALSE(awaitTask(engine().sync()).error);
        ASSERT_TRUE(waitUntil([&] { return !engine().isSyncing() && engine().pending() == 0; }));
    }

    QStringList localTaskIds() {
        QStringList out;
        auto s = store->database().prepare(QStringLiteral("SELECT id FROM tasks ORDER BY id"));
        while (s.step()) out << s.text(0);
        return out;
    }

    // The live tasks in existing lists holding a label that starts with `tag`, read from the rows.
    QSet<QString> taggedIds(const QString& tag) {
        QSet<QString> out;
        auto s = store->database().prepare(QStringLiteral(
            "SELECT t.id FROM tasks t JOIN lists l ON l.id = t.list_id WHERE t.archived_at IS NULL AND EXISTS"
            " (SELECT 1 FROM json_each(CASE WHEN json_valid(t.labels) AND json_type(t.labels) = 'array'"
            " THEN t.labels ELSE '[]' END) j WHERE lower(j.value) LIKE ? || '%')"));
        s.bindAll(tag);
        while (s.step()) out.insert(s.text(0));
        return out;
    }

    // Everything a step must leave behind.
    void expectSound(const char* step) {
        SCOPED_TRACE(step);
        syncUntilQuiet();
        EXPECT_EQ(engine().status(), SyncStatus::idle);
        EXPECT_FALSE(engine().message());
        EXPECT_EQ(store->pendingCount(), 0);

        const QStringList ids = localTaskIds();
        EXPECT_EQ(int(ids.size()), server.rowCount(ana, QStringLiteral("tasks")));
        for (const QString& id : ids) {
            const QJsonObject remote = server.row(ana, QStringLiteral("tasks"), id);
            ASSERT_FALSE(remote.isEmpty()) << id.toStdString() << " is only local";
            EXPECT_FALSE(remote.contains(QStringLiteral("deleted_at"))) << id.toStdString();
            const QJsonObject local = [&] {
                auto s = store->database().prepare(QStringLiteral("SELECT title, labels, list_id FROM tasks WHERE id = ?"));
                s.bindAll(id);
                return s.step() ? s.row() : QJsonObject();
            }();
            EXPECT_EQ(local.value(QStringLiteral("title")), remote.value(QStringLiteral("title"))) << id.toStdString();
            EXPECT_EQ(local.value(QStringLiteral("list_id")), remote.value(QStringLiteral("list_id")));
        }
        EXPECT_EQ(store->database().scalar(QStringLiteral("PRAGMA integrity_check"))->toString(), QStringLiteral("ok"));

        const QString today = clock.today().toString(Qt::ISODate);
        for (const QString& tag : kTags) {
            SCOPED_TRACE(tag.toStdString());
            const QString search = QLatin1Char('#') + tag;
            const QStringList found = store->taskIdsFor(ViewRef(SearchViewRef{search}), ana, today, search);
            EXPECT_EQ(QSet<QString>(found.begin(), found.end()), taggedIds(tag));
        }
    }

    // Each title's task holds its tag's label (and, with no tag, none it did not have).
    void expectLabels(const QHash<QString, QString>& titleOfId) {
        for (auto it = titleOfId.begin(); it != titleOfId.end(); ++it) {
            const QString tag = [&] {
                for (const Title& t : titles())
                    if (t.text == it.value()) return t.tag;
                return QString();
            }();
            const std::optional<Task> task = store->task(it.key(), clock.today().toString(Qt::ISODate));
            ASSERT_TRUE(task) << it.value().toStdString();
            EXPECT_EQ(task->title, it.value());
            if (!tag.isEmpty()) EXPECT_TRUE(task->labels.contains(tag)) << it.value().toStdString();
        }
    }

    // One task per title in the inbox, made by the controller as the composer makes them.
    QHash<QString, QString> addEveryTitle(const ViewRef& view) {
        QHash<QString, QString> out;
        for (const Title& t : titles()) {
            const std::optional<QString> id = c->addTask(view, t.text);
            EXPECT_TRUE(id) << t.text.toStdString();
            if (id) out.insert(*id, t.text);
        }
        return out;
    }

    AppController* c = nullptr;
    QString ana, inbox;
    PrintedLines printed;
};

}  // namespace

TEST_F(TaggedTitlesTest, LocalWritesPushesAndPullsOfOwnAndOtherDevicesRows) {
    // Written here, pushed, and pulled back as the server stored them.
    const QHash<QString, QString> mine = addEveryTitle(ViewRef(ListViewRef{inbox}));
    expectLabels(mine);
    expectSound("local writes and their push");
    expectLabels(mine);
    for (auto it = mine.begin(); it != mine.end(); ++it)
        EXPECT_EQ(server.row(ana, QStringLiteral("tasks"), it.key()).value(QStringLiteral("title")).toString(), it.value());

    // Retitled here, tags in and out, with more writes of other devices pulled in the same runs.
    int n = 0;
    for (auto it = mine.begin(); it != mine.end(); ++it, ++n) {
        const QString next = titles()[(n + 3) % titles().size()].text;
        c->updateTask(it.key(), {{QStringLiteral("title"), next}});
        server.injectChange(ana, QStringLiteral("task"), QStringLiteral("otro-%1").arg(n), QStringLiteral("upsert"),
                            {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), titles()[n].text}});
    }
    expectSound("retitled here while another device adds");

    // Another device retitles the tasks made here, and a full pull brings everything again.
    n = 0;
    for (auto it = mine.begin(); it != mine.end(); ++it, ++n)
        server.injectChange(ana, QStringLiteral("task"), it.key(), QStringLiteral("upsert"),
                            {{QStringLiteral("title"), titles()[(n + 5) % titles().size()].text}});
    expectSound("retitled by another device");
    ASSERT_FALSE(awaitTask(engine().sync(true)).error);
    expectSound("a full pull");
    QHash<QString, QString> others;
    for (int i = 0; i < titles().size(); ++i) others.insert(QStringLiteral("otro-%1").arg(i), titles()[i].text);
    expectLabels(others);

    EXPECT_TRUE(printed.startingWith(QStringLiteral("sync:")).isEmpty()) << printed.lines().join('\n').toStdString();
}

TEST_F(TaggedTitlesTest, ARepeatingCompletionReplayedOverAPullMovesImportsUndoAndDeletes) {
    const QHash<QString, QString> mine = addEveryTitle(ViewRef(ListViewRef{inbox}));
    for (auto it = mine.begin(); it != mine.end(); ++it)
        c->setRecurrence(*c->task(it.key()), QStringLiteral("FREQ=DAILY"));
    expectSound("repeating tasks");

    // Completed while a pull is on its way: the waiting completions are replayed over the pulled
    // rows, each next occurrence made once.
    server.addFault({.kind = ServerFault::Kind::Hold, .method = "GET", .path = QStringLiteral("/sync")});
    server.injectChange(ana, QStringLiteral("task"), QStringLiteral("de-otro"), QStringLiteral("upsert"),
                        {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("Podar #huerto")}});
    const auto held = startTask(engine().sync());
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));
    for (auto it = mine.begin(); it != mine.end(); ++it) c->setCompleted(*c->task(it.key()), true);
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return held->done; }));
    expectSound("completions replayed over a pull");
    EXPECT_EQ(int(localTaskIds().size()), 2 * int(mine.size()) + 1) << "one next occurrence per completed task";

    // Moved to another list.
    const QString casa = c->createList(QStringLiteral("Casa & jardín <i>"), QStringLiteral("🏡"));
    for (auto it = mine.begin(); it != mine.end(); ++it) c->moveTask(*c->task(it.key()), casa);
    expectSound("moved");

    // Imported.
    ImportedList imported;
    imported.name = QStringLiteral("Tareas");
    imported.isDefault = true;
    for (const Title& t : titles()) {
        ImportedTask task;
        task.title = t.text;
        imported.tasks.append(task);
    }
    EXPECT_EQ(c->applyImport({imported}), int(titles().size()));
    expectSound("imported");

    // A delete undone writes nothing; a delete done takes the task out of every tag's search.
    const QString first = mine.begin().key();
    c->deleteTaskLater(first);
    c->undoDelete(first);
    expectSound("delete undone");
    ASSERT_TRUE(store->task(first, clock.today().toString(Qt::ISODate)));
    for (auto it = mine.begin(); it != mine.end(); ++it) c->deleteTask(it.key());
    expectSound("deleted");
    for (auto it = mine.begin(); it != mine.end(); ++it) EXPECT_FALSE(store->task(it.key(), QString()));

    EXPECT_TRUE(printed.startingWith(QStringLiteral("sync:")).isEmpty()) << printed.lines().join('\n').toStdString();
}
