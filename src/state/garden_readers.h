#pragma once

#include "garden/model/obras.h"
#include "garden/model/scene_extras.h"

// The garden's readers of the controller, for the screens that show the island: the garden, the
// navigation card, the task list's project banner, the project tile and the island panel.
namespace verdanel {

class AppController;

// The user's hemisphere, from their time zone ("Europe/Madrid" without one).
bool gardenSouth(AppController& controller);
// The season and Christmas of the device's date in the user's hemisphere.
GardenAmbience gardenAmbience(AppController& controller);
// The island of the signed-in user at the controller's current time; empty without a user.
Isla gardenIsland(AppController& controller);
// The same from the user's lists already read for this refresh (reading them with their counts is
// the dearest part of a garden refresh).
Isla gardenIsland(AppController& controller, const QList<TaskList>& lists);
// The tasks the bottles and the tidy week read, for the signed-in user at the controller's
// current time, with `lists` the user's lists already read for this refresh: those of the
// plain tasks that can count (LocalStore::gardenTasks), giving the same `botellas` and
// `SemanaEnOrden` as every plain task would. Empty without a user or a store.
QList<Task> gardenTasks(AppController& controller, const QList<TaskList>& lists);
// Only what `botellas` needs of those at `now` (LocalStore::gardenBottleTasks): the same bottles
// from a few rows.
QList<Task> gardenBottleTasks(AppController& controller, const QList<TaskList>& lists, const QDateTime& now);

}  // namespace verdanel
