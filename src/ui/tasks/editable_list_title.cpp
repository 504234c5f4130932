#include "ui/tasks/editable_list_title.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "core/leading_emoji.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"

namespace verdanel {

QString cutTitle(const QString& text, int max) {
    if (text.size() <= max) return text;
    int n = max;
    if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

namespace {

// The name in the title style on one line with an ellipsis; the text cursor over it.
class TitleText : public QWidget {
public:
    explicit TitleText(QWidget* parent) : QWidget(parent) {
        setCursor(Qt::IBeamCursor);
        setAttribute(Qt::WA_TransparentForMouseEvents);  // the owner takes the click, empty parts too
    }
    QString text;
    TextStyle style;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        TextStyle s = style;
        if (!s.color.isValid()) s.color = TolvaTokens::of(this).ink;
        drawText(p, QRectF(rect()), text, s, TextOptions{Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }
};

}  // namespace

EditableListTitle::EditableListTitle(const QString& name, const TextStyle& style,
                                     std::function<void(const QString&)> onRename, QWidget* parent)
    : QWidget(parent), m_name(name), m_style(style), m_onRename(std::move(onRename)) {
    setCursor(Qt::IBeamCursor);
    setToolTip(plainToolTip(QStringLiteral("Cambiar nombre")));
    auto* label = new TitleText(this);
    label->setObjectName(keys::listTitle());
    label->text = name;
    label->style = style;
    m_label = label;

    m_field = new QLineEdit(this);
    m_field->setObjectName(keys::listTitleField());
    m_field->setFrame(false);
    m_field->setTextMargins(0, 0, 0, 0);
    m_field->setContentsMargins(0, 0, 0, 0);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(pal);
    m_field->setAutoFillBackground(false);
    m_field->hide();
    // The cut keeps whole characters; QLineEdit's own limit could split a surrogate pair.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString cut = cutTitle(text);
        if (cut.size() != text.size()) {
            const QSignalBlocker block(m_field);
            m_field->setText(cut);
        }
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { finish(true); });
    m_field->installEventFilter(this);
    setTextStyle(style);
}

EditableListTitle::~EditableListTitle() {
    if (qApp) qApp->removeEventFilter(this);
}

void EditableListTitle::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    static_cast<TitleText*>(m_label)->text = name;
    m_label->update();
    updateGeometry();
}

void EditableListTitle::setTextStyle(const TextStyle& style) {
    m_style = style;
    static_cast<TitleText*>(m_label)->style = style;
    QFont f = style.font;
    m_field->setFont(f);
    QPalette pal = m_field->palette();
    if (style.color.isValid()) pal.setColor(QPalette::Text, style.color);
    m_field->setPalette(pal);
    m_label->update();
    updateGeometry();
}

QSize EditableListTitle::sizeHint() const {
    const QSizeF s = measureText(m_name.isEmpty() ? QStringLiteral(" ") : m_name, m_style, -1,
                                 TextOptions{Qt::AlignLeft | Qt::AlignTop, 1, false});
    return {int(std::ceil(s.width())) + 2, int(std::ceil(s.height()))};
}

QSize EditableListTitle::minimumSizeHint() const { return {40, sizeHint().height()}; }

void EditableListTitle::resizeEvent(QResizeEvent*) {
    m_label->setGeometry(rect());
    m_field->setGeometry(rect());
}

void EditableListTitle::paintEvent(QPaintEvent*) {}

void EditableListTitle::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !m_editing) {
        start();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void EditableListTitle::start() {
    m_field->setText(cutTitle(m_name));
    m_field->selectAll();
    m_editing = true;
    m_label->hide();
    m_field->show();
    // A click anywhere else while editing renames with what was typed.
    qApp->installEventFilter(this);
    QPointer<QLineEdit> field(m_field);
    QTimer::singleShot(0, this, [field] {
        if (field && field->isVisible()) field->setFocus(Qt::MouseFocusReason);
    });
}

void EditableListTitle::finish(bool commit) {
    if (!m_editing || m_finishing) return;
    m_finishing = true;
    const QString text = m_field->text().trimmed();
    m_editing = false;
    qApp->removeEventFilter(this);
    m_field->hide();
    m_label->show();
    m_finishing = false;
    if (!commit || text.isEmpty()) return;
    // The same name again is no change, unless it leads with an emoji: the controller then
    // stores the emoji apart, which the stored name may not have yet.
    if (text == m_name && !splitLeadingEmoji(text).first) return;
    if (m_onRename) m_onRename(text);
}

bool EditableListTitle::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Escape) {
                finish(false);
                return true;
            }
            if (k->key() == Qt::Key_Enter) {  // the keypad's Enter
                finish(true);
                return true;
            }
        } else if (event->type() == QEvent::ShortcutOverride) {
            // Escape belongs to the field while it edits, not to the page or the shell.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_editing) {
            finish(true);
        }
        return false;
    }
    if (m_editing && event->type() == QEvent::MouseButtonPress) {
        // A press anywhere but in the field (it travels up to the parents too; finish runs once).
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w != m_field && !m_field->isAncestorOf(w)) finish(true);
    }
    return false;
}

}  // namespace verdanel
