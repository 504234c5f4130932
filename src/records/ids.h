#pragma once

#include <QString>
#include <optional>

namespace verdanel {

// Lower-case UUID text without braces.
QString uuid4();
// Version 7: 48-bit Unix milliseconds, version 7, variant 10, the rest random. Ids made by one
// process sort by creation time (a counter keeps them increasing within one millisecond).
QString uuid7();
// Version 5 of `name` (UTF-8) in `namespaceId`; empty when the namespace is not a valid UUID.
QString uuid5(const QString& namespaceId, const QString& name);

// RFC 4122 DNS namespace.
inline constexpr const char* kDnsNamespace = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";

bool isUuid(const QString& text);

// For tools that compare two runs of the same steps: from here on uuid4 and uuid7 take their bits
// from a generator seeded with `seed` (v7 ids count up from a fixed instant), so the same steps
// make the same ids; none goes back to the system's randomness and clock.
void setIdSeed(std::optional<quint64> seed);

}  // namespace verdanel
