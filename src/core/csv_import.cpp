/*
 * Reads task lists out of CSV text. parseCsv splits the text into rows; importCsv then finds the
 * column of each field through the alias table and makes a task of each later row that has a
 * title. Tasks are placed in two passes: top-level ones first, then the rows naming a parent, so a
 * child may stand before its parent in the text. A date, time or recurrence that cannot be read
 * leaves its field unset and does not reject the row.
 */
#include "core/csv_import.h"

#include "core/iso8601.h"
#include "core/recurrence.h"

#include <QRegularExpression>

#include <map>

namespace verdanel {

namespace {

// Header and yes/no normalisation: trimmed, lower case, acute vowels without accent (ñ and ü stay).
QString norm(const QString& text) {
    // Lowering the case first lets the lower-case vowels below cover capitals too: "TÍTULO"
    // becomes "título", then "titulo".
    QString s = text.trimmed().toLower();
    // The two strings are parallel: a vowel found at one index is replaced by the letter at the
    // same index, so they must keep equal length and order.
    static const QString from = QString::fromUtf8("áéíóú");
    static const QString to = QStringLiteral("aeiou");
    for (QChar& c : s) {
        const int i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return s;
}

// Anything not empty and not listed reads as yes, so "x", "si" and "alta" are true while "Baja" is
// false. New words must be listed in the form norm() leaves them.
bool truthy(const QString& text) {
    static const QStringList no{"0", "false", "no", "n", "pendiente", "notstarted", "low", "normal", "baja"};
    const QString n = norm(text);
    return !n.isEmpty() && !no.contains(n);
}

// Pads without ever cutting: "3" becomes "03" and "12" stays.
QString pad2(const QString& digits) { return digits.rightJustified(2, u'0'); }

}  // namespace

// Aliases are compared with normalised header cells, so they must be lower case and without acute
// accents to match at all. Their order decides when a header holds several of them.
const QList<CsvColumnAliases>& csvColumnAliases() {
    static const QList<CsvColumnAliases> table{
        {CsvField::Title, {"title", "titulo", "tarea", "task", "nombre", "name", "content", "subject", "asunto"}},
        {CsvField::List, {"list", "lista", "project", "proyecto", "folder", "carpeta"}},
        {CsvField::Notes, {"notes", "notas", "description", "descripcion", "body"}},
        {CsvField::DueDate,
         {"due_date", "due", "fecha", "vence", "vencimiento", "due date", "fecha de vencimiento"}},
        {CsvField::DueTime, {"due_time", "hora", "time"}},
        {CsvField::Important, {"important", "importante", "priority", "prioridad", "starred"}},
        {CsvField::Completed, {"completed_at", "completed", "completada", "hecha", "done", "status", "estado"}},
        {CsvField::Labels, {"labels", "etiquetas", "tags", "categories", "categorias"}},
        {CsvField::Recurrence, {"recurrence", "repeticion", "repetir"}},
        {CsvField::Parent, {"parent", "principal", "tarea principal"}},
    };
    return table;
}

QList<QStringList> parseCsv(const QString& input) {
    QString text = input;
    // A byte order mark left in place would become part of the first header cell and keep it from
    // matching its alias.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Pairs must go before single carriage returns, or each "\r\n" would turn into two line ends.
    // This also applies inside quoted fields.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    // The delimiter is chosen once, from the first line, and holds for the whole text. A tie, such
    // as a single column with neither sign, gives the comma.
    const QStringView firstLine = QStringView(text).left(text.indexOf(u'\n') < 0 ? text.size() : text.indexOf(u'\n'));
    const QChar delimiter = firstLine.count(u';') > firstLine.count(u',') ? u';' : u',';

    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Closes the last field and the row. A row of only delimiters, such as ";;", counts as blank;
    // it is still cleared so that its fields do not leak into the next row.
    const auto endRow = [&] {
        row.append(field);
        field.clear();
        const bool blank = std::all_of(row.begin(), row.end(), [](const QString& f) { return f.trimmed().isEmpty(); });
        if (!blank)
            rows.append(row);
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // Two quotes inside a quoted field stand for one: "say ""hi""" reads as say "hi".
                // The extra step over the second quote keeps it from closing the field.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == delimiter) {
            row.append(field);
            field.clear();
        } else if (c == u'\n') {
            endRow();
        } else {
            field.append(c);
        }
    }
    // Keeps a last row that has no line end. After a final line end both are empty and no row is
    // added.
    if (!field.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

std::optional<QString> normalizeDate(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Both patterns are anchored only at the start, so text after the date is ignored: "2024-03-05
    // 10:00" gives "2024-03-05".
    static const QRegularExpression isoLike(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})"));
    static const QRegularExpression dayFirst(QStringLiteral("^([0-9]{1,2})[/.-]([0-9]{1,2})[/.-]([0-9]{2,4})"));
    if (const auto m = isoLike.match(text); m.hasMatch()) {
        // A day that does not exist (2024-13-45) reads as no date.
        if (!QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
            return std::nullopt;
        return m.captured(1) + u'-' + pad2(m.captured(2)) + u'-' + pad2(m.captured(3));
    }
    if (const auto m = dayFirst.match(text); m.hasMatch()) {
        const int day = m.captured(1).toInt();
        const int month = m.captured(2).toInt();
        int year = m.captured(3).toInt();
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return std::nullopt;
        if (year <= 99)
            year += 2000;
        // The range test above lets 31/4/2024 through; this one rejects it, because April has 30
        // days.
        if (!QDate(year, month, day).isValid())
            return std::nullopt;
        return QString::number(year).rightJustified(4, u'0') + u'-' + pad2(QString::number(month)) + u'-' + pad2(QString::number(day));
    }
    return std::nullopt;
}

QList<ImportedList> importCsv(const QString& text, const Clock& clock, CsvReadWork* work) {
    const QList<QStringList> rows = parseCsv(text);
    // A single row is just the header, with no tasks to read.
    if (rows.size() < 2)
        return {};

    // Column of each field: the first alias (by priority) equal to a header cell, leftmost cell.
    QStringList header;
    for (const QString& cell : rows.first())
        header.append(norm(cell));
    std::map<CsvField, qsizetype> column;
    // Alias order beats column order: with the header "name,title" the title comes from the second
    // column, because "title" is the earlier alias. Fields without a matching header get no entry.
    for (const auto& entry : csvColumnAliases()) {
        for (const QString& alias : entry.aliases) {
            const qsizetype at = header.indexOf(alias);
            if (at >= 0) {
                column[entry.field] = at;
                break;
            }
        }
    }
    // With no known title header the first column serves as title. The first row is still taken as
    // a header and not imported.
    if (!column.count(CsvField::Title))
        column[CsvField::Title] = 0;

    static const QRegularExpression timeShape(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    static const QRegularExpression labelSeparators(QStringLiteral("[\\s,;|]+"),
                                                    QRegularExpression::UseUnicodePropertiesOption);

    // Lists in order of first appearance, each with the index of the first top-level task of each
    // title: the parent a waiting row is placed under, found without going through the list.
    struct ListTasks {
        QList<ImportedTask> tasks;
        QHash<QString, qsizetype> firstOfTitle;
        void append(const ImportedTask& task) {
            // Keeps the first of several equal titles. The size before appending is the new task's
            // index, and an index stays valid when the list grows, which a pointer would not.
            if (!firstOfTitle.contains(task.title))
                firstOfTitle.insert(task.title, tasks.size());
            tasks.append(task);
        }
    };
    // QHash has no stable order, so the names are also kept in a list for the output.
    QStringList order;
    QHash<QString, ListTasks> tasksByList;
    // The name is recorded before operator[] creates the entry, otherwise it would already seem
    // known. Use the reference before asking for another list, since an insertion may move the
    // entries.
    const auto listTasks = [&](const QString& name) -> ListTasks& {
        if (!tasksByList.contains(name))
            order.append(name);
        return tasksByList[name];
    };
    struct Waiting {
        QString list;
        QString parent;
        ImportedTask task;
    };
    QList<Waiting> waiting;

    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        // Gives an empty string for an absent column or a row shorter than the header. find() is
        // used because operator[] would add the missing field with column 0.
        const auto cell = [&](CsvField f) {
            const auto it = column.find(f);
            if (it == column.end() || it->second >= row.size())
                return QString();
            return row.at(it->second).trimmed();
        };
        ImportedTask task;
        task.title = cell(CsvField::Title);
        // A row without a title is dropped whole, whatever its other cells hold.
        if (task.title.isEmpty())
            continue;
        QString listName = cell(CsvField::List);
        if (listName.isEmpty())
            listName = QStringLiteral("Importadas");
        task.dueDate = normalizeDate(cell(CsvField::DueDate));
        // The captured text is padded to five characters, so "9:05" is stored as "09:05".
        if (const auto m = timeShape.match(cell(CsvField::DueTime)); m.hasMatch()) {
            // An impossible time (99:99) reads as no time.
            if (m.captured(1).toInt() <= 23 && m.captured(2).toInt() <= 59)
                task.dueTime = m.captured(0).rightJustified(5, u'0');
        }
        task.important = truthy(cell(CsvField::Important));
        // A readable timestamp is tried before the yes/no reading, since truthy() would accept it
        // too and its time would be lost to the current one. A word such as "pendiente" leaves the
        // task open.
        if (const QString done = cell(CsvField::Completed); !done.isEmpty()) {
            if (const auto at = readIso8601(done))
                task.completedAt = isoUtc(*at);
            else if (truthy(done))
                task.completedAt = isoUtc(clock.nowUtc());
        }
        // "casa, #Sol;mar" gives "casa", "sol" and "mar". A piece that is only "#" ends up empty
        // and is dropped.
        for (QString piece : cell(CsvField::Labels).split(labelSeparators, Qt::SkipEmptyParts)) {
            const qsizetype hash = piece.indexOf(u'#');
            if (hash >= 0)
                piece.remove(hash, 1);
            if (!piece.isEmpty())
                task.labels.append(piece.toLower());
        }
        // The parse serves as a check only; the task keeps the cell's own text.
        if (const QString rule = cell(CsvField::Recurrence); Recurrence::parse(rule))
            task.recurrence = rule;
        task.notes = cell(CsvField::Notes);

        const QString parent = cell(CsvField::Parent);
        // A row naming itself as parent is a top-level task.
        if (!parent.isEmpty() && parent != task.title)
            waiting.append({listName, parent, task});
        else
            listTasks(listName).append(task);
    }

    // Each waiting row goes under the first top-level task of its list with the parent's title, in
    // row order; without one it becomes a top-level task itself (and a parent for the rows after).
    for (const Waiting& child : waiting) {
        // Creates the list if no top-level row has done so yet.
        ListTasks& list = listTasks(child.list);
        const auto parent = list.firstOfTitle.constFind(child.parent);
        if (parent != list.firstOfTitle.cend()) {
            if (work)
                ++work->parentCandidates;
            // Subtasks are not entered in firstOfTitle, so nesting stops at one level. If B names
            // A and C names B, B goes under A, while C finds no top-level B and becomes a
            // top-level task.
            list.tasks[*parent].subtasks.append(child.task);
        } else {
            // Going through append() records the title, which is what lets later waiting rows find
            // this task as their parent.
            list.append(child.task);
        }
    }

    QList<ImportedList> out;
    for (const QString& name : order) {
        // The key serves only for the comparison, so "Tareas" and " TASKS " both set the flag
        // while the output keeps the name as it was read.
        const QString key = name.trimmed().toLower();
        out.append({name, tasksByList.value(name).tasks,
                    key == QLatin1String("tareas") || key == QLatin1String("tasks")});
    }
    return out;
}

}  // namespace verdanel
