/*
 * Draws the editors for a filter definition: condition cards, a dialog for saved filters, a panel
 * or sheet for a view's filter, and a bar of chips for the conditions in force. A card works out
 * the next definition through the shared model and gives it to FilterConditions, which passes it
 * to its owner's callback and does not keep it. The owner stores it, in the dialog's draft or in
 * the controller, and hands it back through setFilter, which redraws the cards. The dialog writes
 * to the controller on saving, while the view editor and the bar write at once and redraw on the
 * controller's notices.
 */
#include "ui/tasks/filter_editor.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "records/project_status.h"
#include "state/app_controller.h"
#include "ui/kit/shadows.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/emoji_picker.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/menus.h"
#include "ui/kit/range_slider.h"
#include "ui/kit/tolva_type.h"
#include "ui/kit/width_forms.h"
#include "ui/tasks/filter_editor_widgets.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kPlusGlyph{0xE3D5};

// Shared by the card's tile and the add menu, so a condition has the same colour in both places.
QColor conditionColor(const FilterCondition& c, const TolvaTokens& t) {
    return isProjectCondition(c) ? t.pink : t.accent;
}

}  // namespace

// --- One card ------------------------------------------------------------------------------------

// What a card's editor is handed on each drawing: the definition and what the store offers.
struct ConditionData {
    FilterDef filter;
    QList<TaskList> lists;  // lists, projects and the inbox
    // The entries of the same store read for which isArea() holds. Without a store this and the
    // other two lists stay empty.
    QList<TaskList> areas;
    QStringList labelsInUse;
};

// One condition: its glyph on a tinted tile, its label and a × that removes it, and under them
// its editor (none for the toggles). The editor widgets live as long as the card, so typed text
// and focus survive each drawing.
class ConditionCard : public QWidget {
public:
    // Builds the parts that stay for the card's whole life; the values come later through sync().
    // A toggle gets no body and no editor, because the card being there is already its whole
    // setting.
    ConditionCard(FilterConditions* owner, const QString& key) : m_owner(owner), m_key(key) {
        setObjectName(keys::filterCondition(key));
        const FilterCondition& c = conditionFor(key);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(12, 10, 8, 12);
        col->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->setSpacing(10);
        m_tile = new GlyphTile(c.icon, this);
        head->addWidget(m_tile);
        const Theme& th = activeTheme();
        auto* label = plainLabel(c.label, th.text.bodyMedium.withWeight(QFont::DemiBold).withColor(th.tokens.ink), this);
        label->setWordWrap(false);
        head->addWidget(label, 1);
        auto* remove = new SmallIconButton(glyph::kClose, u"Quitar condición"_s, this);
        remove->setObjectName(keys::filterConditionRemove(key));
        // The filter and the model are read at the click, not when the card is built, so the
        // removal starts from the definition then in force. The model may answer with no new
        // definition, for instance for a card that was only pending; change() then just redraws.
        connect(remove, &QAbstractButton::clicked, this, [this] {
            m_owner->change(m_owner->m_model._remove(m_owner->m_filter, m_key));
        });
        head->addWidget(remove);
        col->addLayout(head);
        if (!c.toggle) {
            auto* body = new QWidget(this);
            m_body = new QVBoxLayout(body);
            m_body->setContentsMargins(38, 0, 4, 0);  // under the label, past the tile
            m_body->setSpacing(8);
            col->addWidget(body);
            buildEditor();
        }
    }

    // Called on each drawing. The tile's colour is looked up again each time, and the editor's own
    // part runs if its builder set one: toggles and the text field have none.
    void sync(const ConditionData& data) {
        m_tile->setColor(conditionColor(conditionFor(m_key), TolvaTokens::of(this)));
        if (m_sync) m_sync(data);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        paintOutlinedBox(p, QRectF(rect()), 12, t.bg, t.border);
    }

private:
    FilterConditionsModel& model() { return m_owner->m_model; }
    const FilterDef& filter() const { return m_owner->m_filter; }
    void change(const std::optional<FilterDef>& next) { m_owner->change(next); }

    // Picks the editor by key. A condition with a fixed table of choices gets chips for one value,
    // whatever its key, so a new one of that kind needs no branch here. A key that matches nothing
    // leaves the body empty.
    void buildEditor() {
        const QString& k = m_key;
        if (!choiceTable(k).isEmpty()) return buildChoices();
        if (k == u"lists" || k == u"areas" || k == u"statuses" || k == u"labels") return buildMulti();
        if (k == u"text") return buildText();
        if (k == u"progress") return buildProgress();
    }

