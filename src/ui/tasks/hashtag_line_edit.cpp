#include "ui/tasks/hashtag_line_edit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QProxyStyle>

#include "ui/kit/controls.h"
#include "ui/kit/theme.h"

namespace verdanel {

QList<QTextLayout::FormatRange> hashtagFormats(const QString& text, Brightness brightness) {
    QList<QTextLayout::FormatRange> out;
    if (!text.contains(QLatin1Char('#'))) return out;
    for (const TextRun& run : hashtagSpansOf(text, brightness)) {
        if (!run.tag) continue;
        QTextLayout::FormatRange r;
        r.start = run.start;
        r.length = int(run.text.size());
        r.format.setFontWeight(run.weight > 0 ? run.weight : 600);
        if (run.color) r.format.setForeground(*run.color);
        out.append(r);
    }
    return out;
}

namespace {

// The application's style without the panel the kit gives frameless fields.
class BareFieldStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        if (pe == PE_PanelLineEdit || pe == PE_FrameLineEdit) return;
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }
};

Brightness brightnessOf(const QWidget* w) {
    if (ThemeManager* tm = ThemeManager::instance()) return tm->brightness();
    return w->palette().color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
}

}  // namespace

HashtagLineEdit::HashtagLineEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { refreshFormats(); });
    if (ThemeManager* tm = ThemeManager::instance())
        connect(tm, &ThemeManager::changed, this, [this] { refreshFormats(); });
}

void HashtagLineEdit::setBare(bool bare) {
    setFrame(!bare);
    if (bare) {
        auto* style = new BareFieldStyle;
        style->setParent(this);
        setStyle(style);
    } else {
        setStyle(nullptr);
    }
}

void HashtagLineEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (m_applying) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    const bool wasComposing = m_composing;
    m_composing = !e->preeditString().isEmpty();
    // A composing event sets the layout's formats to the input method's own, which replaces the
    // tags' formats: nothing else is sent meanwhile, so the composition is left alone.
    QLineEdit::inputMethodEvent(e);
    if (m_composing) m_shown.clear();
    // The composition ended (committed or cancelled): the tags show again.
    else if (wasComposing || !e->commitString().isEmpty()) refreshFormats();
}

void HashtagLineEdit::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange) refreshFormats();
}

void HashtagLineEdit::refreshFormats() {
    if (m_composing) return;
    const QList<QTextLayout::FormatRange> wanted = hashtagFormats(text(), brightnessOf(this));
    if (wanted.isEmpty() && m_shown.isEmpty()) return;
    apply(wanted);
}

void HashtagLineEdit::apply(const QList<QTextLayout::FormatRange>& formats) {
    // An input-method event with nothing to commit or compose only sets the layout's formats;
    // their starts are counted from the cursor.
    QList<QInputMethodEvent::Attribute> attributes;
    const int cursor = cursorPosition();
    for (const QTextLayout::FormatRange& r : formats)
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, r.start - cursor, r.length,
                                                       QVariant(QTextFormat(r.format))));
    QInputMethodEvent event(QString(), attributes);
    m_applying = true;
    QLineEdit::inputMethodEvent(&event);
    m_applying = false;
    m_shown = formats;
}

}  // namespace verdanel
