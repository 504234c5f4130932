#pragma once

#include <QFont>
#include <QHash>
#include <QLabel>

namespace verdanel {

// A word-wrapped plain-text label that remembers its height for each width it was asked about.
// QLabel lays its text out again on every heightForWidth call, and a layout asks every label of
// a long column (a task's comments and history) again whenever any widget in it changes. The
// answers are kept until the text or the font changes.
class WrapLabel : public QLabel {
public:
    explicit WrapLabel(QWidget* parent = nullptr) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

    int heightForWidth(int width) const override {
        if (text() != m_text || font() != m_font) {
            m_heights.clear();
            m_text = text();
            m_font = font();
        }
        auto it = m_heights.constFind(width);
        if (it != m_heights.cend()) return *it;
        if (m_heights.size() > 8) m_heights.clear();
        const int h = QLabel::heightForWidth(width);
        m_heights.insert(width, h);
        return h;
    }

private:
    mutable QString m_text;
    mutable QFont m_font;
    mutable QHash<int, int> m_heights;
};

}  // namespace verdanel