    void buildChoices() {
        auto* chips = new ChipRow(this);
        m_body->addWidget(chips);
        QList<ChipRow::Chip> entries;
        for (const FilterChoice& c : choiceTable(m_key)) entries.append({c.value, c.text, false, keys::filterChoice(m_key, c.value)});
        chips->setOnTap([this](const QString& value) { change(model()._set(filter(), m_key, value)); });
        // The value in force is read from the definition's JSON under the condition's own key, so
        // one function serves all the single-choice conditions. A missing key reads as an empty
        // string, and then no chip with a real value is marked. The lambda is mutable because it
        // keeps its own copy of the chips and rewrites their marks on each drawing.
        m_sync = [this, chips, entries](const ConditionData& d) mutable {
            const QString current = d.filter.toJson().value(m_key).toString();
            for (ChipRow::Chip& c : entries) c.selected = c.id == current;
            chips->setChips(entries);
        };
    }

    // Lists, areas, stages and labels: chips that each add or take away one value.
    void buildMulti() {
        const QString k = m_key;
        QLabel* none = nullptr;
        if (k == u"areas") {
            const Theme& th = activeTheme();
            none = plainLabel(u"Aún no tienes áreas."_s, th.text.bodySmall.withColor(th.tokens.inkMuted), this);
            m_body->addWidget(none);
        }
        auto* chips = new ChipRow(this);
        m_body->addWidget(chips);
        // The selection is read from the filter at the tap, not captured when the chips are made.
        // With a and b selected, a tap on b sends a alone; after that a tap on c starts from a,
        // not from the old pair.
        chips->setOnTap([this](const QString& id) {
            const QStringList current = selectedOf(filter());
            change(model()._set(filter(), m_key, FilterConditionsModel::_toggled(current, id)));
        });
        QLineEdit* other = nullptr;
        if (k == u"labels") {
            other = new QLineEdit(this);
            other->setObjectName(keys::filterLabelInput());
            other->setPlaceholderText(u"#otra"_s);
            other->setAccessibleName(u"Otra etiqueta"_s);
            other->setMaximumWidth(220);
            other->setText(model()._labelInput);
            // The unfinished label is kept in the model, which outlives the card, so a card made
            // again for this condition starts with it in the field.
            connect(other, &QLineEdit::textEdited, this, [this](const QString& t) { model()._labelInput = t; });
            connect(other, &QLineEdit::returnPressed, this, [this, other] {
                // The text has to be read before the field is emptied. change() comes last, as it
                // can run the owner's callback and redraw the cards. With no new definition from
                // the model, it only refreshes this editor.
                const std::optional<FilterDef> next = model().submitLabel(filter(), other->text());
                other->clear();
                change(next);
            });
            m_body->addWidget(other);
        }
        // The chips are built anew on each drawing, since the lists and labels of the store can
        // change while the card is open. `none` is null for all but the areas, so only that branch
        // may touch it.
        m_sync = [this, chips, none](const ConditionData& d) {
            const QStringList selected = selectedOf(d.filter);
            QList<ChipRow::Chip> entries;
            if (m_key == u"lists") {
                for (const TaskList& l : d.lists) entries.append({l.id, l.labelWithEmoji(), selected.contains(l.id), {}});
            } else if (m_key == u"areas") {
                for (const TaskList& a : d.areas) entries.append({a.id, a.labelWithEmoji(), selected.contains(a.id), {}});
                // The hint and the chips take turns: with no areas the hint stands where an empty
                // row would be.
                none->setVisible(d.areas.isEmpty());
                chips->setVisible(!d.areas.isEmpty());
            } else if (m_key == u"statuses") {
                for (ProjectStatus s : kProjectStatuses) {
                    const QString v = projectStatusValue(s);
                    entries.append({v, projectStatusEmoji(s) + QLatin1Char(' ') + projectStatusLabel(s), selected.contains(v),
                                    keys::filterChoice(m_key, v)});
                }
            } else {
                for (const QString& l : labelChoices(d.labelsInUse, d.filter))
                    entries.append({l, u"#"_s + l, selected.contains(l), keys::filterChoice(m_key, l)});
            }
            chips->setChips(entries);
        };
    }

    // The last return stands for "labels" without a test, so this must be called for the four set
    // conditions only. A fifth one needs its own line here, or it would show and toggle the
    // labels.
    QStringList selectedOf(const FilterDef& f) const {
        if (m_key == u"lists") return f.lists;
        if (m_key == u"areas") return f.areas;
        if (m_key == u"statuses") return f.statuses;
        return f.labels;
    }

    void buildText() {
        auto* field = new QLineEdit(this);
        field->setObjectName(keys::filterTextField());
        field->setPlaceholderText(u"En el título o las notas"_s);
        field->setAccessibleName(conditionFor(m_key).label);
        // The field keeps what was typed; it starts from the definition the first time it shows.
        if (model()._text.isEmpty()) model()._text = filter().text;
        field->setText(model()._text);
        // textEdited comes from the user's typing and not from setText. This builder sets no
        // m_sync, so later drawings do not write into the field and the cursor stays where the
        // user has it.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& t) { change(model().textChanged(filter(), t)); });
        m_body->addWidget(field);
        // An empty text in the definition means the card was just added and the user is about to
        // type; a filter opened with a text in it does not pull the focus. The focus waits for the
        // event loop because the card is still being constructed here and is not yet in the
        // column. The timer is tied to the field and lapses if the field goes first.
        if (filter().text.isEmpty())
            QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    }

