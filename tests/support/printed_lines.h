#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace verdanel::test {

// Debug lines printed while it lives (one at a time: it takes the process's message handler).
class PrintedLines {
public:
    PrintedLines() {
        s_lines.clear();
        s_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            s_lines << text;
            // What ends the program still reaches the terminal.
            if (type == QtFatalMsg && s_previous) s_previous(type, context, text);
        });
    }
    ~PrintedLines() { qInstallMessageHandler(s_previous); }
    PrintedLines(const PrintedLines&) = delete;
    PrintedLines& operator=(const PrintedLines&) = delete;

    const QStringList& lines() const { return s_lines; }
    // The lines that start with `prefix`.
    QStringList startingWith(const QString& prefix) const {
        QStringList out;
        for (const QString& line : s_lines)
            if (line.startsWith(prefix)) out << line;
        return out;
    }

private:
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

}  // namespace verdanel::test
