#pragma once

#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/pending_invite.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"

class QVBoxLayout;

class QHBoxLayout;

namespace verdanel {

// The kit's shared dialogs. Each opens one modal entry on the window of `context` and calls
// its callback once, when the entry is removed; Esc and a click on the barrier count as
// dismissed. None runs an event loop of its own.

// The installed ThemeManager's theme, else the light summer one.
const Theme& activeTheme();

// A label that shows `text` as plain text (never rich text) in `style`, wrapping.
QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
// A field's caption above it, in the small body style in `inkMuted`.
QLabel* fieldCaption(const QString& text);
// A tooltip that shows `text` as plain text, whatever it contains.
QString plainToolTip(const QString& text);
// The pointer's rest before the tooltips of `widget` and its children show: `ms` instead of the
// kit's usual 450. A child with a tooltip of its own keeps the usual wait.
void setToolTipDelay(QWidget* widget, int ms);
// The rest before a tooltip over `widget` shows.
int toolTipDelay(const QWidget* widget);
// A kit button whose label is taken as written: no '&' mnemonic is made from it.
KitButton* dialogButton(ButtonVariant variant, const QString& label, QWidget* parent = nullptr);
// The right-aligned actions of a dialog: "Cancelar" (a text button) and the filled `acceptLabel`,
// keyed `cancelKey` and `acceptKey`, 8 apart. The buttons are given back for their clicks.
struct DialogActions {
    QHBoxLayout* row = nullptr;
    KitButton* cancel = nullptr;
    KitButton* accept = nullptr;
};
DialogActions dialogActions(const QString& acceptLabel, const QString& cancelKey, const QString& acceptKey);

// The face of dialogs, sheets and panels: `card` with a 1 px `border` outline and the canto
// band of `edge` under it (the band takes the widget's last `bandDepth` pixels).
class DialogSurface : public QWidget {
    Q_OBJECT
public:
    enum class Shape { dialog, panel, sheet };
    explicit DialogSurface(Shape shape = Shape::dialog, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }
    // The preferred width (the height follows the content); 0: the layout's own.
    void setPreferredWidth(int width) { m_preferredWidth = width; updateGeometry(); }
    int bandDepth() const { return m_shape == Shape::sheet ? 0 : 3; }
    double radius() const { return m_shape == Shape::panel ? 10 : 16; }
    QRect faceRect() const { return rect().adjusted(0, 0, 0, -bandDepth()); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Shape m_shape;
    QVBoxLayout* m_column;
    int m_preferredWidth = 0;
};

// An alert dialog: title, optional content, then the actions right-aligned in order.
DialogSurface* alertDialog(const QString& title, QWidget* content, const QList<QWidget*>& actions);

// confirm: "Cancelar" (false) and a filled button bearing `confirmLabel` (true); a dismissal
// gives false. With `destructive` the filled button takes the `danger` colour.
struct ConfirmOptions {
    QString message;  // plain text; none when empty
    bool destructive = false;
};
Route* confirm(QWidget* context, const QString& confirmLabel, const QString& title,
               std::function<void(bool)> done, const ConfirmOptions& options = {});

// showChoices: the controls that `build` returns, in a column at most 440 wide that scrolls,
// under an optional title. A control closes the dialog with its value through
// `closeRoute(control, value)`; a dismissal gives nothing. Icons inside default to 20 and
// `inkMuted`.
using ControlsBuilder = std::function<QList<QWidget*>(QWidget* context)>;
struct ChoicesOptions {
    QString title;
    bool titleOnMobile = false;  // accepted for callers; the title shows whenever given
};
Route* showChoices(QWidget* context, ControlsBuilder build, RouteDone done, const ChoicesOptions& options = {});

// promptText: one single-line field; the action button and Enter give the text exactly as
// typed (untrimmed, possibly empty); "Cancelar" and a dismissal give nothing. The text is given
// while the dialog is open, which stays when the store refused what the answer wrote.
struct PromptOptions {
    QString initial;
    QString label;
    QString action = QStringLiteral("Guardar");
};
Route* promptText(QWidget* context, const QString& title, std::function<void(std::optional<QString>)> done,
                  const PromptOptions& options = {});

// openPage: in a window at least 840 wide, or from inside a page already shown as a dialog,
// the page shows as a 600 x clamp(window height - 64, 320, 760) dialog (over a transparent
// barrier when nested); otherwise it is pushed on the nearest Navigator (a full-window entry
// when there is none). `build` gets the page's context: pages call dialogCloseButton with it.
// An open page follows the window's width (see width_forms.h): a dialog narrowed becomes the
// pushed page and a pushed page widened the dialog, the same page in both, nested ones in order.
// A shell's own view pages, which the shell moves itself, stay where they are opened.
using ContentBuilder = std::function<QWidget*(QWidget* context)>;
enum class PageFollow { width, stay };
Route* openPage(QWidget* context, ContentBuilder build, RouteDone done = {}, PageFollow follow = PageFollow::width);
inline constexpr int kWideWindow = 840;
QSize pageDialogSize(const QSize& window);

// How many page dialogs enclose `widget` (0 on an ordinary screen or a pushed page).
int dialogDepthOf(const QWidget* widget);

// The holder around every page shown as a dialog, with its depth (the page's context: it stays
// with the page as the page moves between a dialog and a pushed page, at depth 0 there).
class InDialog : public QWidget {
    Q_OBJECT
public:
    InDialog(int depth, QWidget* parent = nullptr);
    int depth() const { return m_depth; }
    void setPage(QWidget* page);
    // The level it stands at now: 0 while its page is pushed on a navigator (no corners to clip).
    void setDepth(int depth);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int m_depth;
};

// The close button of a page shown as a dialog: only at depth exactly 1 (null otherwise). It
// closes the page's route with nothing.
QWidget* dialogCloseButton(QWidget* context);

// What leads a page's app bar: inside one dialog level its close button; as a pushed page a back
// button ("Volver") that goes back on the navigator holding `page`; hidden in a nested dialog. It
// follows the page as the page changes form with the window's width.
QWidget* pageLeadingButton(QWidget* context, QWidget* page);

// showAnchoredPanel: a panel `width` wide, 6 below `anchor` (or above it when it does not fit),
// with the title, the body and the actions (wrapping, aligned to the end). It closes with what
// the body or actions close it with, or nothing on a dismissal.
using ActionsBuilder = std::function<QList<QWidget*>(QWidget* context)>;
Route* showAnchoredPanel(QWidget* anchor, ContentBuilder body, ActionsBuilder actions, const QString& title,
                         int width, RouteDone done = {});
// The anchored panel's surface and `options` for it, to push or to take the place of another form.
DialogSurface* anchoredPanel(QWidget* anchor, ContentBuilder body, ActionsBuilder actions, const QString& title,
                             int width, OverlayOptions& options);

// showSecret: the note, then the value as selectable monospace text; "Copiar" puts the value on
// the clipboard and leaves the dialog open; "Listo" closes it. The value is never logged or kept.
Route* showSecret(QWidget* context, const QString& note, const QString& secret, const QString& title,
                  std::function<void()> done = {});

// showJoinDialog: the invitation-link dialog. Starts with the clipboard's text (trimmed) when it
// is an invitation link; "Continuar" gives the parsed invitation or shows an error and stays.
Route* showJoinDialog(QWidget* context, std::function<void(std::optional<PendingInvite>)> done);

// showBottomSheet: `build`'s content along the bottom of the window, over the scrim.
Route* showBottomSheet(QWidget* context, ContentBuilder build, RouteDone done = {});
// The bottom sheet's surface around `content` and `options` for it.
DialogSurface* bottomSheet(QWidget* context, QWidget* content, OverlayOptions& options);

// showDialogOrSheet: `core` as a dialog on a wide window and as a bottom sheet on a narrow one,
// and from one to the other while it is open as the window crosses over (the same core moves).
// `dialog` places the dialog (its size, focus; the scrim unless it gives a barrier); `reshape`
// changes the core's own parts for the form it goes into (true: the sheet), before it shows there.
struct DialogOrSheet {
    std::function<OverlayOptions(DialogSurface* surface, QWidget* core)> dialog;
    std::function<void(QWidget* core, bool sheet)> reshape;
};
Route* showDialogOrSheet(QWidget* context, QWidget* core, DialogOrSheet forms, RouteDone done = {});

}  // namespace verdanel