    void buildProgress() {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* slider = new RangeSlider(this);
        slider->setObjectName(keys::filterProgress());
        slider->setRange(0, 100, 5);
        const Theme& th = activeTheme();
        auto* note = plainLabel({}, th.text.bodySmall.withColor(th.tokens.inkMuted), this);
        note->setWordWrap(false);
        note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room held for the text, so the slider next to it does not change length as the numbers
        // gain or lose digits, as long as they fit in 64 px.
        note->setMinimumWidth(64);
        row->addWidget(slider, 1);
        row->addWidget(note);
        m_body->addLayout(row);
        // Both ends are sent together, even if one handle moved. The slider and its note are then
        // set again from the definition that comes back, so they show what was stored and not
        // merely what was dragged.
        slider->setOnChanged([this](int lo, int hi) { change(model().progressChanged(filter(), lo, hi)); });
        m_sync = [slider, note](const ConditionData& d) {
            const auto [lo, hi] = progressRange(d.filter);
            slider->setValues(lo, hi);
            note->setText(progressRangeText(lo, hi));
        };
    }

    // The editor that made this card. The cards work directly on its model and filter and hold no
    // copy of either, so it has to outlive them.
    FilterConditions* m_owner;
    QString m_key;
    GlyphTile* m_tile;
    // Null for a toggle; the builders below may run only once it is set.
    QVBoxLayout* m_body = nullptr;
    std::function<void(const ConditionData&)> m_sync;
};

// --- The conditions editor -----------------------------------------------------------------------

FilterConditions::FilterConditions(const FilterDef& filter, std::function<void(const FilterDef&)> onChanged,
                                   const QSet<QString>& hidden, QWidget* parent)
    : QWidget(parent), m_filter(filter), m_onChanged(std::move(onChanged)) {
    // The model has to be complete before the first refresh() at the end: the hidden set decides
    // what is offered, and the text card reads `_text` while it is being built.
    m_model.hidden = hidden;
    m_model._text = filter.text;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    const Theme& th = activeTheme();
    m_empty = plainLabel(u"Sin condiciones: se ven todas las tareas."_s,
                         th.text.bodySmall.withColor(th.tokens.inkMuted), this);
    m_empty->setObjectName(keys::filterNoConditions());
    col->addWidget(m_empty);
    m_cards = new KeyedColumn(this);
    col->addWidget(m_cards);
    m_add = new KitButton(ButtonVariant::text, u"Añadir condición"_s, this);
    m_add->setObjectName(keys::filterAddCondition());
    m_add->setGlyph(kPlusGlyph);
    connect(m_add, &QAbstractButton::clicked, this, &FilterConditions::openAddMenu);
    col->addWidget(m_add, 0, Qt::AlignLeft);
    // This registers for later notices of the controller; the first drawing is the call after it.
    AppScope::of(this, [this] { refresh(); });
    refresh();
}

// Takes the definition without calling the callback, so an owner can answer a change with
// setFilter() and start no loop.
void FilterConditions::setFilter(const FilterDef& filter) {
    m_filter = filter;
    refresh();
}

// The new definition is not put in m_filter here. The cards move on when the owner calls
// setFilter(), so an owner that keeps something else, or nothing, decides what is shown.
void FilterConditions::change(const std::optional<FilterDef>& next) {
    if (next) {
        if (m_onChanged) m_onChanged(*next);
    } else {
        refresh();  // a pending card was added or taken away: only this editor changes
    }
}

void FilterConditions::refresh() {
    ConditionData data;
    data.filter = m_filter;
    // Without a controller or an open store the cards are still drawn, only with nothing from the
    // store to choose from. The lists are read once and both sets are taken from that one reading,
    // so they agree with each other.
    if (auto* c = AppScope::read<AppController>(this); c && c->store()) {
        const QList<TaskList> all = c->lists();
        data.lists = listChoices(all);
        for (const TaskList& l : all)
            if (l.isArea()) data.areas << l;
        data.labelsInUse = c->labelsInUse();
    }
    // The model is asked for the cards, as it also knows the pending ones: a condition that was
    // added but has no value yet is not in the definition.
    const QStringList cards = m_model.cards(m_filter);
    QList<KeyedColumn::Entry> entries;
    for (const QString& key : cards) {
        KeyedColumn::Entry e;
        e.key = key;
        // The key ties an entry to its card: `create` makes the widget for a key, `update` feeds
        // it the current data. Both capture by value, because the entries are handed on and must
        // not lean on the locals of this function. The cast in `update` holds because `create`
        // makes nothing but condition cards.
        e.create = [this, key] { return new ConditionCard(this, key); };
        e.update = [data](QWidget* w) { static_cast<ConditionCard*>(w)->sync(data); };
        e.spacingBefore = 8;
        entries << e;
    }
    m_cards->setEntries(entries);
    m_empty->setVisible(cards.isEmpty());
    m_cards->setVisible(!cards.isEmpty());
    // With each condition either on a card or hidden there is nothing left to add, and the button
    // goes away rather than open an empty menu.
    m_add->setVisible(!m_model.offered(m_filter).isEmpty());
}

