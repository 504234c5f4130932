#pragma once

// The four seasons, by index 0..3. Stands in until the domain rules publish theirs; the
// theme needs only the names and the order.
namespace verdanel {

enum class Season : int { winter = 0, spring = 1, summer = 2, autumn = 3 };

}  // namespace verdanel
