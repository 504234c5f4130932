#pragma once

#include "data/sqlite_db.h"

#include <QString>
#include <stdexcept>
#include <string>
#include <utility>

namespace verdanel {

// What the user is told of a pull answer that the store refused: a Spanish phrase that completes
// "No se pudo sincronizar: ", naming the cause (what() keeps the detail for the log).
class RefusedAnswer {
public:
    explicit RefusedAnswer(QString cause) : m_cause(std::move(cause)) {}
    virtual ~RefusedAnswer() = default;
    const QString& cause() const { return m_cause; }

private:
    QString m_cause;
};

// An answer that is not a pull answer as the store reads one: not JSON, not an object, a bad
// revision, an array that is none, a row without its key.
class MalformedAnswer : public std::invalid_argument, public RefusedAnswer {
public:
    MalformedAnswer(const std::string& what, QString cause)
        : std::invalid_argument(what), RefusedAnswer(std::move(cause)) {}
};

// A pulled row that a table refused (a required column left empty): the engine's code and message.
class RefusedRow : public sql::SqlError, public RefusedAnswer {
public:
    RefusedRow(int code, const QString& what, QString cause) : sql::SqlError(code, what), RefusedAnswer(std::move(cause)) {}
};

}  // namespace verdanel