void FilterConditions::openAddMenu() {
    const TolvaTokens t = TolvaTokens::of(this);
    QList<MenuEntry> entries;
    // The divider goes before each group but the first, which finds the list still empty. Groups
    // of three and two conditions give a header, three items, a divider, a header and two items:
    // eight rows.
    for (const auto& [group, groupKeys] : m_model.offeredGroups(m_filter)) {
        if (!entries.isEmpty()) entries << menuDivider();
        entries << menuHeader(group);
        for (const QString& key : groupKeys) {
            const FilterCondition& c = conditionFor(key);
            MenuEntry item = menuItem(key, c.icon, c.label);
            item.row.iconColor = conditionColor(c, t);
            entries << item;
        }
    }
    // The menu answers later, and the editor may be gone by then, for example when its dialog was
    // closed; the choice is then dropped.
    QPointer<FilterConditions> self(this);
    showMenuAt(
        this, m_add->mapToGlobal(QPoint(0, m_add->height())), entries,
        [self](const QString& key) {
            if (self) self->change(self->m_model._add(self->m_filter, key));
        },
        MenuWidth{240, 340});
}

// --- The saved-filter dialog -----------------------------------------------------------------------

namespace {

// Edits a draft that belongs to the dialog. Input goes into the draft first and redraw() then
// brings the widgets in line with it, so cancelling has nothing to undo: the controller gets the
// draft in save() alone.
class FilterEditorDialog : public DialogSurface {
public:
    FilterEditorDialog(const std::optional<SavedFilter>& existing, const std::optional<FilterDef>& initial)
        : m_draft(FilterEditorDraft::start(existing, initial)), m_existingId(existing ? existing->id : QString()) {
        setObjectName(keys::filterDialog());
        const Theme& th = activeTheme();
        const TolvaTokens& t = th.tokens;
        QVBoxLayout* col = column();
        col->setContentsMargins(24, 24, 24, 20 + bandDepth());
        col->setSpacing(0);
        col->addWidget(plainLabel(m_draft.title(), th.text.titleLarge, this));
        col->addSpacing(16);

        // The name, the templates and the conditions scroll together. The title and the actions
        // sit outside this area, so the count and the save button stay in view however many cards
        // there are.
        m_scroll = new FitScrollArea(this);
        auto* inner = new QWidget(m_scroll);
        m_inner = inner;
        auto* v = new QVBoxLayout(inner);
        v->setContentsMargins(0, 0, 4, 0);
        v->setSpacing(0);

        // Icon and name.
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(12);
        m_icon = new EmojiIconButton(this);
        m_icon->setObjectName(keys::filterIcon());
        m_icon->setToolTip(plainToolTip(u"Cambiar icono"_s));
        m_icon->setAccessibleName(u"Cambiar icono"_s);
        connect(m_icon, &QAbstractButton::clicked, this, [this] { pickIcon(); });
        nameRow->addWidget(m_icon, 0, Qt::AlignBottom);
        auto* nameCol = new QVBoxLayout;
        nameCol->setSpacing(4);
        nameCol->addWidget(fieldCaption(u"Nombre"_s));
        m_name = new QLineEdit(m_draft._name, inner);
        m_name->setObjectName(keys::filterName());
        m_name->setPlaceholderText(u"Por ejemplo: Urgente esta semana"_s);
        m_name->setAccessibleName(u"Nombre"_s);
        connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_draft._name = text;
            redraw();
        });
        nameCol->addWidget(m_name);
        nameRow->addLayout(nameCol, 1);
        v->addLayout(nameRow);

