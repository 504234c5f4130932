#pragma once

namespace verdanel {

// State of the sync engine; screens choose what to show for each.
enum class SyncStatus { idle, syncing, offline, error };

}  // namespace verdanel
