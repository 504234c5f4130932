#pragma once

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTextLayout>

#include "ui/kit/design_tokens.h"

class QInputMethodEvent;

namespace verdanel {

// The formats that show the hashtags of `text`: each "#tag" bold (600) in its label colour for
// the brightness; nothing for a text without tags.
QList<QTextLayout::FormatRange> hashtagFormats(const QString& text, Brightness brightness);

// A one-line field whose hashtags show bold in their label colours while the user types, the
// rest plain. While an input method composes a word the whole text shows plainly, so the
// composition's own underline is never mixed with the tags' colours. The text itself is never
// changed: the tags are formats of the field's layout, given through input-method events.
class HashtagLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit HashtagLineEdit(QWidget* parent = nullptr);

    // Bare text: no panel and no frame under it (the field sits on its owner's background).
    void setBare(bool bare);

    // The formats shown right now (empty while composing or without tags).
    const QList<QTextLayout::FormatRange>& shownFormats() const { return m_shown; }
    bool isComposing() const { return m_composing; }

protected:
    void inputMethodEvent(QInputMethodEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void refreshFormats();
    void apply(const QList<QTextLayout::FormatRange>& formats);

    QList<QTextLayout::FormatRange> m_shown;
    bool m_composing = false;
    bool m_applying = false;
};

}  // namespace verdanel