        // Templates, for a new and still empty smart list.
        m_templates = new QWidget(inner);
        m_templates->setObjectName(keys::filterTemplates());
        auto* tv = new QVBoxLayout(m_templates);
        tv->setContentsMargins(0, 20, 0, 0);
        tv->setSpacing(8);
        tv->addWidget(plainLabel(u"Ideas para empezar"_s, th.text.titleSmall, m_templates));
        auto* chipsBox = new QWidget(m_templates);
        auto* flow = new FlowLayout(chipsBox, 6, 6);
        const QList<FilterTemplate>& templates = _filterTemplates();
        for (int i = 0; i < templates.size(); ++i) {
            auto* chip = new TemplateChip(templates[i].emoji, templates[i].name, chipsBox);
            chip->setObjectName(keys::filterTemplate(i));
            // The index is captured, not a reference to the template, and applyTemplate() checks
            // it against the table again.
            connect(chip, &QAbstractButton::clicked, this, [this, i] { applyTemplate(i); });
            flow->addWidget(chip);
        }
        tv->addWidget(chipsBox);
        v->addWidget(m_templates);

        // Conditions.
        v->addSpacing(20);
        v->addWidget(plainLabel(u"Condiciones"_s, th.text.titleSmall, inner));
        v->addSpacing(2);
        v->addWidget(plainLabel(u"Entran las tareas que cumplen todas. Dentro de una condición, basta con una opción."_s,
                                th.text.bodySmall.withColor(t.inkMuted), inner));
        v->addSpacing(12);
        // A layout of its own that holds the editor's place, so replaceConditions() can add a new
        // one without knowing its position among the other rows.
        m_conditionsBox = new QVBoxLayout;
        m_conditionsBox->setContentsMargins(0, 0, 0, 0);
        v->addLayout(m_conditionsBox);
        v->addStretch(1);
        m_scroll->setWidget(inner);
        inner->setAutoFillBackground(false);
        col->addWidget(m_scroll, 1);

        // Actions: the live count, then "Cancelar" and "Guardar".
        col->addSpacing(20);
        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        m_count = plainLabel({}, th.text.bodySmall.withColor(t.inkMuted), this);
        m_count->setObjectName(keys::filterCount());
        m_count->setWordWrap(false);
        actions->addWidget(m_count, 1);
        auto* cancel = dialogButton(ButtonVariant::text, u"Cancelar"_s, this);
        cancel->setObjectName(keys::filterCancel());
        connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        actions->addWidget(cancel);
        m_save = dialogButton(ButtonVariant::filled, u"Guardar"_s, this);
        m_save->setObjectName(keys::filterSave());
        connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
        actions->addWidget(m_save);
        col->addLayout(actions);

        // The editor is made from the draft, so the first redraw() finds the same definition on
        // both sides and only has the count left to do.
        replaceConditions();
        // Notices of the controller recount (the store changed); the draft's own changes recount
        // only when the definition changed, never for the name.
        AppScope::of(this, [this] {
            m_countedFor.reset();
            redraw();
        });
        redraw();
    }

    QLineEdit* nameField() const { return m_name; }

private:
    void redraw() {
        m_icon->setEmoji(m_draft._emoji.value_or(QString()));
        // Set only when it differs: setText() puts the cursor at the end, which would disturb
        // typing in the middle of the name, as each keystroke comes through here.
        if (m_name->text() != m_draft._name) m_name->setText(m_draft._name);
        m_templates->setVisible(m_draft.showsTemplates());
        m_save->setEnabled(m_draft.canSave());
        const QJsonObject json = m_draft._def.toJson();
        // Definitions are compared by their JSON. Typing three letters of the name runs redraw()
        // three times and counts nothing; adding one label changes the JSON and costs one count.
        if (!m_countedFor || *m_countedFor != json) {
            m_countedFor = json;
            ++m_countsComputed;
            setProperty("countsComputed", m_countsComputed);  // for tests: counts are not free
            auto* c = AppScope::read<AppController>(this);
            int count = 0;
            // Read as the draft changes: a failed read is told once, the count stays as it was
            // and is read again with the next change.
            if (!c || c->guardReads([&] { count = c->previewCount(m_draft._def); }))
                m_count->setText(previewCountText(count));
            else
                m_countedFor.reset();
        }
        // This hands a change back to the editor that reported it, since that editor does not keep
        // it by itself. After a change of name or icon both sides are equal and the cards are left
        // alone.
        if (m_conditions && m_conditions->filter().toJson() != json) m_conditions->setFilter(m_draft._def);
    }

    // A new editor for the draft (at first and after each template): pending cards and the
    // text field start afresh.
    void replaceConditions() {
        // The old editor lives on until the event loop deletes it, but m_conditions points to the
        // new one from the next statement on, so redraw() does not reach the old one.
        if (m_conditions) m_conditions->deleteLater();
        m_conditions = new FilterConditions(
            m_draft._def,
            [this](const FilterDef& next) {
                m_draft._def = next;
                redraw();
            },
            {}, m_inner);
        m_conditions->setProperty("generation", m_draft._generation);
        m_conditionsBox->addWidget(m_conditions);
    }

    void applyTemplate(int index) {
        const QList<FilterTemplate>& templates = _filterTemplates();
        if (index < 0 || index >= templates.size()) return;
        // The order matters: the new editor is built from the draft's definition, so the template
        // has to be in the draft first. redraw() then shows the name and icon it may have brought
        // and counts again.
        m_draft.applyTemplate(templates[index]);
        replaceConditions();
        redraw();
    }

    void pickIcon() {
        QPointer<FilterEditorDialog> self(this);
        pickEmoji(this, m_draft._emoji, [self](std::optional<QString> chosen) {
            if (!self || !chosen) return;  // gone, or the picker was dismissed
            self->m_draft._emoji = *chosen;
            self->redraw();
        });
    }

    // Tests canSave() itself and does not rely on the button being disabled. The name is trimmed
    // only on its way to the store, so the field keeps its spaces while the user types. No id
    // means a new smart list; the existing id saves over the old one.
    void save() {
        if (!m_draft.canSave()) return;
        auto* c = AppScope::read<AppController>(this);
        if (!c) return;
        const QString id = c->saveFilter(m_draft._def, m_draft._emoji.value_or(QString()), m_draft._name.trimmed(),
                                         m_existingId.isEmpty() ? std::nullopt : std::optional<QString>(m_existingId));
        if (id.isEmpty()) return;  // not saved: the editor keeps what was typed
        // The id becomes the route's result and reaches the `done` of editFilter(). "Cancelar"
        // closes the route without one.
        closeRoute(this, id);
    }

    FilterEditorDraft m_draft;
    // Empty for a smart list that is not stored yet.
    QString m_existingId;
    FitScrollArea* m_scroll;
    QWidget* m_inner;
    EmojiIconButton* m_icon;
    QLineEdit* m_name;
    QWidget* m_templates;
    QVBoxLayout* m_conditionsBox;
    QPointer<FilterConditions> m_conditions;
    QLabel* m_count;
    KitButton* m_save;
    // The definition that the count on show was read for. Without a value, the next redraw()
    // counts again even if the definition is the same.
    std::optional<QJsonObject> m_countedFor;
    int m_countsComputed = 0;
};

