#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace verdanel {

class UrlOpener;
class KitButton;

// --- The note's small Markdown, read as data: never as HTML -----------------------------------

struct MarkdownRun {
    enum class Kind { plain, bold, italic, code, link };
    Kind kind = Kind::plain;
    QString text;
    bool operator==(const MarkdownRun&) const = default;
};

struct MarkdownBlock {
    enum class Kind { gap, heading, subheading, ticked, open, bullet, quote, paragraph };
    Kind kind = Kind::paragraph;
    QString text;               // the line without its marker (and without trailing white space)
    QList<MarkdownRun> runs;    // inline runs of `text`; none for gaps and headings
    bool operator==(const MarkdownBlock&) const = default;
};

// The inline runs of one line: bold, italic, code and http/https addresses, left to right.
QList<MarkdownRun> markdownRuns(const QString& line);
// One block per line of `text`; markers count only at the very start of a line.
QList<MarkdownBlock> markdownBlocks(const QString& text);

// Selectable text of one block, built run by run; http/https runs are links that open through
// the opener. Sized to its text for the width it gets.
class MarkdownRunText : public QTextBrowser {
    Q_OBJECT
public:
    MarkdownRunText(const MarkdownBlock& block, std::function<void(const QUrl&)> open, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;

private:
    // The block's runs, each in its format in the present theme, in place of what the text holds.
    void writeRuns();
    MarkdownBlock m_block;
};

// The rendered body of a note: one row per line.
class MarkdownBody : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownBody(QWidget* parent = nullptr);
    void setText(const QString& text);
    void setOpen(std::function<void(const QUrl&)> open) { m_open = std::move(open); }
    // The text shown, block by block (one line per block), for tests and accessibility.
    QString shownText() const;

private:
    QVBoxLayout* m_column;
    QString m_text;
    std::function<void(const QUrl&)> m_open;
};

// The notes block of projects and areas: shows the note, edits the raw text in place and hands
// the edited text to its owner (which saves it) when Esc is pressed or the field is left.
class MarkdownNotebook : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownNotebook(QWidget* parent = nullptr);
    ~MarkdownNotebook() override;

    // The stored note. While editing, a new text does not touch the field.
    void setText(const QString& text);
    QString text() const { return m_text; }
    // Called at most once per edit, only with a changed text (trailing white space removed).
    void setOnChanged(std::function<void(const QString&)> onChanged) { m_onChanged = std::move(onChanged); }
    void setEditable(bool editable);
    void setTitle(const QString& title);
    void setPlaceholder(const QString& placeholder);
    void setFramed(bool framed);
    // Where links go; the desktop's browser when none is set.
    void setUrlOpener(UrlOpener* opener) { m_opener = opener; }

    bool isEditing() const { return m_editing; }
    bool isExpanded() const { return m_expanded; }
    void startEditing();
    void finishEditing();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void fitField();
    void openUrl(const QUrl& url);

    QString m_text, m_title, m_placeholder;
    std::function<void(const QString&)> m_onChanged;
    bool m_editable = false, m_framed = false, m_editing = false, m_expanded = false;
    UrlOpener* m_opener = nullptr;

    QWidget* m_emptyRow;
    QLabel* m_emptyText;
    QWidget* m_show;
    QLabel* m_showTitle;
    KitButton* m_edit;
    MarkdownBody* m_body;
    KitButton* m_expand;
    QWidget* m_editor;
    QLabel* m_editTitle;
    QPlainTextEdit* m_field;
};

}  // namespace verdanel
