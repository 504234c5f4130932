/*
 * Writes a fixed set of rows for Ana on the test server, each sent as an upsert through
 * `injectChange`. The `list` and `task` lambdas merge the basic fields with extras and return the
 * new id, which later rows use as `group_id`, `list_id` or entity id, so a row comes after the one
 * it refers to. Dates are counted from `today`, while ids are new in each call, so tests can rely
 * on titles and dates but not on ids.
 */
#include "support/demo_account.h"

#include "records/ids.h"
#include "support/test_server.h"

#include <QJsonArray>
#include <QJsonObject>

namespace verdanel::test {

namespace {

QString newId() { return uuid4(); }

}  // namespace

QString seedDemoAccount(TestServer& server, const QDate& today) {
    const QString ana = server.anaId();
    const QString inbox = server.inboxId(ana);
    // With `today` at 2025-03-10, day(-1) gives "2025-03-09" and day(40) gives "2025-04-19".
    const auto day = [&](int offset) { return today.addDays(offset).toString(Qt::ISODate); };
    const auto list = [&](const QString& name, const QString& emoji, const QString& kind, const QString& position,
                          const QJsonObject& more = {}) {
        const QString id = newId();
        // A list without an emoji carries an explicit null, not an empty string.
        QJsonObject fields{{"name", name}, {"emoji", emoji.isEmpty() ? QJsonValue() : QJsonValue(emoji)},
                           {"kind", kind}, {"position", position}};
        // Extras go in last, so a key given in both places takes the value from `more`.
        for (auto it = more.begin(); it != more.end(); ++it) fields.insert(it.key(), it.value());
        server.injectChange(ana, "list", id, "upsert", fields);
        return id;
    };
    const auto task = [&](const QString& listId, const QString& title, const QString& position,
                          const QJsonObject& more = {}) {
        const QString id = newId();
        QJsonObject fields{{"list_id", listId}, {"title", title}, {"position", position}};
        for (auto it = more.begin(); it != more.end(); ++it) fields.insert(it.key(), it.value());
        server.injectChange(ana, "task", id, "upsert", fields);
        return id;
    };

    const QString area = list("Casa", "🏡", "group", "a0");
    const QString shopping = list("Compra", "🛒", "list", "a1", {{"group_id", area}});
    const QString work = list("Trabajo", "💼", "list", "a2");
    const QString project = list("Huerto urbano", "🌱", "project", "a3",
                                 {{"group_id", area}, {"status", "growing"}, {"target_date", day(40)}});

    task(inbox, "Llamar al fontanero", "a0", {{"due_date", day(0)}});
    // The id is kept because the `my_day` row below is stored under the id of its task.
    const QString myDay = task(inbox, "Revisar el correo #rutina", "a1");
    server.injectChange(ana, "my_day", myDay, "upsert", {{"day", day(0)}, {"position", "a0"}});
    task(inbox, "Pagar el alquiler", "a2", {{"due_date", day(-1)}, {"is_important", true}});
    task(shopping, "Tomates y albahaca", "a0");
    // Completed at 09:00 UTC on the day before `today`, written with milliseconds.
    task(shopping, "Pan integral", "a1", {{"completed_at", QDateTime(today.addDays(-1), QTime(9, 0), Qt::UTC)
                                                                .toString(Qt::ISODateWithMs)}});
    task(work, "Preparar la reunión del lunes", "a0", {{"due_date", day(3)}, {"due_time", "10:00"}});
    task(work, "Enviar el informe trimestral", "a1", {{"due_date", day(7)}, {"is_important", true}});
    task(project, "Comprar semillas", "a0", {{"due_date", day(2)}});
    task(project, "Montar las jardineras", "a1");

    server.injectChange(ana, "filter", newId(), "upsert",
                        {{"name", "Urgente"}, {"emoji", "🔥"}, {"definition", QJsonObject{{"important", true}}}});
    server.injectChange(ana, "filter", newId(), "upsert",
                        {{"name", "Esta semana"}, {"emoji", QJsonValue()}, {"definition", QJsonObject{{"due", "week"}}}});

    // `position` is a number for a habit, unlike the text keys of lists and tasks.
    server.injectChange(ana, "habit", newId(), "upsert",
                        {{"name", "Beber agua"}, {"icon", ""}, {"color", "moss"}, {"kind", "positive"},
                         {"period", "daily"}, {"days_of_week", QJsonArray{1, 2, 3, 4, 5, 6, 7}}, {"target", 1},
                         {"unit", "veces"}, {"checklist", QJsonArray()}, {"started_at", day(-10)},
                         {"initial_started_at", day(-10)}, {"position", 0}, {"moments", QJsonArray()},
                         {"description", ""}});
    return ana;
}

}  // namespace verdanel::test