constexpr int kDialogContentWidth = 480;

}  // namespace

Route* editFilter(QWidget* context, const std::optional<SavedFilter>& existing, const std::optional<FilterDef>& initial,
                  std::function<void(std::optional<QString>)> done) {
    auto* dialog = new FilterEditorDialog(existing, initial);
    OverlayOptions o;
    o.barrier = TolvaTokens::of(context).scrim;
    o.followContent = true;
    // A new smart list starts with typing its name; an existing one opens without that focus.
    if (!existing) o.initialFocus = dialog->nameField();
    o.size = [dialog](QSize win) {
        // 48 is the dialog's two side margins of 24, and 4 the scrolled content's right margin,
        // which leaves 480 for the content. A window 1200 wide gives 532; one of 400 gives 368,
        // keeping 16 on each side. The inner max stops a tiny window from giving a negative size.
        const int w = std::min(kDialogContentWidth + 48 + 4, std::max(0, win.width() - 32));
        // A layout without a height for the width reports zero or less, and the size hint is used
        // instead. The height is then capped at the window's less 64, and the scroll area takes up
        // what does not fit.
        const int h = dialog->heightForWidth(w) > 0 ? dialog->heightForWidth(w) : dialog->sizeHint().height();
        return QSize(w, std::min(h, std::max(0, win.height() - 64)));
    };
    return OverlayHost::of(context)->push(dialog, o, resultAs<QString>(std::move(done)));
}

// --- The view filter ---------------------------------------------------------------------------------

