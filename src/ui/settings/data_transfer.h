#pragma once

#include "core/imported.h"
#include "services/ms_todo_importer.h"
#include "ui/settings/settings_slots.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

class QWidget;

// The user's data in and out: the export saved where the user chooses, and the imports from a CSV
// file or from Microsoft To Do, shown before anything is created and then created in steps, the
// confirmation showing how far it has got until the end.
// Every flow takes the settings page as its context and touches nothing of it once it is gone.
namespace verdanel {

class Files;

// What the flows reach outside the window. The entry point fills `files`; tests put in files
// over fake dialogs and point the To Do importer at a loopback fake. An unset `todo.openUrl`
// opens the sign-in page in the desktop's browser.
struct DataTransferServices {
    Files* files = nullptr;
    MsTodoSettings todo;
};
DataTransferServices& dataTransferServices();

// ---- texts, without widgets

// "verdanel-2026-03-05.json" (or ".csv") for the local time `local`.
QString exportFileName(const QDateTime& local, bool csv);
// Tasks and subtasks of every list.
int importTotal(const QList<ImportedList>& lists);
// The confirmation's message: the totals, one line per list in order (the default list as
// "Bandeja (de «<name>»)") and the note on lists of the same name.
QString importMessage(const QList<ImportedList>& lists);
// The CSV file's bytes as text: UTF-8, malformed sequences replaced.
QString decodeImportText(const QByteArray& bytes);

// ---- flows (each catches its own failures)

QCoro::Task<> exportFlow(QWidget* context);
// "Importar": To Do (only with the server's client id) or a CSV file.
void showImportChooser(QWidget* context);
QCoro::Task<> importCsvFlow(QWidget* context);
QCoro::Task<> importTodoFlow(QWidget* context);

// Fills the settings page's import and export slots.
void fillDataTransferSlots(SettingsSlots& table);

}  // namespace verdanel