namespace {

// The conditions editor over the view's filter in the controller: each change is stored at once,
// and the editor shows what the controller keeps.
class ViewFilterEditor : public QWidget {
public:
    ViewFilterEditor(const ViewRef& view, const QSet<QString>& hidden, QWidget* parent = nullptr)
        : QWidget(parent), m_view(view) {
        setObjectName(keys::viewFilterEditor());
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        auto* c = AppScope::of<AppController>(this, [this] { refresh(); });
        QPointer<ViewFilterEditor> self(this);
        // Nothing is set on the editor here: the change goes to the controller, whose notice runs
        // refresh(), and that reads the stored filter back into the cards.
        m_conditions = new FilterConditions(c ? c->viewFilter(view) : FilterDef(), [self](const FilterDef& next) {
            if (!self) return;
            if (auto* c = AppScope::read<AppController>(self)) c->setViewFilter(self->m_view, next);
        }, hidden, this);
        v->addWidget(m_conditions);
    }

private:
    void refresh() {
        if (auto* c = AppScope::read<AppController>(this)) m_conditions->setFilter(c->viewFilter(m_view));
    }
    ViewRef m_view;
    FilterConditions* m_conditions;
};

// The editor's actions: "Quitar filtros" and "Guardar como lista inteligente" while the filter
// holds something, then "Listo".
class ViewFilterActions : public QWidget {
public:
    ViewFilterActions(QWidget* context, const ViewRef& view, QWidget* parent = nullptr)
        : QWidget(parent), m_view(view) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addStretch(1);
        m_clear = dialogButton(ButtonVariant::text, u"Quitar filtros"_s, this);
        m_clear->setObjectName(keys::viewFilterClear());
        connect(m_clear, &QAbstractButton::clicked, this, [this] {
            if (auto* c = AppScope::read<AppController>(this)) c->setViewFilter(m_view, FilterDef());
        });
        m_saveAs = dialogButton(ButtonVariant::text, u"Guardar como lista inteligente"_s, this);
        m_saveAs->setObjectName(keys::viewFilterSaveAs());
        QPointer<QWidget> ctx(context);
        connect(m_saveAs, &QAbstractButton::clicked, this, [this, ctx] {
            auto* c = AppScope::read<AppController>(this);
            if (!c || !ctx) return;
            // Everything the later step needs is copied to locals here, because this row of
            // buttons belongs to the panel that is about to close. The view keeps its own filter;
            // the dialog starts a new smart list from a copy.
            const FilterDef current = c->viewFilter(m_view);
            // The dialog opens from the page once this panel has gone.
            QPointer<QWidget> page(ctx->window());
            closeRoute(this);
            QTimer::singleShot(0, page, [page, current] {
                if (page) editFilter(page, std::nullopt, current, {});
            });
        });
        auto* done = dialogButton(ButtonVariant::filled, u"Listo"_s, this);
        done->setObjectName(keys::viewFilterDone());
        connect(done, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
        row->addWidget(m_clear);
        row->addWidget(m_saveAs);
        row->addWidget(done);
        AppScope::of(this, [this] { refresh(); });
        refresh();
    }

private:
    void refresh() {
        auto* c = AppScope::read<AppController>(this);
        // Run again on each notice, so both buttons appear with the first condition and go with
        // the last, wherever the filter was changed.
        const bool any = c && !c->viewFilter(m_view).isEmpty();
        m_clear->setVisible(any);
        m_saveAs->setVisible(any);
    }
    ViewRef m_view;
    KitButton* m_clear;
    KitButton* m_saveAs;
};

}  // namespace

namespace {

// The view filter's form for the window's width: an anchored panel under `anchor` (wide) or a
// sheet (narrow), around `editor`, which moves between them with its conditions as they are.
QWidget* viewFilterForm(QWidget* page, const ViewRef& view, QWidget* anchor, ViewFilterEditor* editor, bool wide,
                        OverlayOptions& options) {
    // Out of the scroll area of the sheet it may come from.
    if (auto* area = editor->parentWidget() ? qobject_cast<QScrollArea*>(editor->parentWidget()->parentWidget()) : nullptr)
        area->takeWidget();
    if (wide) {
        return anchoredPanel(
            anchor, [editor](QWidget*) -> QWidget* { return editor; },
            [page, view](QWidget* panel) -> QList<QWidget*> { return {new ViewFilterActions(page, view, panel)}; },
            u"Filtrar"_s, 440, options);
    }
    const Theme& th = activeTheme();
    auto* box = new QWidget;
    box->setObjectName(keys::viewFilterSheet());
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(16, 0, 16, 12);
    v->setSpacing(12);
    v->addWidget(plainLabel(u"Filtrar"_s, th.text.titleLarge, box));
    auto* scroll = new FitScrollArea(box);
    // The scroll area takes ownership of the editor. That is why the top of this function takes it
    // out before building the next form: otherwise it would be deleted along with the old sheet.
    scroll->setWidget(editor);
    editor->setAutoFillBackground(false);
    v->addWidget(scroll, 1);
    // The actions are made anew for each form, unlike the editor: they hold nothing but the view
    // and read the rest from the controller.
    v->addWidget(new ViewFilterActions(page, view, box));
    return bottomSheet(page, box, options);
}

}  // namespace

Route* showViewFilter(QWidget* page, const ViewRef& view, QWidget* anchor, const QSet<QString>& hidden,
                      std::function<void()> done) {
    RouteDone closed = [done = std::move(done)](RouteResult) {
        if (done) done();
    };
    QWidget* window = page->window();
    const bool wide = wideForms(window->width());
    QWidget* at = anchor ? anchor : page;
    OverlayHost* host = OverlayHost::of(page);
    // Made once, without a parent, for as long as the filter is open; whichever form is on show
    // adopts it, and with it the pending cards and the typed text.
    auto* editor = new ViewFilterEditor(view, hidden);
    OverlayOptions o;
    Route* route = host->push(viewFilterForm(page, view, at, editor, wide, o), o, std::move(closed));
    // The same conditions in the other form when the window crosses over; a panel whose button has
    // gone opens under the page's top instead.
    QPointer<Route> self(route);
    // The window can change width long after this function has returned, and the route, the page,
    // the button and the editor can go separately. Without the button the form can still be
    // placed; without one of the others there is nothing to change over.
    QPointer<OverlayHost> on(host);
    QPointer<QWidget> owner(page), under(at);
    QPointer<ViewFilterEditor> kept(editor);
    followWidth(route, window, wide, [self, on, owner, under, kept, view](bool toWide) {
        if (!self || !on || !owner || !kept) return;
        OverlayOptions options;
        QWidget* anchorNow = under && under->isVisible() ? under.data() : owner.data();
        QWidget* form = viewFilterForm(owner, view, anchorNow, kept, toWide, options);
        on->reform(self, form, options);
    });
    return route;
}

// --- The bar of active conditions ------------------------------------------------------------------

ActiveFilterBar::ActiveFilterBar(const ViewRef& view, QMargins insets, const QSet<QString>& hidden, QWidget* parent)
    : QWidget(parent), m_view(view), m_hidden(hidden) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets);
    m_row = new QWidget(this);
    m_row->setObjectName(keys::activeFilterBar());
    m_flow = new FlowLayout(m_row, 6, 6);
    outer->addWidget(m_row);
    AppScope::of(this, [this] { refresh(); });
    refresh();
}

void ActiveFilterBar::setView(const ViewRef& view) {
    if (view == m_view) return;
    m_view = view;
    // Forgetting what was shown makes refresh() build the chips again, even if the new view's
    // conditions read just the same.
    m_shown.clear();
    refresh();
}

void ActiveFilterBar::setInsets(QMargins insets) {
    if (layout()->contentsMargins() != insets) layout()->setContentsMargins(insets);
}

void ActiveFilterBar::refresh() {
    auto* c = AppScope::read<AppController>(this);
    const FilterDef filter = c ? c->viewFilter(m_view) : FilterDef();
    // The chips and m_shown are left as they are while the bar is hidden. If the same filter comes
    // back, the comparison below finds no difference and the bar is simply shown again.
    if (filter.isEmpty()) {
        setVisible(false);
        return;
    }
    const FilterNames names = filterNamesOf(c);
    // A flat list of key and text in turn, four strings for two conditions, that tells whether the
    // chips must be rebuilt. The text is part of it so that a changed name in the description
    // counts as well, while notices that change no chip leave the widgets alone.
    QStringList shown;
    QList<std::pair<QString, QString>> chips;
    for (const QString& key : activeConditions(filter)) {
        const QString text = describeCondition(key, filter, names);
        chips.append({key, text});
        shown << key << text;
    }
    if (shown != m_shown) {
        m_shown = shown;
        // Deleting the layout item does not delete its widget, so both need it. The widget is
        // hidden at once and deleted later, because this can run from within a click on that very
        // chip: its remove button changes the filter, and the notice leads back here.
        while (QLayoutItem* item = m_flow->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        const TolvaTokens t = TolvaTokens::of(this);
        auto* funnel = new TolvaIcon(glyph::kFilter, 18, t.accent, {}, m_row);
        funnel->setFixedHeight(30);
        m_flow->addWidget(funnel);
        for (const auto& [key, text] : chips) {
            auto* chip = new ActiveConditionChip(conditionFor(key).icon, text, m_row);
            chip->setObjectName(keys::activeFilterChip(key));
            chip->removeButton()->setObjectName(keys::activeFilterChipRemove(key));
            QPointer<ActiveConditionChip> guard(chip);
            // The chip is the anchor of the panel and the bar stands in for the page. An edit in
            // the panel can rebuild the chips and delete this one; showViewFilter() watches its
            // anchor and falls back to the bar on the next change of form.
            connect(chip, &QAbstractButton::clicked, this, [this, guard] {
                if (guard) showViewFilter(this, m_view, guard, m_hidden);
            });
            // The filter is read at the click and only this condition is set to null, which takes
            // it out, so the others stay as they are at that moment.
            connect(chip->removeButton(), &QAbstractButton::clicked, this, [this, key] {
                if (auto* c = AppScope::read<AppController>(this))
                    c->setViewFilter(m_view, c->viewFilter(m_view).withValue(key, QJsonValue::Null));
            });
            m_flow->addWidget(chip);
        }
        auto* clear = new MutedTextButton(u"Quitar filtros"_s, m_row);
        clear->setObjectName(keys::activeFilterClear());
        connect(clear, &QAbstractButton::clicked, this, [this] {
            if (auto* c = AppScope::read<AppController>(this)) c->setViewFilter(m_view, FilterDef());
        });
        m_flow->addWidget(clear);
    }
    setVisible(true);
}

}  // namespace verdanel
