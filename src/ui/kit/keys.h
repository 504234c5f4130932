/*
 * Builds the names by which screen elements are found, as small inline functions that hold no
 * state and can be called in any order. Fixed elements return a string literal, while elements
 * that repeat pass a base and a variable part through withId(), or withDate() for days, and get a
 * newly built string. Keys with two variable parts nest these calls. Nothing here compares one key
 * with another: some functions share a base, and a variable part can spell the ending of a fixed
 * key. Whoever adds or changes a key therefore has to check it against its neighbours.
 */
#pragma once

// Stable keys of screen elements. Every key is the element's objectName, built here and
// nowhere else, so screens and tests spell them the same way. Keys are lower case,
// hyphen-separated, mostly Spanish words, with ids or dates appended.

#include <QDate>
#include <QString>
#include <QStringView>

namespace verdanel::keys {

// "<base>-<id>": a key with an id or another part appended.
inline QString withId(QStringView base, QStringView id) {
    // The parts are joined as they come: no trimming, no change of case, no escaping of hyphens.
    // An empty id still leaves the separator, so base "lista" with "" gives "lista-". The result
    // owns its characters, so it may outlive both views, which is what lets calls be nested.
    return base.toString() + QLatin1Char('-') + id.toString();
}

// "<base>-yyyy-MM-dd".
inline QString withDate(QStringView base, const QDate& day) {
    // The pattern pads with zeros, so 5 March 2026 under base "timeline" becomes
    // "timeline-2026-03-05", and keys of one base sort as text in date order for four-digit years.
    // An invalid QDate formats as an empty string and would give "timeline-", the same key for any
    // other invalid day.
    return withId(base, day.toString(QStringLiteral("yyyy-MM-dd")));
}

// The kit's own elements.
inline QString logo() { return QStringLiteral("logo"); }
// A fixed name, unlike taskDeletedSnackbar(), which names the bar of one deleted task by its id
// ("eliminada-7"). A lookup of "snackbar" does not match that one.
inline QString snackbar() { return QStringLiteral("snackbar"); }
// The action and close buttons extend the bar's own name. An exact lookup of "snackbar" leaves
// them out, but a search by prefix finds the three together.
inline QString snackbarAction() { return QStringLiteral("snackbar-accion"); }
inline QString snackbarClose() { return QStringLiteral("snackbar-cerrar"); }
inline QString anchoredPanel() { return QStringLiteral("panel-desplegable"); }
inline QString emptyStateTile() { return QStringLiteral("losa-vacio"); }
// The title goes in exactly as given, capitals and spaces included: "Casa" gives "grupo-Casa". If
// the title shown is translated or renamed, the key changes with it, so a caller must pass the
// same text when it names the header and when it looks for it.
inline QString groupHeader(QStringView title) { return withId(u"grupo", title); }
inline QString effectsLayer() { return QStringLiteral("capa-efectos"); }
// A widget's error state when the data it shows could not be read.
inline QString readFailure() { return QStringLiteral("error-lectura"); }

// The board view: keys of its columns carry the column's title (made distinct with "-2", "-3").
inline QString boardColumn(QStringView title) { return withId(u"tablero-columna", title); }
// The title passed here must be the one already made distinct, since no suffix is added at this
// point. For a second column called "Hoy" the caller passes "Hoy-2" and gets
// "tablero-cabecera-Hoy-2"; passing plain "Hoy" would name the first column's header.
inline QString boardColumnHeader(QStringView title) { return withId(u"tablero-cabecera", title); }
inline QString boardColumnMenu(QStringView title) { return withId(u"tablero-opciones", title); }
inline QString boardEmpty(QStringView title) { return withId(u"tablero-vacia", title); }
// This base is also the start of the field's and button's bases: for the column "Hoy" the three
// keys are "tablero-anadir-Hoy", "tablero-anadir-campo-Hoy" and "tablero-anadir-boton-Hoy".
// Matching by the prefix "tablero-anadir-" picks up the three kinds, so use the whole key to reach
// one.
inline QString boardAdd(QStringView title) { return withId(u"tablero-anadir", title); }
inline QString boardAddField(QStringView title) { return withId(u"tablero-anadir-campo", title); }
inline QString boardAddButton(QStringView title) { return withId(u"tablero-anadir-boton", title); }
inline QString boardNewColumn() { return QStringLiteral("tablero-nueva-columna"); }
// The card being dragged and the column being dragged have different names, and this one is the
// beginning of the other ("tablero-arrastre-columna"). Compare the full text to know which kind of
// drag is under way.
inline QString boardCardFeedback() { return QStringLiteral("tablero-arrastre"); }
inline QString boardColumnFeedback() { return QStringLiteral("tablero-arrastre-columna"); }
// The bare stem from which the other board keys grow. It names the scroll area by exact match;
// used as a prefix it would match columns, headers and drag pictures too.
inline QString boardScroll() { return QStringLiteral("tablero"); }

// The quick-add popover.
inline QString quickAddPopover() { return QStringLiteral("popover-anadir"); }
// The popover has its own field, close button and counter names, apart from the composer's
// "alta-rapida-campo", so a lookup stays unambiguous when both ways of adding a task are on
// screen.
inline QString quickAddPopoverField() { return QStringLiteral("popover-anadir-campo"); }
inline QString quickAddPopoverClose() { return QStringLiteral("popover-anadir-cerrar"); }
inline QString quickAddPopoverCount() { return QStringLiteral("popover-anadir-cuenta"); }

// The emoji dialog.
inline QString emojiDialog() { return QStringLiteral("emoji-dialogo"); }
inline QString emojiSearch() { return QStringLiteral("emoji-buscar"); }
inline QString emojiSearchClear() { return QStringLiteral("emoji-buscar-borrar"); }
// Not the same as emojiNoMatch(): this key ends in "sin", the other in "ninguno". One belongs to
// choosing no emoji, the other to a search that finds nothing, so they must not be swapped.
inline QString emojiNone() { return QStringLiteral("emoji-sin"); }
inline QString emojiClose() { return QStringLiteral("emoji-cerrar"); }
inline QString emojiCategoryBar() { return QStringLiteral("emoji-categorias"); }
// The index is written in decimal without padding, so 0 gives "emoji-categoria-0" and 12 gives
// "emoji-categoria-12". The base is singular while the bar is "emoji-categorias", which keeps the
// bar out of a search for "emoji-categoria-". The key follows the position, not the category, so
// reordering the categories moves the names.
inline QString emojiCategory(int index) { return withId(u"emoji-categoria", QString::number(index)); }
inline QString emojiGrid() { return QStringLiteral("emoji-rejilla"); }
inline QString emojiNoMatch() { return QStringLiteral("emoji-ninguno"); }

// The date picker.
inline QString datePicker() { return QStringLiteral("selector-fecha"); }
// The parts of the date picker extend "selector-fecha" and those of the time picker
// "selector-hora". Their accept and cancel buttons therefore have different names, and one picker
// can be open over the other without the lookups mixing.
inline QString datePickerCalendar() { return QStringLiteral("selector-fecha-calendario"); }
inline QString datePickerMonth() { return QStringLiteral("selector-fecha-mes"); }
inline QString datePickerPrevious() { return QStringLiteral("selector-fecha-anterior"); }
inline QString datePickerNext() { return QStringLiteral("selector-fecha-siguiente"); }
inline QString datePickerOk() { return QStringLiteral("selector-fecha-aceptar"); }
inline QString datePickerCancel() { return QStringLiteral("selector-fecha-cancelar"); }
inline QString timePicker() { return QStringLiteral("selector-hora"); }
// The plural "horas" marks the hour part, next to "selector-hora" for the picker itself. Dropping
// the ending would name the whole picker instead.
inline QString timePickerHour() { return QStringLiteral("selector-hora-horas"); }
inline QString timePickerMinute() { return QStringLiteral("selector-hora-minutos"); }
inline QString timePickerOk() { return QStringLiteral("selector-hora-aceptar"); }
inline QString timePickerCancel() { return QStringLiteral("selector-hora-cancelar"); }

// The Gantt view: toolbar, chart, rows (painted regions), undated tray and bar sheet.
inline QString ganttScale(QStringView name) { return withId(u"gantt-escala", name); }
// Names the button that goes to today; the line drawn at today's date is ganttTodayLine(),
// "gantt-linea-hoy". Both can be present at once, so the texts have to differ.
inline QString ganttToday() { return QStringLiteral("gantt-hoy"); }
// The button for the label column, whose text is the beginning of the column's own key
// "gantt-columna-tareas" in ganttLabels(). An exact comparison is needed to tell the control from
// what it controls.
inline QString ganttLabelsButton() { return QStringLiteral("gantt-columna"); }
inline QString ganttSummary() { return QStringLiteral("gantt-resumen"); }
// The phase switch uses the base that ganttGroup() extends: "gantt-fase" is the switch and
// "gantt-fase-Obra" the group labelled "Obra". Changing one text without the other breaks the
// pairing but no build error shows it.
inline QString ganttByPhase() { return QStringLiteral("gantt-fase"); }
inline QString ganttCompleted() { return QStringLiteral("gantt-hechas"); }
inline QString ganttChart() { return QStringLiteral("gantt-cronograma"); }
inline QString ganttLabels() { return QStringLiteral("gantt-columna-tareas"); }
inline QString ganttHeader() { return QStringLiteral("gantt-cabecera"); }
inline QString ganttAdd() { return QStringLiteral("gantt-anadir"); }
inline QString ganttAddField() { return QStringLiteral("gantt-anadir-campo"); }
inline QString ganttEmpty() { return QStringLiteral("gantt-vacio"); }
inline QString ganttTodayLine() { return QStringLiteral("gantt-linea-hoy"); }
inline QString ganttTray() { return QStringLiteral("gantt-sin-fecha"); }
// A chip's key is the tray's key plus the task id: with task "t1" it is "gantt-sin-fecha-t1"
// inside "gantt-sin-fecha". An empty id would give "gantt-sin-fecha-", which is still not the
// tray.
inline QString ganttChip(QStringView taskId) { return withId(u"gantt-sin-fecha", taskId); }
// One task can own several names in the chart at once, told apart by the base: for "t1" there are
// "gantt-fila-t1" for the row, "gantt-desplegar-t1" for its expander and "gantt-marcar-t1" for its
// check. Pass the bare task id, not a key already built by another function, or the bases pile up.
inline QString ganttRow(QStringView taskId) { return withId(u"gantt-fila", taskId); }
inline QString ganttExpander(QStringView taskId) { return withId(u"gantt-desplegar", taskId); }
inline QString ganttRowCheck(QStringView taskId) { return withId(u"gantt-marcar", taskId); }
inline QString ganttGroup(QStringView label) { return withId(u"gantt-fase", label); }
// Bar, milestone and bracket have separate bases, so the key also says in which shape a task is
// drawn. A task that changes from a bar to a milestone goes from "gantt-barra-t1" to
// "gantt-hito-t1", and a name kept from before no longer matches.
inline QString ganttBar(QStringView taskId) { return withId(u"gantt-barra", taskId); }
inline QString ganttMilestone(QStringView taskId) { return withId(u"gantt-hito", taskId); }
inline QString ganttBracket(QStringView taskId) { return withId(u"gantt-abarca", taskId); }
// The two ends of a bar have one key each, "gantt-inicio-t1" and "gantt-fin-t1", so that a drag
// can be aimed at the start or the end of a task without working out positions along the bar.
inline QString ganttStartGrip(QStringView taskId) { return withId(u"gantt-inicio", taskId); }
inline QString ganttEndGrip(QStringView taskId) { return withId(u"gantt-fin", taskId); }
inline QString ganttDragBadge() { return QStringLiteral("gantt-arrastre"); }
// The sheet's name holds no task id, and neither do its actions "gantt-hoja-mover" or
// "gantt-hoja-abrir". The key alone does not tell which task the sheet is about.
inline QString ganttSheet() { return QStringLiteral("gantt-hoja"); }
inline QString ganttSheetMove() { return QStringLiteral("gantt-hoja-mover"); }
inline QString ganttSheetDuration() { return QStringLiteral("gantt-hoja-duracion"); }
inline QString ganttSheetDone() { return QStringLiteral("gantt-hoja-hecha"); }
inline QString ganttSheetOpen() { return QStringLiteral("gantt-hoja-abrir"); }
// The handle of a bottom sheet.
inline QString sheetHandle() { return QStringLiteral("hoja-asa"); }

// The task list page's composer, display controls, project banner, My Day suggestions and the
// no-shells hint.
inline QString composer() { return QStringLiteral("alta-rapida"); }
// The composer's parts extend "alta-rapida"; the narrow version repeats the scheme under
// "alta-movil". The two sets share no text, so code that looks for one layout's control does not
// pick up the other's by accident.
inline QString composerField() { return QStringLiteral("alta-rapida-campo"); }
inline QString composerAdd() { return QStringLiteral("alta-rapida-anadir"); }
inline QString composerEnterHint() { return QStringLiteral("alta-rapida-intro"); }
// The chip and its remove button take the same kind: "fecha" would give "alta-rapida-ficha-fecha"
// and "alta-rapida-quitar-fecha". Deriving both from one value is what lets code go from a chip to
// the button that removes it.
inline QString composerChip(QStringView kind) { return withId(u"alta-rapida-ficha", kind); }
inline QString composerChipRemove(QStringView kind) { return withId(u"alta-rapida-quitar", kind); }
// The narrow quick-add sheet and the floating add button that opens it.
inline QString addFab() { return QStringLiteral("alta-flotante"); }
// Four names lie close together here: "alta-flotante" is the button that opens the sheet,
// "alta-movil" the composer, "alta-movil-hoja" the sheet and "alta-movil-anadir" the button that
// adds.
inline QString mobileComposer() { return QStringLiteral("alta-movil"); }
inline QString mobileComposerSheet() { return QStringLiteral("alta-movil-hoja"); }
inline QString mobileComposerAdd() { return QStringLiteral("alta-movil-anadir"); }
inline QString mobileComposerToday() { return QStringLiteral("alta-movil-hoy"); }
// The literal is plain ASCII, "manana" without its tilde, as in "anadir" and "contrasena". Names
// are compared character by character, so a spelling with the accent would not match.
inline QString mobileComposerTomorrow() { return QStringLiteral("alta-movil-manana"); }
inline QString mobileComposerImportant() { return QStringLiteral("alta-movil-importante"); }
// Takes the same kinds of value as composerChip() but under "alta-movil-ficha", so one kind has a
// different name in each layout.
inline QString mobileComposerChip(QStringView kind) { return withId(u"alta-movil-ficha", kind); }
inline QString mobileComposerChipRemove(QStringView kind) { return withId(u"alta-movil-quitar", kind); }
inline QString viewMenu() { return QStringLiteral("vista-menu"); }
// The mode is appended to the short base "vista", which fixed keys use too: the value "menu" would
// repeat viewMenu(), "opciones" displayMenu() and "calendario" calView(). Check the fixed "vista-"
// keys before adding a mode.
inline QString viewMode(QStringView mode) { return withId(u"vista", mode); }
inline QString filterTool() { return QStringLiteral("filtrar"); }
inline QString groupTool() { return QStringLiteral("agrupar"); }
inline QString sortTool() { return QStringLiteral("ordenar"); }
inline QString displayMenu() { return QStringLiteral("vista-opciones"); }
inline QString displaySheet() { return QStringLiteral("vista-opciones-hoja"); }
// Two joins in a row: section "orden" and value "fecha" first give "vista-opcion-orden", then
// "vista-opcion-orden-fecha". The inner string is a temporary that lives until the whole
// expression ends, long enough for the outer call to copy it. The hyphen does not mark where the
// section stops: "a-b" with "c" and "a" with "b-c" give the same key.
inline QString displayChip(QStringView section, QStringView value) {
    return withId(withId(u"vista-opcion", section), value);
}
// The narrow layout's filter button has its own name; "filtrar" alone is the other one. Code that
// drives both layouts has to choose the key by layout.
inline QString filterMobile() { return QStringLiteral("filtrar-movil"); }
inline QString projectBanner() { return QStringLiteral("cabecera-proyecto"); }
// The compact banner's key extends that of the full one, so a test for which form is shown must
// compare the whole text: a prefix test for "cabecera-proyecto" is true for both, and for the fold
// button as well.
inline QString projectBannerCompact() { return QStringLiteral("cabecera-proyecto-compacta"); }
inline QString projectBannerFold() { return QStringLiteral("cabecera-proyecto-plegar"); }
// Word order carries meaning here: "porcentaje-proyecto" is the banner's figure, while
// projectCardPercent() is "proyecto-porcentaje". The same goes for "detalle-proyecto" against
// "proyecto-detalle" in projectCardDetail().
inline QString projectPercent() { return QStringLiteral("porcentaje-proyecto"); }
inline QString projectProgress() { return QStringLiteral("progreso-proyecto"); }
inline QString projectDetail() { return QStringLiteral("detalle-proyecto"); }
inline QString projectStage() { return QStringLiteral("proyecto-estado"); }
inline QString projectArea() { return QStringLiteral("proyecto-area"); }
inline QString projectStart() { return QStringLiteral("proyecto-inicio"); }
inline QString projectTarget() { return QStringLiteral("proyecto-objetivo"); }
// The function says goal, the text says "kpi". The two step buttons extend this key with "menos"
// and "mas", so a change to the stem has to be made in the three literals by hand.
inline QString projectGoal() { return QStringLiteral("proyecto-kpi"); }
inline QString projectGoalMinus() { return QStringLiteral("proyecto-kpi-menos"); }
inline QString projectGoalPlus() { return QStringLiteral("proyecto-kpi-mas"); }
inline QString projectAdd() { return QStringLiteral("proyecto-anadir"); }
// Distinct from projectCardHarvest(), whose text goes on with "-ficha", and from
// plantCardHarvest(), "jardin-ficha-cosechar". Three places offer a harvest and each has its own
// button name.
inline QString projectHarvest() { return QStringLiteral("proyecto-cosechar"); }
inline QString projectTree() { return QStringLiteral("proyecto-arbol"); }
inline QString projectDates() { return QStringLiteral("proyecto-fechas"); }
// The fixed keys of this dialog share the stem "kpi-" with kpi(), which appends an id. An id of
// "actual", "meta" or "unidad" would spell one of these fields.
inline QString kpiCurrent() { return QStringLiteral("kpi-actual"); }
inline QString kpiTarget() { return QStringLiteral("kpi-meta"); }
inline QString kpiUnit() { return QStringLiteral("kpi-unidad"); }
inline QString kpiUseTasks() { return QStringLiteral("kpi-usar-tareas"); }
inline QString kpiCancel() { return QStringLiteral("kpi-cancelar"); }
inline QString kpiSave() { return QStringLiteral("kpi-guardar"); }
// Built on the English word "notebook" with the list's id, whereas the parts of the notes block
// are "cuaderno-campo", "cuaderno-editar" and so on, without an id. The id therefore tells which
// block is meant and the part keys tell where in it.
inline QString notebook(QStringView listId) { return withId(u"notebook", listId); }
inline QString suggestionsButton() { return QStringLiteral("mi-dia-sugerencias"); }
inline QString suggestionsPanel() { return QStringLiteral("sugerencias-panel"); }
inline QString suggestionsEmpty() { return QStringLiteral("sugerencias-vacio"); }
// For task "t1" the add button is "sugerencia-anadir-t1" and the row "sugerencia-t1". The row's
// base is the start of the button's, so collecting rows by the prefix "sugerencia-" also collects
// the buttons, and the hint "sugerencia-sin-conchas" with its two answers.
inline QString suggestionAdd(QStringView taskId) { return withId(u"sugerencia-anadir", taskId); }
inline QString suggestionRow(QStringView taskId) { return withId(u"sugerencia", taskId); }
inline QString noShellsHint() { return QStringLiteral("sugerencia-sin-conchas"); }
inline QString noShellsYes() { return QStringLiteral("sugerencia-sin-conchas-si"); }
inline QString noShellsNo() { return QStringLiteral("sugerencia-sin-conchas-no"); }

// The notes block of projects and areas.
inline QString notebookField() { return QStringLiteral("cuaderno-campo"); }
inline QString notebookEdit() { return QStringLiteral("cuaderno-editar"); }
inline QString notebookEmpty() { return QStringLiteral("cuaderno-vacio"); }
inline QString notebookBody() { return QStringLiteral("cuaderno-cuerpo"); }
inline QString notebookExpand() { return QStringLiteral("cuaderno-mostrar-todo"); }

// The filter editors: the conditions editor, the saved-filter dialog, the view filter's panel
// and the bar of active conditions.
inline QString filterCondition(QStringView key) { return withId(u"condicion", key); }
inline QString filterConditionRemove(QStringView key) { return withId(u"quitar-condicion", key); }
// Key and value are both needed because two conditions may offer the same value: "si" under
// "importante" gives "opcion-importante-si", which differs from the "si" of another condition. The
// base "opcion" is shared with habitsMenuOption(), which takes a single value.
inline QString filterChoice(QStringView key, QStringView value) { return withId(withId(u"opcion", key), value); }
inline QString filterAddCondition() { return QStringLiteral("anadir-condicion"); }
inline QString filterNoConditions() { return QStringLiteral("sin-condiciones"); }
inline QString filterLabelInput() { return QStringLiteral("filtro-otra"); }
inline QString filterTextField() { return QStringLiteral("filtro-texto"); }
inline QString filterProgress() { return QStringLiteral("filtro-progreso"); }
inline QString filterDialog() { return QStringLiteral("filtro-dialogo"); }
inline QString filterName() { return QStringLiteral("filtro-nombre"); }
inline QString filterIcon() { return QStringLiteral("filtro-icono"); }
// The plural "filtro-ideas" is the block and the singular "filtro-idea-0" its first template,
// numbered by position from whatever index the caller counts with.
inline QString filterTemplates() { return QStringLiteral("filtro-ideas"); }
inline QString filterTemplate(int index) { return withId(u"filtro-idea", QString::number(index)); }
// Several fixed keys here have one word after "filtro-", the form that activeFilterChip() also
// produces. A condition key equal to such a word, for example "cuenta", "nombre" or "texto", would
// give a chip the name of another control.
inline QString filterCount() { return QStringLiteral("filtro-cuenta"); }
inline QString filterCancel() { return QStringLiteral("filtro-cancelar"); }
inline QString filterSave() { return QStringLiteral("filtro-guardar"); }
inline QString viewFilterEditor() { return QStringLiteral("filtro-vista"); }
inline QString viewFilterSheet() { return QStringLiteral("filtro-hoja"); }
// The text "quitar-filtros" is also what taskListClearFilters() returns. A lookup from a parent
// that contains both finds whichever comes first, so search from the filter editor or from the
// list, according to the one wanted.
inline QString viewFilterClear() { return QStringLiteral("quitar-filtros"); }
// "filtro-guardar-como" belongs to the view's filter panel and "filtro-guardar" to the
// saved-filter dialog. The shorter text is the start of the longer one, so match it whole.
inline QString viewFilterSaveAs() { return QStringLiteral("filtro-guardar-como"); }
inline QString viewFilterDone() { return QStringLiteral("filtro-listo"); }
inline QString activeFilterBar() { return QStringLiteral("filtro-activo"); }
inline QString activeFilterChip(QStringView key) { return withId(u"filtro", key); }
// The word for removing goes before the key: "filtro-quitar-fecha" for the chip "filtro-fecha".
// The bar's own clear button has it last, "filtro-activo-quitar", and takes no key.
inline QString activeFilterChipRemove(QStringView key) { return withId(u"filtro-quitar", key); }
inline QString activeFilterClear() { return QStringLiteral("filtro-activo-quitar"); }

// The application root's three pages.
inline QString rootLoading() { return QStringLiteral("loading"); }
inline QString rootConnect() { return QStringLiteral("connect"); }
inline QString rootHome() { return QStringLiteral("home"); }

// The connect screen: its two steps and their fields and buttons.
inline QString connectServerStep() { return QStringLiteral("paso-servidor"); }
inline QString connectLoginStep() { return QStringLiteral("paso-entrar"); }
inline QString connectHeader() { return QStringLiteral("conectar-cabecera"); }
inline QString connectAddress() { return QStringLiteral("conectar-direccion"); }
inline QString connectButton() { return QStringLiteral("conectar-boton"); }
// The button on the connect screen that leads to the invitation dialog. The dialog's own parts
// start with "unirme", so the way in and the dialog keep separate names.
inline QString connectJoinLink() { return QStringLiteral("conectar-invitacion"); }
// The invitation-link dialog: its field and its "Continuar".
inline QString joinDialog() { return QStringLiteral("unirme"); }
// The field for the link in the dialog. The login step has a second field for the same kind of
// text, "entrar-enlace" in loginInviteLink(), so filling in an invitation means knowing which of
// the two is shown.
inline QString joinField() { return QStringLiteral("unirme-enlace"); }
inline QString joinContinue() { return QStringLiteral("unirme-continuar"); }
inline QString loginInvitePreview() { return QStringLiteral("entrar-invitacion"); }
// One button per sign-in provider, told apart by the provider's id: "oidc" gives
// "entrar-con-oidc". The extra word "con" keeps ids away from fixed keys such as "entrar-nombre"
// and "entrar-error".
inline QString loginProvider(QStringView id) { return withId(u"entrar-con", id); }
inline QString loginSeparator() { return QStringLiteral("entrar-separador"); }
inline QString loginName() { return QStringLiteral("entrar-nombre"); }
inline QString loginEmail() { return QStringLiteral("entrar-email"); }
inline QString loginPassword() { return QStringLiteral("entrar-contrasena"); }
inline QString loginInviteLink() { return QStringLiteral("entrar-enlace"); }
inline QString loginError() { return QStringLiteral("entrar-error"); }
inline QString loginSubmit() { return QStringLiteral("entrar-boton"); }
// Names the control that changes the login mode, not a mode, so the key stays the same whichever
// mode is active and says nothing of the present one.
inline QString loginModeSwitch() { return QStringLiteral("entrar-modo"); }
inline QString loginServerButton() { return QStringLiteral("entrar-servidor"); }

// The camera dialog.
// The home screen.
inline QString homeSidebar() { return QStringLiteral("barra-lateral"); }
// During a change of task the old picture is "panel-tarea-saliente" and this name stays with the
// pane. Exact lookup thus reaches the new content while the old one fades.
inline QString homePane() { return QStringLiteral("panel-tarea"); }
// The picture of the task a new one replaces in the pane, fading out above it.
inline QString homePaneLeaving() { return QStringLiteral("panel-tarea-saliente"); }
// Also the beginning of taskListPage(), "pagina-lista". Compare the full text when asking which of
// the two a widget is.
inline QString homePage() { return QStringLiteral("pagina"); }
inline QString hoverStrip() { return QStringLiteral("borde-menu"); }
inline QString floatingMenu() { return QStringLiteral("menu-flotante"); }
inline QString showMenu() { return QStringLiteral("menu-mostrar"); }
inline QString serverOutdated() { return QStringLiteral("server-outdated"); }
inline QString newVersion() { return QStringLiteral("nueva-version"); }
inline QString newVersionUpdate() { return QStringLiteral("nueva-version-actualizar"); }
inline QString newVersionClose() { return QStringLiteral("nueva-version-cerrar"); }
inline QString notBuilt() { return QStringLiteral("sin-construir"); }
inline QString notBuiltBack() { return QStringLiteral("sin-construir-volver"); }

// The narrow shell: its tab bar and tabs, and the lists hub of the first tab.
inline QString mobileTabs() { return QStringLiteral("pestanas"); }
// A tab and the page it leads to have unrelated texts: "tab-jardin" is the tab and "mobile-garden"
// the page. Finding the tab's name does not show that its page is open.
inline QString mobileTabLists() { return QStringLiteral("tab-listas"); }
inline QString mobileTabGarden() { return QStringLiteral("tab-jardin"); }
inline QString mobileTabHistory() { return QStringLiteral("tab-historico"); }
inline QString mobileGarden() { return QStringLiteral("mobile-garden"); }
inline QString mobileHistory() { return QStringLiteral("mobile-history"); }
inline QString mobileHabits() { return QStringLiteral("mobile-habits"); }

// The habits page.
inline QString habitsPage() { return QStringLiteral("habits-page"); }
inline QString habitsTitle() { return QStringLiteral("habits-title"); }
inline QString habitsDateLine() { return QStringLiteral("habits-date-line"); }
inline QString habitsBack() { return QStringLiteral("habits-back"); }
inline QString habitsAdd() { return QStringLiteral("habits-btn-add"); }
// The switch and its items share "habits-mode-": the modes give "habits-mode-list" and
// "habits-mode-grid", and the switch takes the word "switch". A prefix search returns the switch
// along with its items.
inline QString habitsModeSwitch() { return QStringLiteral("habits-mode-switch"); }
inline QString habitsMode(QStringView mode) { return withId(u"habits-mode", mode); }  // "list", "grid"
inline QString habitsMobileOptions() { return QStringLiteral("habits-movil-opciones"); }
// The sheet is "habits-opciones-hoja" but what it contains starts with "habits-hoja-". A prefix
// taken from the sheet's name therefore finds none of its chips.
inline QString habitsOptionsSheet() { return QStringLiteral("habits-opciones-hoja"); }
// A chip of the options sheet: section "tipo", "agrupar" or "ordenar" and its value.
inline QString habitsSheetChip(QStringView section, QStringView value) {
    return withId(withId(u"habits-hoja", section), value);
}
// The fixed controls of the sheet have one word after "habits-hoja-", while a chip has a section
// and a value, as in "habits-hoja-tipo-negative". The number of parts is what separates them.
inline QString habitsSheetMoments() { return QStringLiteral("habits-hoja-momentos"); }
inline QString habitsSheetClear() { return QStringLiteral("habits-hoja-quitar"); }
// An item of the filter, group and sort menus, by its value ("opcion-kind:negative").
inline QString habitsMenuOption(QStringView value) { return withId(u"opcion", value); }
inline QString habitsEmpty() { return QStringLiteral("habits-empty"); }
inline QString habitsEmptyAdd() { return QStringLiteral("habits-empty-add"); }
// Named by the text of the suggestion, kept as it is. Two suggestions with one text would share a
// key, and a changed text needs the same change wherever the chip is looked up.
inline QString habitsEmptyChip(QStringView name) { return withId(u"habits-empty-chip", name); }
inline QString habitsBody() { return QStringLiteral("habits-body"); }
// The list uses two names for one habit: "habit-row-h1" here and "fila-h1" from habitLine(), which
// wraps the body. The grid adds "grid-row-h1". Choose by whether the wrapper, the body or the grid
// row is wanted.
inline QString habitRow(QStringView habitId) { return withId(u"habit-row", habitId); }
// The English "habits-detail" here and habitDetailPanel()'s "habit-detalle" are separate keys,
// which differ in the plural as well as the language.
inline QString habitsDetail() { return QStringLiteral("habits-detail"); }
// The week timeline ("timeline-yyyy-MM-dd" cells painted in "habits-timeline"), the day summary
// and the grid ("cell-<habit id>-yyyy-MM-dd" cells painted in "grid-row-<habit id>").
inline QString habitsTimeline() { return QStringLiteral("habits-timeline"); }
// Days get a key by date and not by column, so a day keeps its name when the timeline moves: 5
// March 2026 is "timeline-2026-03-05" in whichever position it is drawn.
inline QString timelineDay(const QDate& day) { return withDate(u"timeline", day); }
inline QString timelinePrevious() { return QStringLiteral("timeline-anteriores"); }
inline QString timelineNext() { return QStringLiteral("timeline-siguientes"); }
inline QString timelineToday() { return QStringLiteral("timeline-hoy"); }
inline QString habitsDayButton() { return QStringLiteral("habits-dia"); }
inline QString habitsGrid() { return QStringLiteral("habits-cuadricula"); }
inline QString habitsGridEmpty() { return QStringLiteral("habits-cuadricula-vacia"); }
// The one key made with arg() instead of withId(), because a letter follows the number: 7 days
// give "grid-7d" and 30 give "grid-30d". The value is not checked, so 0 would give "grid-0d".
inline QString gridSpan(int days) { return QStringLiteral("grid-%1d").arg(days); }
inline QString gridToday() { return QStringLiteral("grid-hoy"); }
inline QString gridPrevious() { return QStringLiteral("grid-semana-anterior"); }
inline QString gridNext() { return QStringLiteral("grid-semana-siguiente"); }
inline QString gridRow(QStringView habitId) { return withId(u"grid-row", habitId); }
// The row's handle and name repeat the habit's id under bases of their own, so for "h1" there are
// "grid-row-h1", "grid-asa-h1" and "grid-nombre-h1". None of these texts is the start of another.
inline QString gridHandle(QStringView habitId) { return withId(u"grid-asa", habitId); }
inline QString gridName(QStringView habitId) { return withId(u"grid-nombre", habitId); }
// Habit and day together identify a cell, as each habit has one per day and each day one per
// habit. For "h1" on 5 March 2026 the inner call gives "cell-h1" and the outer
// "cell-h1-2026-03-05"; the date is the last ten characters, even when the id contains hyphens.
inline QString gridCell(QStringView habitId, const QDate& day) { return withDate(withId(u"cell", habitId), day); }
inline QString habitsPulse() { return QStringLiteral("habits-pulso-diario"); }
// The habits list: its sections, rows and their controls, and the day actions.
inline QString habitsGroup(QStringView id) { return withId(u"habits-grupo", id); }  // a moment's id, "cualquiera", "daily"
// The section's id is used twice with different bases, here for the card and in habitsGroup() for
// the group, so "daily" gives "habits-tarjeta-daily" and "habits-grupo-daily".
inline QString habitsCard(QStringView section) { return withId(u"habits-tarjeta", section); }
inline QString habitsAllDone() { return QStringLiteral("habits-todo-hecho"); }
inline QString habitsNegatives() { return QStringLiteral("habits-negativos"); }
inline QString habitsSettled() { return QStringLiteral("habits-terminados"); }
inline QString habitsList() { return QStringLiteral("habits-lista"); }
inline QString habitsProgress() { return QStringLiteral("habits-progreso"); }  // the day summary
inline QString habitsPreviewBack() { return QStringLiteral("habits-volver-hoy"); }
inline QString habitLine(QStringView habitId) { return withId(u"fila", habitId); }  // a row around its body
// Each control of a row carries the habit's id, so it can be found from the top of the page
// without first finding its row. This differs from the task row's parts, such as taskCheck(),
// which have no id.
inline QString habitCheck(QStringView habitId) { return withId(u"habit-check", habitId); }
inline QString habitAmount(QStringView habitId) { return withId(u"habit-cantidad", habitId); }
// The confirm button of the amount: for "h1" the field is "habit-cantidad-h1" and the button
// "habit-cantidad-ok-h1". The field's base is the start of the button's, so a prefix search for
// fields returns the buttons too.
inline QString habitAmountOk(QStringView habitId) { return withId(u"habit-cantidad-ok", habitId); }
inline QString habitPlusOne(QStringView habitId) { return withId(u"habit-mas-uno", habitId); }
inline QString habitMinusOne(QStringView habitId) { return withId(u"habit-menos-uno", habitId); }
inline QString habitWeek(QStringView habitId) { return withId(u"habit-semana", habitId); }
inline QString habitSteps(QStringView habitId) { return withId(u"habit-pasos", habitId); }
// A step needs its habit's id as well: "h1" and "s2" give "habit-paso-h1-s2". The same step is
// "habit-detalle-paso-s2" in the detail, "habit-step-s2" in the editor and "myday-paso-h1-s2" in
// My Day, so one step can be on screen in several places without sharing a name.
inline QString habitListStep(QStringView habitId, QStringView stepId) { return withId(withId(u"habit-paso", habitId), stepId); }
// The day is part of the key, so the row of one habit gets a different name on another day:
// "swipe-h1-2026-03-05", then "swipe-h1-2026-03-06". In a KeyedColumn a changed key means a new
// widget, not a reused one. taskSwipe() shares the base "swipe" but appends just the task's id.
inline QString habitSwipe(QStringView habitId, const QDate& day) { return withDate(withId(u"swipe", habitId), day); }
// The button that opens a habit's actions, "habit-mas-h1". It is not the plus button, whose base
// is "habit-mas-uno", although both begin alike.
inline QString habitActions(QStringView habitId) { return withId(u"habit-mas", habitId); }
// Takes the action's value and not a habit's id, so the entries have the same names whichever
// habit the menu was opened for.
inline QString habitAction(QStringView value) { return withId(u"habit-accion", value); }
inline QString relapseMode(QStringView mode) { return withId(u"recaida", mode); }  // "ahora", "antes", "otro"
// "recaida-hora" is the time field, one letter away from "recaida-ahora", which relapseMode()
// gives for the mode "ahora". The fields and the modes share the stem, so a new mode must not be
// called "hora" or "fecha".
inline QString relapseTime() { return QStringLiteral("recaida-hora"); }
inline QString relapseDate() { return QStringLiteral("recaida-fecha"); }
inline QString relapseNote() { return QStringLiteral("habit-recaida-nota"); }
inline QString relapseConfirm() { return QStringLiteral("habit-recaida-confirmar"); }
// The note editor's fixed parts use "habit-nota-", the form that habitOtherNote() fills with a
// period's key. This works while period keys do not read "campo", "guardar" or "dia".
inline QString habitNoteField() { return QStringLiteral("habit-nota-campo"); }
inline QString habitNoteSave() { return QStringLiteral("habit-nota-guardar"); }
inline QString listsHub() { return QStringLiteral("hub"); }
inline QString hubSearch() { return QStringLiteral("hub-buscar"); }
// The hub's buttons are fixed words, while areas and spaces put a second word before their id
// ("hub-area-", "hub-espacio-"). An id therefore cannot give the text of one of these buttons.
inline QString hubCreate() { return QStringLiteral("hub-crear"); }
inline QString hubSettings() { return QStringLiteral("hub-ajustes"); }
inline QString hubQuickCapture() { return QStringLiteral("hub-apuntar"); }
// An area's header ("hub-area-<id>") and a list or project row ("hub-espacio-<id>").
inline QString hubArea(QStringView id) { return withId(u"hub-area", id); }
inline QString hubSpace(QStringView id) { return withId(u"hub-espacio", id); }
// Stands for what has no area and so has no id to append. It is a fixed key of its own, not
// hubArea() with an empty id, which would give "hub-area-".
inline QString hubUnfiled() { return QStringLiteral("hub-sin-area"); }

// The habit detail: header, period, steps, month card, tabs and their rows.
inline QString habitDetailPanel() { return QStringLiteral("habit-detalle"); }
// A separate name for the state in which the habit is not found, so that a test can tell it from a
// panel that is there but has little in it.
inline QString habitDetailMissing() { return QStringLiteral("habit-no-encontrado"); }
inline QString habitDetailEmoji() { return QStringLiteral("habit-detalle-emoji"); }
inline QString habitDetailName() { return QStringLiteral("habit-detalle-nombre"); }
inline QString habitDetailSubtitle() { return QStringLiteral("habit-detalle-subtitulo"); }
inline QString habitDetailEdit() { return QStringLiteral("habit-detalle-editar"); }
inline QString habitDetailMenu() { return QStringLiteral("habit-detalle-menu"); }
// The entries of the detail's menu have a base of their own, so an action with the same value as
// one from habitAction() still has a different name: "editar" gives "habit-detalle-opcion-editar"
// here and "habit-accion-editar" there.
inline QString habitDetailMenuOption(QStringView value) { return withId(u"habit-detalle-opcion", value); }
inline QString habitDetailClose() { return QStringLiteral("habit-detalle-cerrar"); }
// Figures are named by position, so "habit-metrica-0" may stand for another figure when a
// different set is shown. Check the label as well when the content matters.
inline QString habitDetailMetric(int index) { return withId(u"habit-metrica", QString::number(index)); }
// Spells the same as habitPeriod() would for "tarjeta", since that function appends the period to
// "habit-periodo". The editor's period values must leave this word free.
inline QString habitDetailPeriod() { return QStringLiteral("habit-periodo-tarjeta"); }
inline QString habitDetailChip(QStringView status) { return withId(u"habit-chip", status); }  // "done", "skipped", "failed"
inline QString habitDetailMinus() { return QStringLiteral("habit-detalle-menos"); }
inline QString habitDetailPlus() { return QStringLiteral("habit-detalle-mas"); }
inline QString habitDetailSteps() { return QStringLiteral("habit-detalle-pasos"); }
inline QString habitDetailStep(QStringView stepId) { return withId(u"habit-detalle-paso", stepId); }
inline QString habitRelapseButton() { return QStringLiteral("habit-relapse-btn"); }
// Has the form of habitBlockRemove(), "habit-quitar-" and a word. The block words listed with that
// function do not include "recaida", which keeps the two apart.
inline QString habitRelapseUndo() { return QStringLiteral("habit-quitar-recaida"); }
inline QString habitDetailHero() { return QStringLiteral("habit-tiempo-limpio"); }
inline QString habitDetailMonth() { return QStringLiteral("habit-detalle-mes"); }
inline QString habitMonthPrevious() { return QStringLiteral("habit-mes-anterior"); }
inline QString habitMonthNext() { return QStringLiteral("habit-mes-siguiente"); }
// Starts with "detalle-dia" and lacks the "habit-" of its neighbours, so it falls under the prefix
// "detalle-" that the task detail uses. A search by "habit-detalle" does not return the days of
// the month card.
inline QString habitDetailDay(const QDate& day) { return withDate(u"detalle-dia", day); }
inline QString habitTabs() { return QStringLiteral("habit-pestanas"); }
inline QString habitTab(QStringView tab) { return withId(u"habit-pestana", tab); }  // "notes", "history", "about"
inline QString habitDayNote() { return QStringLiteral("habit-nota-dia"); }
// The note of a period other than the one open is named by that period's key, while the open day's
// note is the fixed "habit-nota-dia". A note thus changes name when its day is opened or left.
inline QString habitOtherNote(QStringView periodKey) { return withId(u"habit-nota", periodKey); }
inline QString habitNotesEmpty() { return QStringLiteral("habit-notas-vacio"); }
// Uses the same period key as habitOtherNote() under another base, so the history line and the
// note of one period can be matched by what follows "habit-historial-" and "habit-nota-".
inline QString habitHistoryLine(QStringView periodKey) { return withId(u"habit-historial", periodKey); }
inline QString habitHistoryEmpty() { return QStringLiteral("habit-historial-vacio"); }
inline QString habitAboutDescription() { return QStringLiteral("habit-acerca-descripcion"); }
// The label is appended as shown, accents and capitals included, so "Área" gives
// "habit-acerca-Área". The description has a fixed key and should not also be passed here as a
// label.
inline QString habitAboutRow(QStringView label) { return withId(u"habit-acerca", label); }

// The habit editor.
inline QString habitEditor() { return QStringLiteral("habit-editor"); }
inline QString habitKind(QStringView kind) { return withId(u"habit-kind", kind); }  // "positive", "negative"
inline QString habitEmojiButton() { return QStringLiteral("habit-emoji-btn"); }
inline QString habitNameField() { return QStringLiteral("habit-name-field"); }
inline QString habitIdeas() { return QStringLiteral("habit-ideas"); }
// Ideas are numbered by position: the block is "habit-ideas" and the first entry, if counted from
// 0, "habit-idea-0". Changing the order of the ideas changes which one a number means.
inline QString habitIdea(int index) { return withId(u"habit-idea", QString::number(index)); }
inline QString habitPeriod(QStringView period) { return withId(u"habit-periodo", period); }
// The plural base "habit-dias-preset" is for ready-made sets of days and takes a position;
// "habit-dia-3" from habitDay() is a single day and takes the day's number. The two integers do
// not mean the same.
inline QString habitDayPreset(int index) { return withId(u"habit-dias-preset", QString::number(index)); }
inline QString habitDay(int day) { return withId(u"habit-dia", QString::number(day)); }
inline QString habitMoment(QStringView id) { return withId(u"habit-momento", id); }
inline QString habitMomentsManage() { return QStringLiteral("habit-momentos-gestionar"); }
inline QString habitStartDate() { return QStringLiteral("habit-empezo-fecha"); }
// Date and time of the start are separate controls under "habit-empezo-", so each can be opened
// alone; setting a start fully means working both.
inline QString habitStartTime() { return QStringLiteral("habit-empezo-hora"); }
inline QString habitDescription() { return QStringLiteral("habit-descripcion"); }
// An add pill: "meta", "pasos", "aviso", "motivo", "fin" ("habit-opt-<what>").
inline QString habitPill(QStringView what) { return withId(u"habit-opt", what); }
// A block's remove cross: "meta", "pasos", "motivo", "fin".
inline QString habitBlockRemove(QStringView what) { return withId(u"habit-quitar", what); }
// The stem for the less and more buttons. The pill that adds this block is "habit-opt-meta" and
// the cross that removes it "habit-quitar-meta", so the block "meta" appears under three different
// beginnings.
inline QString habitTarget() { return QStringLiteral("habit-meta"); }
inline QString habitTargetLess() { return QStringLiteral("habit-meta-menos"); }
inline QString habitTargetMore() { return QStringLiteral("habit-meta-mas"); }
inline QString habitUnitField() { return QStringLiteral("habit-unidad"); }
// The field is "habit-unidad" and a chip adds its unit after a hyphen, so "km" gives
// "habit-unidad-km". An empty unit would give "habit-unidad-", which still differs from the field.
inline QString habitUnitChip(QStringView unit) { return withId(u"habit-unidad", unit); }
inline QString habitStep(QStringView id) { return withId(u"habit-step", id); }
// The remove button puts the word before the id, "habit-step-quitar-s2", so it does not depend on
// what the id ends with. The field and the add button, "habit-step-field" and "habit-step-add",
// have the form of habitStep() keys, so step ids must not be those words.
inline QString habitStepRemove(QStringView id) { return withId(u"habit-step-quitar", id); }
inline QString habitStepField() { return QStringLiteral("habit-step-field"); }
inline QString habitStepAdd() { return QStringLiteral("habit-step-add"); }
inline QString habitReminder() { return QStringLiteral("habit-aviso"); }
inline QString habitReminderClear() { return QStringLiteral("habit-aviso-quitar"); }
// The area row ("habit-area-field-<id>") or the "Área" pill ("habit-area-field-null").
inline QString habitAreaField(QStringView areaId) { return withId(u"habit-area-field", areaId); }
inline QString habitAreaClear() { return QStringLiteral("habit-area-quitar"); }
// With no area the id is empty and the key ends in its hyphen, "habit-area-opcion-". That is a
// valid name and must be looked up with the hyphen. The area row differs: it uses the word "null"
// for this case.
inline QString habitAreaChoice(QStringView areaId) { return withId(u"habit-area-opcion", areaId); }  // "" for none
inline QString habitAreaNew() { return QStringLiteral("habit-area-nueva"); }
inline QString habitEndMode(QStringView mode) { return withId(u"habit-fin", mode); }  // "date", "streak"
// The mode words are English and the fields Spanish, which keeps them apart: choosing an end by
// date is "habit-fin-date", and the date field it uses is "habit-fin-fecha". In the same way
// "habit-fin-streak" is the mode and "habit-fin-racha" the number.
inline QString habitEndDate() { return QStringLiteral("habit-fin-fecha"); }
inline QString habitEndStreak() { return QStringLiteral("habit-fin-racha"); }
inline QString habitEndStreakLess() { return QStringLiteral("habit-fin-racha-menos"); }
inline QString habitEndStreakMore() { return QStringLiteral("habit-fin-racha-mas"); }
inline QString habitSummary() { return QStringLiteral("habit-resumen"); }
inline QString habitCancel() { return QStringLiteral("habit-cancelar"); }
// Closing and cancelling have separate names, "habit-cerrar" and "habit-cancelar", so a test can
// try each way of leaving the editor without saving.
inline QString habitClose() { return QStringLiteral("habit-cerrar"); }
inline QString habitSave() { return QStringLiteral("habit-save"); }
// The area and list composer.
inline QString areaComposer() { return QStringLiteral("compositor-area"); }
inline QString areaComposerIcon() { return QStringLiteral("compositor-area-icono"); }
inline QString areaComposerName() { return QStringLiteral("compositor-area-nombre"); }
inline QString areaComposerCancel() { return QStringLiteral("compositor-area-cancelar"); }
// The button is called submit in code and "crear" in the text, while the project composer's is
// "compositor-proyecto-plantar". The last word cannot be guessed from one composer to the other.
inline QString areaComposerSubmit() { return QStringLiteral("compositor-area-crear"); }
// The menus and pickers of spaces shown as dialogs: a menu entry by its value, the area
// picker's areas ("ninguna" for no area, "nueva" for a new one), the merge targets and the
// project stages.
inline QString spaceMenuChoice(QStringView value) { return withId(u"espacio", value); }
inline QString spaceAreaChoice(QStringView areaId) { return withId(u"elegir-area", areaId); }
// The two special choices have the form of spaceAreaChoice(), which would give the same texts for
// "ninguna" and "nueva". Callers may use either way; an area's id must not be one of these words.
inline QString spaceAreaNone() { return QStringLiteral("elegir-area-ninguna"); }
inline QString spaceAreaNew() { return QStringLiteral("elegir-area-nueva"); }
// Keyed by the list merged into. Its base "unir" is not the start of the invitation dialog's
// "unirme-" keys once the hyphen is counted, so the prefix "unir-" is enough to collect the
// targets.
inline QString mergeChoice(QStringView listId) { return withId(u"unir", listId); }
inline QString projectStatusChoice(QStringView status) { return withId(u"estado", status); }

// The navigation panel (sidebar).
inline QString navPanel() { return QStringLiteral("panel-navegacion"); }
// The single word "buscar" is the sidebar's entry, while the list page's field is "buscar-campo".
// Three other searches have keys of their own: "hub-buscar", "paleta-buscar" and "jardin-buscar".
inline QString navSearch() { return QStringLiteral("buscar"); }
inline QString navPin() { return QStringLiteral("menu-fijar"); }
inline QString navGroupMenu() { return QStringLiteral("menu-agrupar"); }
inline QString navCreate() { return QStringLiteral("menu-crear"); }
inline QString navProfile() { return QStringLiteral("menu-perfil"); }
// The signed-in user's picture in the sidebar's profile row and on the settings page, and the
// dialog "Foto de perfil" it opens.
inline QString navProfileAvatar() { return QStringLiteral("perfil-avatar"); }
inline QString settingsAvatar() { return QStringLiteral("ajustes-avatar"); }
inline QString avatarEditor() { return QStringLiteral("foto-perfil"); }
// These keys start with "foto-perfil", and the camera dialog's with "foto-" and another word. A
// search by "foto-" alone would mix the two dialogs.
inline QString avatarPick() { return QStringLiteral("foto-perfil-elegir"); }
inline QString avatarRemove() { return QStringLiteral("foto-perfil-quitar"); }
inline QString avatarError() { return QStringLiteral("foto-perfil-error"); }
inline QString navSelectionBar() { return QStringLiteral("seleccion-espacios"); }
inline QString navGarden() { return QStringLiteral("menu-jardin"); }
inline QString navHistory() { return QStringLiteral("menu-historico"); }
inline QString navHabits() { return QStringLiteral("menu-habitos"); }
inline QString navSection(QStringView key) { return withId(u"seccion", key); }
// The base "cabecera" is also that of taskListGroupHeader(), so a sidebar section and a list group
// with the same key have the same name. Look inside navPanel() or the list page, not from the
// window, to be sure of which one is found.
inline QString navSectionHeader(QStringView key) { return withId(u"cabecera", key); }
inline QString navListRow(QStringView id) { return withId(u"lista", id); }
// A smart list has a longer base than a plain one: "lista-inteligente-f1" against "lista-f1".
// Collecting plain rows by the prefix "lista-" therefore returns smart lists as well.
inline QString navFilterRow(QStringView id) { return withId(u"lista-inteligente", id); }
inline QString navMyDay() { return QStringLiteral("menu-mi-dia"); }
inline QString seasonChip() { return QStringLiteral("ficha-estacion"); }
inline QString islandBand() { return QStringLiteral("isla-tarjeta-banda"); }
inline QString syncIndicator() { return QStringLiteral("sincronizacion"); }
// The command palette: its card, search field, rows (by entry id), section headings (by the id
// of the row they head) and the text shown without results.
inline QString palette() { return QStringLiteral("paleta"); }
inline QString paletteSearch() { return QStringLiteral("paleta-buscar"); }
inline QString paletteRow(QStringView id) { return withId(u"paleta-fila", id); }
// A heading has no id of its own, so it takes that of the row beneath it: with first row "r1" it
// is "paleta-seccion-r1". When the results change and another row comes first, the heading gets a
// new key even if its text is the same.
inline QString paletteHeading(QStringView rowId) { return withId(u"paleta-seccion", rowId); }
inline QString paletteNoResults() { return QStringLiteral("paleta-sin-resultados"); }

// The reward overlay's toast.
inline QString shellPop() { return QStringLiteral("conchas-pop"); }

// Menus and the actions on tasks.
inline QString contextMenu() { return QStringLiteral("menu-contextual"); }
inline QString moveTarget(QStringView listId) { return withId(u"mover", listId); }
// The mark on the current list is a fixed "mover-actual" and holds no id. To learn which list is
// current, look for the "mover-<id>" entry that contains it.
inline QString moveTargetCheck() { return QStringLiteral("mover-actual"); }
inline QString deleteSkip() { return QStringLiteral("borrar-saltar"); }
// The two answers for a repeating task: skip one occurrence or delete the series. They have
// opposite weight and near names, so take care not to exchange them.
inline QString deleteSeries() { return QStringLiteral("borrar-serie"); }

// Acting on many tasks: the selection bar and its buttons, the done section's archive button,
// the card that follows a dragged task and the line where it would land.
inline QString taskSelectionBar() { return QStringLiteral("seleccion-tareas"); }
// The bar's buttons act on the whole selection and so carry no task id. They extend
// "seleccion-tareas", which keeps them clear of the sidebar's bar, "seleccion-espacios".
inline QString selectionComplete() { return QStringLiteral("seleccion-tareas-completar"); }
inline QString selectionMyDay() { return QStringLiteral("seleccion-tareas-mi-dia"); }
inline QString selectionMove() { return QStringLiteral("seleccion-tareas-mover"); }
inline QString selectionMore() { return QStringLiteral("seleccion-tareas-mas"); }
inline QString selectionClose() { return QStringLiteral("seleccion-tareas-quitar"); }
inline QString selectionCount() { return QStringLiteral("seleccion-tareas-cuenta"); }
inline QString clearDone() { return QStringLiteral("limpiar-hechas"); }
inline QString taskDragFeedback() { return QStringLiteral("arrastre-tarea"); }
// The line is a separate element from the card that follows the pointer, "arrastre-tarea". One
// tells where the task would land, the other what is being dragged.
inline QString taskDropLine() { return QStringLiteral("linea-soltar-tarea"); }

inline QString photoDialog() { return QStringLiteral("foto-dialogo"); }
inline QString photoFrame() { return QStringLiteral("foto-marco"); }
inline QString photoSwitchCamera() { return QStringLiteral("foto-cambiar-camara"); }
inline QString photoCancel() { return QStringLiteral("foto-cancelar"); }
inline QString photoShoot() { return QStringLiteral("foto-hacer"); }

// Task rows: the row, its painted parts (regions of the tile) and the undo snackbar of a delete.
inline QString taskRow(QStringView id) { return withId(u"tarea", id); }
inline QString taskTrash(QStringView id) { return withId(u"papelera", id); }
// Takes just the task's id, so the key stays the same from day to day, in contrast with
// habitSwipe().
inline QString taskSwipe(QStringView id) { return withId(u"swipe", id); }
inline QString taskDateChip() { return QStringLiteral("ficha-fecha"); }
// The parts of a row from here to the steps chip have fixed names, so they repeat in each row.
// Find the row first by taskRow(), "tarea-t1", and then look for the part inside it; from the page
// the name does not say which task it belongs to.
inline QString taskCheck() { return QStringLiteral("tarea-marcar"); }
inline QString taskStar() { return QStringLiteral("tarea-importante"); }
inline QString taskMyDay() { return QStringLiteral("tarea-mi-dia"); }
inline QString taskAvatar() { return QStringLiteral("tarea-asignada"); }
inline QString taskStepsChip() { return QStringLiteral("tarea-pasos"); }
inline QString taskStep(QStringView id) { return withId(u"paso", id); }
// For step "s1" the check is "paso-marcar-s1" and the step "paso-s1". Unlike the check of a task,
// it carries the id and can be looked up directly.
inline QString taskStepCheck(QStringView id) { return withId(u"paso-marcar", id); }
inline QString taskAddStep() { return QStringLiteral("anadir-paso"); }
inline QString taskStepComposer() { return QStringLiteral("nuevo-paso"); }
// The label is used as it is, so "Casa" and "casa" give two different keys. The dialog that asks
// for a label uses the same beginning for its field and button, "etiqueta-campo" and
// "etiqueta-anadir".
inline QString labelPill(QStringView label) { return withId(u"etiqueta", label); }
// No "#" is added or taken away: "casa" gives "hashtag-casa" and "#casa" would give
// "hashtag-#casa". Callers have to agree on one of the two forms.
inline QString titleHashtag(QStringView tag) { return withId(u"hashtag", tag); }
// Holds the id of the deleted task, so bars for two tasks deleted one after the other can be told
// apart.
inline QString taskDeletedSnackbar(QStringView id) { return withId(u"eliminada", id); }

// The task detail page.
inline QString taskDetail() { return QStringLiteral("detalle"); }
// Names what is shown when the task no longer exists. Its presence is how a test can tell that
// case from a detail that has not appeared.
inline QString detailGone() { return QStringLiteral("detalle-no-existe"); }
inline QString detailClose() { return QStringLiteral("detalle-cerrar"); }
inline QString detailCrumb() { return QStringLiteral("detalle-lista"); }
inline QString detailMore() { return QStringLiteral("detalle-mas"); }
inline QString detailParent() { return QStringLiteral("detalle-padre"); }
inline QString detailCheck() { return QStringLiteral("detalle-marcar"); }
inline QString detailTitle() { return QStringLiteral("detalle-titulo"); }
inline QString detailStar() { return QStringLiteral("detalle-importante"); }
inline QString detailStep(QStringView id) { return withId(u"detalle-paso", id); }
// The same step has different keys in the row and in the detail: "paso-marcar-s1" in
// taskStepCheck() and "detalle-paso-marcar-s1" here. Both can be on screen together when the
// detail is open beside the list.
inline QString detailStepCheck(QStringView id) { return withId(u"detalle-paso-marcar", id); }
inline QString detailNewStep() { return QStringLiteral("detalle-nuevo-paso"); }
// The row around the field has its own name, "detalle-nuevo-paso-fila". Typing goes to
// detailNewStep(), which is the shorter text.
inline QString detailNewStepRow() { return QStringLiteral("detalle-nuevo-paso-fila"); }
// A property row by its own key ("mi-dia", "inicio", "recordatorio-<id>", ...) and its remove button.
inline QString detailRow(QStringView rowKey) { return withId(u"detalle", rowKey); }
// The row's key may itself have an id: "recordatorio-5" gives the row "detalle-recordatorio-5" and
// this button "detalle-quitar-recordatorio-5". Pass the row's own key, not the result of
// detailRow(), or "detalle" would appear twice.
inline QString detailRowRemove(QStringView rowKey) { return withId(u"detalle-quitar", rowKey); }
inline QString detailAdd() { return QStringLiteral("detalle-anadir"); }
inline QString detailNotes() { return QStringLiteral("detalle-notas"); }
inline QString detailFooter() { return QStringLiteral("detalle-pie"); }
inline QString detailLabel(QStringView label) { return withId(u"detalle-etiqueta", label); }
// For the label "casa" the pill is "detalle-etiqueta-casa" and its cross
// "detalle-etiqueta-quitar-casa". The add button, "detalle-etiqueta-anadir", is what a label
// called "anadir" would also give.
inline QString detailLabelRemove(QStringView label) { return withId(u"detalle-etiqueta-quitar", label); }
inline QString detailLabelAdd() { return QStringLiteral("detalle-etiqueta-anadir"); }
inline QString askLabelField() { return QStringLiteral("etiqueta-campo"); }
inline QString askLabelSuggestion(QStringView label) { return withId(u"etiqueta-sugerencia", label); }
inline QString askLabelAdd() { return QStringLiteral("etiqueta-anadir"); }
// Named by user id and not by the name shown, so it stays stable when someone changes their name
// and is distinct for two people with the same one.
inline QString assignTo(QStringView userId) { return withId(u"asignar", userId); }
inline QString assignInvite() { return QStringLiteral("asignar-invitar"); }
inline QString inviteRole(QStringView role) { return withId(u"invitar-rol", role); }
inline QString inviteDialog() { return QStringLiteral("invitacion"); }
inline QString inviteLink() { return QStringLiteral("invitacion-enlace"); }
inline QString inviteCopy() { return QStringLiteral("invitacion-copiar"); }
inline QString detailAttachments() { return QStringLiteral("detalle-archivos"); }
inline QString attachmentRow(QStringView id) { return withId(u"archivo", id); }
inline QString attachmentRemove(QStringView id) { return withId(u"archivo-quitar", id); }
// Has no id, unlike attachmentRow(). It marks an upload in progress, and the finished file is to
// be looked up by its own id.
inline QString attachmentUploading() { return QStringLiteral("archivo-subiendo"); }
// Dates, reminders and repeat rules of the task detail.
inline QString dueChoice(QStringView value) { return withId(u"vence", value); }
inline QString reminderChoice(QStringView value) { return withId(u"recordarme", value); }
// Spelled as detailRow() would for "repetir", so this row can be reached through either function.
// The two texts must stay equal if one is changed.
inline QString repeatRow() { return QStringLiteral("detalle-repetir"); }
inline QString repeatSkip() { return QStringLiteral("saltar-repeticion"); }
// Numbered by position in the list offered. The entry for a rule of one's own is not a number but
// the fixed "repetir-personalizar", so it stays put when the list of rules grows.
inline QString repeatChoice(int index) { return withId(u"repetir-regla", QString::number(index)); }
inline QString repeatCustom() { return QStringLiteral("repetir-personalizar"); }
inline QString repeatDialog() { return QStringLiteral("repetir-dialogo"); }
inline QString repeatInterval() { return QStringLiteral("repetir-cada"); }
inline QString repeatIntervalLess() { return QStringLiteral("repetir-cada-menos"); }
inline QString repeatIntervalMore() { return QStringLiteral("repetir-cada-mas"); }
inline QString repeatUnit() { return QStringLiteral("repetir-unidad"); }
// A weekday number follows "repetir-dia-", so 3 gives "repetir-dia-3". The monthly option is
// "repetir-dia-del-mes", which has the same start but words in place of the number.
inline QString repeatDay(int weekday) { return withId(u"repetir-dia", QString::number(weekday)); }
inline QString repeatMonthDay() { return QStringLiteral("repetir-dia-del-mes"); }
inline QString repeatPosition() { return QStringLiteral("repetir-posicion"); }
inline QString repeatLast() { return QStringLiteral("repetir-ultimo"); }
inline QString repeatNever() { return QStringLiteral("repetir-nunca"); }
inline QString repeatCount() { return QStringLiteral("repetir-veces"); }
// The option "repetir-veces" and its number "repetir-veces-numero" are separate, as are
// "repetir-hasta" and "repetir-hasta-fecha". The shorter key is the way of ending, the longer one
// its value.
inline QString repeatCountValue() { return QStringLiteral("repetir-veces-numero"); }
inline QString repeatCountLess() { return QStringLiteral("repetir-veces-menos"); }
inline QString repeatCountMore() { return QStringLiteral("repetir-veces-mas"); }
inline QString repeatUntil() { return QStringLiteral("repetir-hasta"); }
inline QString repeatUntilDate() { return QStringLiteral("repetir-hasta-fecha"); }
inline QString repeatFrom(QStringView from) { return withId(u"repetir-desde", from); }
inline QString repeatPreview() { return QStringLiteral("repetir-vista-previa"); }
inline QString repeatSave() { return QStringLiteral("repetir-guardar"); }
inline QString repeatCancel() { return QStringLiteral("repetir-cancelar"); }
// Comments and history of the task detail.
inline QString commentsCard() { return QStringLiteral("comentarios"); }
inline QString comment(QStringView id) { return withId(u"comentario", id); }
// The word comes before the id, so comment "c1" has the button "comentario-borrar-c1". The
// composer's parts are single words after "comentario-", and comment ids must differ from those.
inline QString commentDelete(QStringView id) { return withId(u"comentario-borrar", id); }
inline QString commentComposer() { return QStringLiteral("comentario-nuevo"); }
inline QString commentField() { return QStringLiteral("comentario-campo"); }
inline QString commentSend() { return QStringLiteral("comentario-enviar"); }
// The task's history is "historial"; the history tab of the progress page is "historico" in
// history(), and "history" names the progress page itself. Three close words for three elements,
// so copy the key from its function rather than type it.
inline QString historyTile() { return QStringLiteral("historial"); }
inline QString historyToggle() { return QStringLiteral("historial-plegar"); }
inline QString historyEntry(QStringView id) { return withId(u"historial-entrada", id); }

// The task list page.
inline QString taskListPage() { return QStringLiteral("pagina-lista"); }
inline QString taskListScroll() { return QStringLiteral("lista-tareas"); }
// The row lifted in the narrow drag list.
inline QString liftedRow() { return QStringLiteral("fila-alzada"); }
// The page's header is spelled as taskListGroupHeader() would for a group called "lista". The
// header of finished tasks, "cabecera-hecho", follows the same form.
inline QString taskListHeader() { return QStringLiteral("cabecera-lista"); }
inline QString taskListAppBar() { return QStringLiteral("barra-lista"); }
inline QString taskListBack() { return QStringLiteral("lista-volver"); }
inline QString taskListTitleBlock() { return QStringLiteral("titulo-vista"); }
inline QString taskListTitleText() { return QStringLiteral("titulo-texto"); }
inline QString taskListSubtitle() { return QStringLiteral("subtitulo-vista"); }
inline QString taskListGlyph() { return QStringLiteral("glifo-vista"); }
inline QString taskListSettings() { return QStringLiteral("list-settings"); }
// Has the form of navFilterRow() with "opciones" as id. It is the button on the list page, not a
// row of the sidebar.
inline QString taskListFilterOptions() { return QStringLiteral("lista-inteligente-opciones"); }
inline QString taskListSearch() { return QStringLiteral("buscar-campo"); }
inline QString taskListSearchClear() { return QStringLiteral("buscar-borrar"); }
inline QString taskListEmpty() { return QStringLiteral("lista-vacia"); }
inline QString taskListClearFilters() { return QStringLiteral("quitar-filtros"); }
inline QString taskListLabelShortcuts() { return QStringLiteral("atajos-etiquetas"); }
// Group cards are named by group, and the header of the same group by taskListGroupHeader(). With
// "hoy" they are "tarjeta-hoy" and "cabecera-hoy", so one value leads from the header to its card.
inline QString taskListCard(QStringView group) { return withId(u"tarjeta", group); }
inline QString taskListDoneHeader() { return QStringLiteral("cabecera-hecho"); }
inline QString taskListGroupHeader(QStringView group) { return withId(u"cabecera", group); }
// The editable title of a list ("titulo-<listId>"), its text and its field.
inline QString editableListTitle(QStringView listId) { return withId(u"titulo", listId); }
// The text shown and the field that replaces it while editing have fixed names, and the list's id
// is in the outer key from editableListTitle(). For list "l1" search in "titulo-l1" for
// "titulo-lista" or "titulo-lista-campo".
inline QString listTitle() { return QStringLiteral("titulo-lista"); }
inline QString listTitleField() { return QStringLiteral("titulo-lista-campo"); }


// The calendar view of a task list.
inline QString calTitle() { return QStringLiteral("cal-titulo"); }
// The button is "cal-hoy" and the number of today's cell "calendario-hoy" in calTodayNumber(). The
// two stems, "cal" and "calendario", are both in use in this view.
inline QString calToday() { return QStringLiteral("cal-hoy"); }
inline QString calPrevious() { return QStringLiteral("cal-anterior"); }
inline QString calNext() { return QStringLiteral("cal-siguiente"); }
inline QString calCount() { return QStringLiteral("cal-cuenta"); }
inline QString calMonthMode() { return QStringLiteral("cal-mes"); }
inline QString calWeekMode() { return QStringLiteral("cal-semana"); }
inline QString calAgendaToggle() { return QStringLiteral("cal-agenda"); }
inline QString calBoard() { return QStringLiteral("calendario"); }
inline QString calView() { return QStringLiteral("vista-calendario"); }
inline QString calMobileGrid() { return QStringLiteral("calendario-movil"); }
inline QString calTodayNumber() { return QStringLiteral("calendario-hoy"); }
// Formats the day itself and then calls withId(), with the same result as withDate():
// "day-2026-03-05". Month cells, week columns and their add buttons have separate bases, so one
// date can have a name in each.
inline QString calDay(const QDate& day) { return withId(u"day", day.toString(QStringLiteral("yyyy-MM-dd"))); }
inline QString calWeekColumn(const QDate& day) { return withId(u"week", day.toString(QStringLiteral("yyyy-MM-dd"))); }
inline QString calWeekAdd(const QDate& day) { return withId(u"week-anadir", day.toString(QStringLiteral("yyyy-MM-dd"))); }
inline QString calMonthAdd(const QDate& day) { return withId(u"cal-anadir", day.toString(QStringLiteral("yyyy-MM-dd"))); }
inline QString calMore(const QDate& day) { return withId(u"cal-mas", day.toString(QStringLiteral("yyyy-MM-dd"))); }
// A task's chip is named by the task alone, so it keeps its key when the task moves to another
// day. Two chips of one task in the same view would share it.
inline QString calChip(QStringView taskId) { return withId(u"cal-tarea", taskId); }
// A repetition needs the day too, since one task can repeat on several days in view: "t1" gives
// "cal-repeticion-t1-2026-03-05" and "cal-repeticion-t1-2026-03-12". The base also keeps these
// apart from the real chip, "cal-tarea-t1".
inline QString calGhost(QStringView taskId, const QDate& day) {
    return withId(withId(u"cal-repeticion", taskId), day.toString(QStringLiteral("yyyy-MM-dd")));
}
inline QString agendaList(const QDate& day) { return withId(u"agenda-lista", day.toString(QStringLiteral("yyyy-MM-dd"))); }
// Takes text and not a QDate, as the header may be for a label or a day. A caller with a day has
// to format it first, in the same way when naming and when looking up.
inline QString agendaHeader(QStringView labelOrDate) { return withId(u"agenda", labelOrDate); }
inline QString agendaAdd(const QDate& day) { return withId(u"agenda-anadir", day.toString(QStringLiteral("yyyy-MM-dd"))); }
inline QString agendaGroup(QStringView labelOrDate) { return withId(u"agenda-grupo", labelOrDate); }
inline QString agendaEmptyDay() { return QStringLiteral("agenda-nada"); }
// Two empty states with one text inside the other: "agenda-nada" for a day without tasks and
// "agenda-nada-mas" when nothing comes later. Compare them whole.
inline QString agendaNothingLater() { return QStringLiteral("agenda-nada-mas"); }
// The task table view: rows, group rows, footer and the keyed parts of a row ("<part>-<taskId>").
inline QString tableRow(QStringView taskId) { return withId(u"tabla-fila", taskId); }
inline QString tableGroup(QStringView title) { return withId(u"tabla-grupo", title); }
inline QString tableFooter() { return QStringLiteral("tabla-pie"); }
// Extends the footer's key because the button sits with it, "tabla-pie-quitar-orden". It does not
// begin like the sort headers, "tabla-orden-", so a search for those leaves it out.
inline QString tableClearSort() { return QStringLiteral("tabla-pie-quitar-orden"); }
inline QString tableView() { return QStringLiteral("tabla"); }
inline QString tableBody() { return QStringLiteral("tabla-cuerpo"); }
inline QString tableHeader() { return QStringLiteral("tabla-cabecera"); }
inline QString tableEmpty() { return QStringLiteral("tabla-vacia"); }
// A sortable header cell: "tabla-orden-tarea", "-fase", "-inicio", "-vencimiento", "-importante".
inline QString tableSortHeader(QStringView column) { return withId(u"tabla-orden", column); }
// One function serves both date columns, and the flag picks the base: for "t1", true gives
// "tabla-inicio-t1" and false "tabla-fecha-t1". Passing the wrong flag still gives a valid key,
// but of the other column.
inline QString tableDate(bool start, QStringView taskId) {
    return withId(start ? u"tabla-inicio" : u"tabla-fecha", taskId);
}
// The flag has the same meaning as in tableDate(), so pass the same value to go from a date to its
// clear button: true gives "tabla-quitar-inicio-t1", false "tabla-quitar-fecha-t1".
inline QString tableClearDate(bool start, QStringView taskId) {
    return withId(start ? u"tabla-quitar-inicio" : u"tabla-quitar-fecha", taskId);
}
inline QString tableTrash(QStringView taskId) { return withId(u"tabla-papelera", taskId); }
inline QString tableCheck(QStringView taskId) { return withId(u"tabla-hecha", taskId); }
inline QString tableFold(QStringView taskId) { return withId(u"tabla-plegar", taskId); }
// The last part is the task's id, not the phase, so the cell keeps its name when the phase of the
// task changes.
inline QString tablePhase(QStringView taskId) { return withId(u"tabla-fase", taskId); }
inline QString tableImportant(QStringView taskId) { return withId(u"tabla-importante", taskId); }
inline QString tableAssignee(QStringView taskId) { return withId(u"tabla-asignada", taskId); }
// A label pill of a row, and a hashtag of a row's title.
inline QString tableLabel(QStringView taskId, QStringView label) {
    return withId(withId(u"tabla-etiqueta", taskId), label);
}
// Row first and tag second: "t1" with "casa" gives "tabla-hashtag-t1-casa". The task's id is
// needed because the same tag can appear in many rows, which titleHashtag() does not tell apart.
inline QString tableHashtag(QStringView taskId, QStringView tag) {
    return withId(withId(u"tabla-hashtag", taskId), tag);
}

// The day moments' editor.
inline QString momentsEditor() { return QStringLiteral("momentos-editor"); }
inline QString momentsDayBar() { return QStringLiteral("momentos-barra"); }
inline QString momentsOverlap() { return QStringLiteral("momentos-solape"); }
inline QString momentsFixOverlap() { return QStringLiteral("momentos-ajustar-solape"); }
inline QString momentsUndo() { return QStringLiteral("momentos-deshacer"); }
inline QString momentsRestore() { return QStringLiteral("momentos-restaurar"); }
inline QString momentsClose() { return QStringLiteral("momentos-cerrar"); }
inline QString momentsDone() { return QStringLiteral("momentos-listo"); }
inline QString momentNew() { return QStringLiteral("momento-nuevo"); }
// Entry and row are two levels for one moment: "momento-fila-m1" and "momento-m1". As with other
// short bases, the prefix "momento-" also matches the icon, name and time keys.
inline QString momentEntry(QStringView id) { return withId(u"momento-fila", id); }
inline QString momentRow(QStringView id) { return withId(u"momento", id); }
inline QString momentIcon(QStringView id) { return withId(u"momento-icono", id); }
inline QString momentName(QStringView id) { return withId(u"momento-nombre", id); }
inline QString momentNow(QStringView id) { return withId(u"momento-ahora", id); }
inline QString momentFrom(QStringView id) { return withId(u"momento-desde", id); }
inline QString momentTo(QStringView id) { return withId(u"momento-hasta", id); }
// The literal "1d" stands between base and id, giving "momento-1d-m1". It belongs to the key and
// is not computed from the moment's hours.
inline QString momentNextDay(QStringView id) { return withId(u"momento-1d", id); }
inline QString momentReorder(QStringView id) { return withId(u"momento-orden", id); }
inline QString momentDelete(QStringView id) { return withId(u"momento-borrar", id); }

// The habits of My Day.
inline QString myDayHabitsCard() { return QStringLiteral("myday-habits-card"); }
inline QString myDayHabitsHeader() { return QStringLiteral("myday-habitos-cabecera"); }
inline QString myDayOpenHabits() { return QStringLiteral("myday-abrir-habitos"); }
// The two folds have fixed names since there is one of each, later and done. They name the control
// that folds, whether it is open or closed.
inline QString myDayLaterFold() { return QStringLiteral("myday-habitos-mas-tarde"); }
inline QString myDayDoneFold() { return QStringLiteral("myday-habitos-hechos"); }
inline QString myDayTasksHeader() { return QStringLiteral("myday-tareas-cabecera"); }
inline QString myDayHabit(QStringView id) { return withId(u"myday-habito", id); }
inline QString myDayHabitCheck(QStringView id) { return withId(u"myday-marcar", id); }
inline QString myDayHabitTitle(QStringView id) { return withId(u"myday-titulo", id); }
// The text uses "sumar" where the habits list has "habit-mas-uno-", so the same action on one
// habit has a different key on each page.
inline QString myDayPlusOne(QStringView id) { return withId(u"myday-sumar", id); }
// Habit first, then step: "h1" and "s2" give "myday-paso-h1-s2". Exchanging the arguments
// compiles, as both are views, and gives a key that no lookup in the right order will match.
inline QString myDayStep(QStringView habitId, QStringView stepId) { return withId(withId(u"myday-paso", habitId), stepId); }
// A moment's band over its habits ("ahora" for the current one, else the moment's id).
inline QString myDayStrip(QStringView id) { return withId(u"myday-franja", id); }

// ---- garden screen
inline QString gardenView() { return QStringLiteral("jardin"); }
inline QString gardenIsland() { return QStringLiteral("jardin-isla"); }
inline QString gardenHeader() { return QStringLiteral("jardin-cabecera"); }
inline QString gardenIslandName() { return QStringLiteral("jardin-nombre-isla"); }
inline QString gardenSummary() { return QStringLiteral("jardin-resumen"); }
inline QString gardenPlant() { return QStringLiteral("jardin-plantar"); }
inline QString gardenSearch() { return QStringLiteral("jardin-buscar"); }
inline QString gardenCard(QStringView id) { return withId(u"jardin-ficha", id); }
// The open and close buttons hold no plant id and have the form of gardenCard() keys. plantCard()
// is the bare "jardin-ficha", so the card, its buttons and the cards by id share one beginning.
inline QString gardenCardOpen() { return QStringLiteral("jardin-ficha-abrir"); }
inline QString gardenCardClose() { return QStringLiteral("jardin-ficha-cerrar"); }
inline QString gardenPanel() { return QStringLiteral("jardin-panel"); }
inline QString gardenSheet() { return QStringLiteral("jardin-hoja"); }
inline QString gardenEmpty() { return QStringLiteral("jardin-vacio"); }
inline QString gardenEmptyPlant() { return QStringLiteral("jardin-plantar-primero"); }
inline QString gardenLabel() { return QStringLiteral("jardin-etiqueta"); }
// The texts for the label, its name and the box that follows the mouse are "jardin-etiqueta",
// "jardin-etiqueta-nombre" and "jardin-etiqueta-raton". The first is the start of the other two.
inline QString gardenHoverLabel() { return QStringLiteral("jardin-etiqueta-nombre"); }
// The live island view, its hover label's box, and its invisible plant and animal buttons.
inline QString gardenIslandScene() { return QStringLiteral("jardin-isla-escena"); }
inline QString gardenHoverBox() { return QStringLiteral("jardin-etiqueta-raton"); }
inline QString gardenIslandPlant(QStringView id) { return withId(u"jardin-isla-planta", id); }
// Animals are numbered by position, whereas plants in gardenIslandPlant() go by id. A plant can be
// followed when the garden changes; an animal's number holds just for the present arrangement.
inline QString gardenIslandAnimal(int index) { return withId(u"jardin-isla-animal", QString::number(index)); }
inline QString gardenPanelCount() { return QStringLiteral("jardin-cuenta"); }
inline QString gardenOrganiser() { return QStringLiteral("jardin-organizar"); }
inline QString gardenFilterTool() { return QStringLiteral("jardin-filtrar"); }
inline QString gardenGroupTool() { return QStringLiteral("jardin-agrupar"); }
inline QString gardenSortTool() { return QStringLiteral("jardin-ordenar"); }
inline QString gardenChip(int index) { return withId(u"jardin-chip", QString::number(index)); }
// Clears from outside the filter editor, "jardin-quitar-filtros"; the button within it is
// "jardin-filtro-quitar" in gardenFilterClear(). The words are nearly the same in another order.
inline QString gardenClearFilters() { return QStringLiteral("jardin-quitar-filtros"); }
inline QString gardenGroup(QStringView title) { return withId(u"jardin-grupo", title); }
inline QString gardenNoMatch() { return QStringLiteral("jardin-sin-resultados"); }
inline QString gardenFilterEditor() { return QStringLiteral("jardin-filtro"); }
// Section and value are both part of the key, so equal values in two sections stay distinct. The
// editor's own buttons have one word after "jardin-filtro-" and a choice has two parts or more.
inline QString gardenFilterChoice(QStringView section, QStringView value) {
    return withId(withId(u"jardin-filtro", section), value);
}
inline QString gardenFilterDone() { return QStringLiteral("jardin-filtro-listo"); }
inline QString gardenFilterClear() { return QStringLiteral("jardin-filtro-quitar"); }
// ---- garden header, score row and plant card
inline QString gardenRename() { return QStringLiteral("jardin-renombrar"); }
inline QString gardenResources() { return QStringLiteral("jardin-recursos"); }
inline QString gardenMarket() { return QStringLiteral("jardin-mercado"); }
inline QString gardenCollection() { return QStringLiteral("jardin-coleccion"); }
inline QString scoreShells() { return QStringLiteral("marcador-conchas"); }
// Harvests and weeks have a name in the header's score row and another in the market:
// "marcador-cosechas" here and "mercado-cosechas" in marketHarvests(). Both may show the same
// figure at once.
inline QString scoreHarvests() { return QStringLiteral("marcador-cosechas"); }
inline QString scoreWeeks() { return QStringLiteral("marcador-semanas"); }
inline QString plantCard() { return QStringLiteral("jardin-ficha"); }
inline QString plantCardThirst() { return QStringLiteral("jardin-ficha-sed"); }
inline QString plantCardEmpty() { return QStringLiteral("jardin-ficha-vacia"); }
inline QString plantCardNext() { return QStringLiteral("jardin-ficha-siguiente"); }
inline QString plantCardComplete() { return QStringLiteral("jardin-ficha-completar"); }
inline QString plantCardHarvest() { return QStringLiteral("jardin-ficha-cosechar"); }
// ---- island panel: market, expedition, collection and rules
inline QString islandPanel() { return QStringLiteral("isla-panel"); }
inline QString islandPanelClose() { return QStringLiteral("isla-panel-cerrar"); }
inline QString islandPanelTitle() { return QStringLiteral("isla-panel-titulo"); }
inline QString marketGroups() { return QStringLiteral("mercado-grupos"); }
inline QString marketGroup(QStringView id) { return withId(u"mercado-grupo", id); }
// The market's balance of shells ends in "saldo" and not in "conchas", so it does not follow from
// "marcador-conchas" by changing the first word.
inline QString marketShells() { return QStringLiteral("mercado-saldo"); }
inline QString marketHarvests() { return QStringLiteral("mercado-cosechas"); }
inline QString marketWeeks() { return QStringLiteral("mercado-semanas"); }
inline QString marketGrid() { return QStringLiteral("mercado-obras"); }
inline QString marketExpedition() { return QStringLiteral("mercado-expedicion"); }
inline QString expeditionStep(QStringView id) { return withId(u"expedicion-paso", id); }
inline QString expeditionBrought() { return QStringLiteral("expedicion-traidos"); }
inline QString obraCard(QStringView id) { return withId(u"obra", id); }
inline QString obraBuild(QStringView id) { return withId(u"obra-construir", id); }
// For the work "w1" this marks what it lacks as a whole, "obra-falta-w1". The single resources are
// named by need() with the resource alone, so look for them inside the card of the work concerned.
inline QString obraMissing(QStringView id) { return withId(u"obra-falta", id); }
inline QString need(QStringView resource) { return withId(u"falta", resource); }
inline QString resourceCard(QStringView resource) { return withId(u"recurso", resource); }
inline QString species(QStringView key) { return withId(u"especie", key); }
inline QString collectionPeriod() { return QStringLiteral("coleccion-periodo"); }
inline QString collectionNow(QStringView name) { return withId(u"coleccion-ahora", name); }
inline QString rulesColumn() { return QStringLiteral("conchas-como"); }
// The id follows the short base "proyecto", which the banner's fixed keys use too, for example
// "proyecto-estado" and "proyecto-area". The card's own parts have no id, so find the card first
// and then the part in it.
inline QString projectCard(QStringView id) { return withId(u"proyecto", id); }
inline QString projectCardHarvest() { return QStringLiteral("proyecto-cosechar-ficha"); }
inline QString projectCardKpi() { return QStringLiteral("proyecto-sumar-kpi"); }
inline QString projectCardPercent() { return QStringLiteral("proyecto-porcentaje"); }
inline QString projectCardDetail() { return QStringLiteral("proyecto-detalle"); }
inline QString projectCardName() { return QStringLiteral("proyecto-nombre"); }
inline QString projectCardBar() { return QStringLiteral("proyecto-barra"); }
inline QString stageChip() { return QStringLiteral("ficha-etapa"); }
inline QString projectComposer() { return QStringLiteral("compositor-proyecto"); }
inline QString projectComposerName() { return QStringLiteral("compositor-proyecto-nombre"); }
inline QString projectComposerArea() { return QStringLiteral("compositor-proyecto-area"); }
inline QString projectComposerCancel() { return QStringLiteral("compositor-proyecto-cancelar"); }
// The word is "plantar" where the area composer has "crear". Function names match across the two
// composers, but the texts do not.
inline QString projectComposerSubmit() { return QStringLiteral("compositor-proyecto-plantar"); }
// The progress page.
inline QString progressPage() { return QStringLiteral("history"); }
inline QString progressTitle() { return QStringLiteral("progreso-titulo"); }
// The row of tabs, with "progreso-tab-habitos" for one tab. "progreso-habitos" is neither of these
// but the block of habits on the page.
inline QString progressTabs() { return QStringLiteral("progreso-tabs"); }
inline QString progressTabHabits() { return QStringLiteral("progreso-tab-habitos"); }
inline QString progressIsland() { return QStringLiteral("progreso-isla"); }
inline QString progressSummary() { return QStringLiteral("progreso-resumen"); }
inline QString progressBars() { return QStringLiteral("progreso-barras"); }
inline QString progressHeatmap() { return QStringLiteral("progreso-mapa"); }
inline QString progressHeatFilter() { return QStringLiteral("progreso-mapa-filtro"); }
inline QString progressWeekday() { return QStringLiteral("progreso-dias"); }
inline QString progressHabits() { return QStringLiteral("progreso-habitos"); }
inline QString progressOpenHabits() { return QStringLiteral("progreso-abrir-habitos"); }
// Singular base with an id, so "h1" gives "progreso-habito-h1", inside the plural
// "progreso-habitos". The prefix "progreso-habito-" matches the entries and not the block.
inline QString progressHabit(QStringView id) { return withId(u"progreso-habito", id); }
// The achievements tab.
inline QString progressAchievements() { return QStringLiteral("progreso-logros"); }
inline QString achievementsHeader() { return QStringLiteral("progreso-logros-vitrina"); }
inline QString achievementsCount() { return QStringLiteral("progreso-logros-cuenta"); }
inline QString achievementsTitle() { return QStringLiteral("progreso-logros-titulo"); }
inline QString achievementsFilter() { return QStringLiteral("progreso-logros-filtro"); }
inline QString achievementsSection(QStringView category) { return withId(u"progreso-logros-seccion", category); }
inline QString achievementCard(QStringView code) { return withId(u"logro", code); }
// For the code "c1" the card is "logro-c1" and its reward "logro-conchas-c1". The history names
// the same achievement "historico-logro-c1", so it can be shown in both tabs without sharing a
// key.
inline QString achievementReward(QStringView code) { return withId(u"logro-conchas", code); }
inline QString kpi(QStringView id) { return withId(u"kpi", id); }
// Here the id is in the middle: kpi() first gives "kpi-k1", then the fixed word is added for
// "kpi-k1-valor". Most remove buttons put the word before the id instead. Building on kpi() means
// a change to its base reaches the value and the change keys too.
inline QString kpiValue(QStringView id) { return withId(kpi(id), u"valor"); }
inline QString kpiChange(QStringView id) { return withId(kpi(id), u"cambio"); }
inline QString periodNavigator() { return QStringLiteral("periodo-navegador"); }
inline QString periodScale() { return QStringLiteral("periodo-escala"); }
inline QString periodWeek() { return QStringLiteral("periodo-semana"); }
inline QString periodMonth() { return QStringLiteral("periodo-mes"); }
inline QString periodYear() { return QStringLiteral("periodo-ano"); }
inline QString periodPrevious() { return QStringLiteral("periodo-anterior"); }
inline QString periodName() { return QStringLiteral("periodo-nombre"); }
inline QString periodNext() { return QStringLiteral("periodo-siguiente"); }
inline QString periodToday() { return QStringLiteral("periodo-hoy"); }
inline QString periodStrip() { return QStringLiteral("periodo-tira"); }
// The strip is "periodo-tira" and column 0 "periodo-tira-0". The number is a position, so after
// moving to another period the same key names a different stretch of time.
inline QString periodStripColumn(int j) { return withId(u"periodo-tira", QString::number(j)); }
// The history tab of the progress page.
inline QString history() { return QStringLiteral("historico"); }
inline QString historyKind() { return QStringLiteral("historico-tipo"); }
// The kind is appended to the key of the selector itself, so "all" gives "historico-tipo-all"
// inside "historico-tipo".
inline QString historyKindItem(QStringView kind) { return withId(u"historico-tipo", kind); }  // all, tasks, hitos
inline QString historySearchOpen() { return QStringLiteral("historico-buscar-abrir"); }
inline QString historySearch() { return QStringLiteral("historico-buscar"); }
inline QString historySearchClose() { return QStringLiteral("historico-buscar-cerrar"); }
inline QString historySummary() { return QStringLiteral("historico-resumen"); }
inline QString historyCopy() { return QStringLiteral("historico-copiar"); }
// Uses Qt::ISODate, which writes a day as yyyy-MM-dd like withDate(), so 5 March 2026 gives
// "historico-grupo-2026-03-05". A group is named by one date that stands for it, which callers
// must choose in the same way when looking it up.
inline QString historyGroup(const QDate& key) { return withId(u"historico-grupo", key.toString(Qt::ISODate)); }
// The base differs from the group's, so a day line and a group that share a date, such as the
// first of a month, still have two names.
inline QString historyDayLine(const QDate& day) { return withId(u"historico-dia", day.toString(Qt::ISODate)); }
inline QString historyProject(QStringView id) { return withId(u"historico-proyecto", id); }
// Goes by title, not by id as projects, tasks and habits do in this list. Two works with one title
// would share the key.
inline QString historyWork(QStringView title) { return withId(u"historico-obra", title); }
inline QString historyAchievement(QStringView code) { return withId(u"historico-logro", code); }
inline QString historyTask(QStringView id) { return withId(u"historico-tarea", id); }
inline QString historyHabit(QStringView id) { return withId(u"historico-habito", id); }
inline QString historyEmpty() { return QStringLiteral("historico-vacio"); }
// The progress page's habits tab.
inline QString habitsTab() { return QStringLiteral("evolucion-habitos"); }
inline QString habitsTabKind() { return QStringLiteral("evolucion-habitos-tipo"); }
inline QString habitsTabBuild() { return QStringLiteral("evolucion-habitos-hacer"); }
// Three texts contain "dejar": this choice, the block of data "evolucion-habitos-dejar-datos" and
// the empty state "evolucion-habitos-sin-dejar". The first is the start of the second, so compare
// it whole.
inline QString habitsTabQuit() { return QStringLiteral("evolucion-habitos-dejar"); }
inline QString habitsTabFigures() { return QStringLiteral("evolucion-habitos-cifras"); }
inline QString habitsTabKpi(QStringView key) { return withId(u"evolucion-kpi", key); }
inline QString habitsTabMap() { return QStringLiteral("evolucion-habitos-mapa"); }
// The cells are a part of the map with a name of its own, "evolucion-habitos-mapa-celdas", so a
// test can aim at them and leave out the map's frame.
inline QString habitsTabMapCells() { return QStringLiteral("evolucion-habitos-mapa-celdas"); }
inline QString habitsTabOutcomes() { return QStringLiteral("evolucion-habitos-media"); }
inline QString habitsTabRhythm() { return QStringLiteral("evolucion-habitos-ritmo"); }
inline QString habitsTabMoments() { return QStringLiteral("evolucion-habitos-momentos"); }
inline QString habitsTabTable() { return QStringLiteral("evolucion-habitos-tabla"); }
inline QString habitsTabTableHabits() { return QStringLiteral("evolucion-tabla-habitos"); }
inline QString habitsTabTableAreas() { return QStringLiteral("evolucion-tabla-areas"); }
inline QString habitsTabStripCaption() { return QStringLiteral("evolucion-tabla-leyenda"); }
// The row's base is the singular "evolucion-habito", and the id follows. The tab's fixed keys have
// the plural, so the prefix "evolucion-habito-" returns rows alone.
inline QString habitsTabHabit(QStringView id) { return withId(u"evolucion-habito", id); }
// An area's row; "evolucion-area-ninguna" for the habits without one.
inline QString habitsTabArea(QStringView id) { return withId(u"evolucion-area", id.isEmpty() ? u"ninguna" : id); }
inline QString habitsTabRelapses() { return QStringLiteral("evolucion-habitos-dejar-datos"); }
inline QString habitsTabNoNegatives() { return QStringLiteral("evolucion-habitos-sin-dejar"); }
inline QString habitsTabEmpty() { return QStringLiteral("evolucion-habitos-vacio"); }
inline QString habitsTabOpenHabits() { return QStringLiteral("evolucion-habitos-abrir"); }
// The settings page "Ajustes": its rows are "ajustes-<row>" (the account, "contrasena",
// "vistas", "conchas", "dia-noche", "isla-movimiento", "momentos", "recordatorio", ...).
inline QString settingsScreen() { return QStringLiteral("ajustes"); }
// The row name is appended to the page's key, so "dia-noche" gives "ajustes-dia-noche". The dialog
// behind that row starts with "dia-noche-" without "ajustes". The value "lista" would spell
// listSettingsPage(), and "avatar" settingsAvatar().
inline QString settingsRow(QStringView row) { return withId(u"ajustes", row); }
inline QString settingsTheme(QStringView mode) { return withId(u"ajustes-tema", mode); }
inline QString passwordCurrent() { return QStringLiteral("contrasena-actual"); }
inline QString passwordNew() { return QStringLiteral("contrasena-nueva"); }
inline QString passwordCancel() { return QStringLiteral("contrasena-cancelar"); }
inline QString passwordSave() { return QStringLiteral("contrasena-guardar"); }
// The switch for one view, such as "vistas-tabla" for "tabla". The plural keeps it apart from
// viewMode(), which would give "vista-tabla" for the same word.
inline QString visibleViewSwitch(QStringView view) { return withId(u"vistas", view); }
inline QString visibleViewsDone() { return QStringLiteral("vistas-listo"); }
// The offset is written as a plain number of minutes, so one day before is
// "recordatorio-fecha-1440" and not "1d". Zero gives "recordatorio-fecha-0".
inline QString reminderOffsetChoice(int minutes) { return withId(u"recordatorio-fecha", QString::number(minutes)); }
inline QString activityChoice(QStringView key) { return withId(u"avisarme", key); }
// The day-and-night dialog.
inline QString daylightModePlace() { return QStringLiteral("dia-noche-modo-lugar"); }
inline QString daylightModeHours() { return QStringLiteral("dia-noche-modo-horas"); }
// The place itself; the choice of working by place is "dia-noche-modo-lugar". The middle word
// "modo" marks the choices, and without it the key is a value.
inline QString daylightPlace() { return QStringLiteral("dia-noche-lugar"); }
inline QString daylightToday() { return QStringLiteral("dia-noche-hoy"); }
inline QString daylightSunrise() { return QStringLiteral("dia-noche-amanece"); }
inline QString daylightSunset() { return QStringLiteral("dia-noche-anochece"); }
inline QString daylightNote() { return QStringLiteral("dia-noche-nota"); }
inline QString daylightSave() { return QStringLiteral("dia-noche-guardar"); }

// The server-backed settings pages and their dialogs.
inline QString remoteTitle() { return QStringLiteral("remoto-titulo"); }
inline QString remoteButton() { return QStringLiteral("remoto-boton"); }
inline QString remoteLoading() { return QStringLiteral("remoto-cargando"); }
// Loading, failure, an empty result and the items each have a name, so a test can tell which state
// a page is in by the one it finds. The names hold no page, so they are the same on each page that
// uses them.
inline QString remoteFailed() { return QStringLiteral("remoto-error"); }
inline QString remoteEmpty() { return QStringLiteral("remoto-vacio"); }
inline QString remoteItems() { return QStringLiteral("remoto-lista"); }
inline QString session(QStringView id) { return withId(u"sesion", id); }
// For session "s1" the button is "sesion-cerrar-s1" and the row "sesion-s1". Tokens follow the
// same pattern with "revocar" in place of "cerrar".
inline QString sessionRevoke(QStringView id) { return withId(u"sesion-cerrar", id); }
inline QString token(QStringView id) { return withId(u"token", id); }
inline QString tokenRevoke(QStringView id) { return withId(u"token-revocar", id); }
inline QString tokenName() { return QStringLiteral("token-nombre"); }
inline QString tokenScope() { return QStringLiteral("token-alcance"); }
// The number of days goes in as it is: 90 gives "token-caduca-90". The word "caduca" separates
// these choices from a token's row, which is "token-" and an id.
inline QString tokenExpiry(int days) { return withId(u"token-caduca", QString::number(days)); }
inline QString tokenCancel() { return QStringLiteral("token-cancelar"); }
inline QString tokenCreate() { return QStringLiteral("token-crear"); }
inline QString agent(QStringView id) { return withId(u"agente", id); }
// Opens an agent's tokens, "agente-tokens-a1", next to the agent's row "agente-a1". The id is the
// agent's in both cases and not that of a token.
inline QString agentTokens(QStringView id) { return withId(u"agente-tokens", id); }
inline QString agentFullAccess(QStringView id) { return withId(u"agente-acceso", id); }
inline QString webhook(QStringView id) { return withId(u"webhook", id); }
inline QString webhookMenu(QStringView id) { return withId(u"webhook-menu", id); }
inline QString webhookUrl() { return QStringLiteral("webhook-url"); }
inline QString webhookError() { return QStringLiteral("webhook-error"); }
inline QString webhookList() { return QStringLiteral("webhook-lista"); }
// Events are named by their key after "webhook-suceso-", and this list is "webhook-lista". The
// dialog's fixed fields have one word after "webhook-", the place where webhook() puts an id.
inline QString webhookEvent(QStringView key) { return withId(u"webhook-suceso", key); }
inline QString webhookCancel() { return QStringLiteral("webhook-cancelar"); }
inline QString webhookCreate() { return QStringLiteral("webhook-crear"); }
inline QString calendarFeedDialog() { return QStringLiteral("calendario-dialogo"); }
// These keys begin with "calendario-", as do the calendar view's "calendario-movil" and
// "calendario-hoy". They belong to the feed dialog, so search from "calendario-dialogo".
inline QString calendarFeedDelete() { return QStringLiteral("calendario-quitar"); }
inline QString calendarFeedClose() { return QStringLiteral("calendario-cerrar"); }
inline QString calendarFeedCreate() { return QStringLiteral("calendario-crear"); }
// Export and import: the choices ("exportar-json", "importar-csv", ...) and the To Do dialogs.
inline QString exportChoice(QStringView format) { return withId(u"exportar", format); }
// The source is appended to "importar", which also begins the confirmation and progress keys. A
// source must not be called "confirmar" or "progreso".
inline QString importChoice(QStringView source) { return withId(u"importar", source); }
inline QString todoCodeDialog() { return QStringLiteral("todo-codigo-dialogo"); }
inline QString todoCode() { return QStringLiteral("todo-codigo"); }
inline QString todoCancel() { return QStringLiteral("todo-cancelar"); }
inline QString todoCopy() { return QStringLiteral("todo-copiar"); }
inline QString todoOpen() { return QStringLiteral("todo-abrir"); }
inline QString todoProgress() { return QStringLiteral("todo-progreso"); }
inline QString todoProgressText() { return QStringLiteral("todo-progreso-texto"); }
// The import's confirmation, and the bar and text it shows while the import runs.
inline QString importConfirm() { return QStringLiteral("importar-confirmar"); }
inline QString importProgress() { return QStringLiteral("importar-progreso"); }
inline QString importProgressText() { return QStringLiteral("importar-progreso-texto"); }

// The settings page of a space and its sharing dialogs.
inline QString listSettingsPage() { return QStringLiteral("ajustes-lista"); }
inline QString listSettingsProgress() { return QStringLiteral("ajustes-lista-progreso"); }
inline QString listSettingsHeader() { return QStringLiteral("ajustes-lista-cabecera"); }
inline QString listSettingsArea() { return QStringLiteral("ajustes-lista-area"); }
inline QString listSettingsKind() { return QStringLiteral("ajustes-lista-tipo"); }
// Starts with "lista-da-" and not with "ajustes-lista-" as its neighbours do, so a search by the
// page's prefix does not return it.
inline QString listSettingsShells() { return QStringLiteral("lista-da-conchas"); }
// The id goes after "cuaderno", the stem of the notes block's parts. For list "l1" this is
// "cuaderno-l1", while notebook() gives "notebook-l1" for the same id.
inline QString listSettingsNotes(QStringView id) { return withId(u"cuaderno", id); }
inline QString listSettingsAreaSpace(QStringView id) { return withId(u"en-area", id); }
// The space and its remove button have unrelated beginnings: "en-area-l1" and "sacar-del-area-l1".
// The id is the link between them.
inline QString listSettingsAreaRemove(QStringView id) { return withId(u"sacar-del-area", id); }
inline QString listSettingsAreaAdd() { return QStringLiteral("anadir-al-area"); }
// Extends the key of the button that opens the choice: "anadir-al-area" is the button and
// "anadir-al-area-l1" the entry for "l1".
inline QString listSettingsAreaChoice(QStringView id) { return withId(u"anadir-al-area", id); }
inline QString listSettingsMember(QStringView userId) { return withId(u"miembro", userId); }
inline QString listSettingsInvite() { return QStringLiteral("invitar-a-alguien"); }
inline QString listSettingsAddAgent() { return QStringLiteral("anadir-agente"); }
inline QString listSettingsActivity(QStringView id) { return withId(u"actividad-lista", id); }
inline QString listSettingsDestroy() { return QStringLiteral("ajustes-lista-eliminar"); }
// Takes the value chosen and not a user's id, so the entries are named alike for whichever member
// the menu was opened. The member's own row is "miembro-" and the user id.
inline QString memberChoice(QStringView value) { return withId(u"miembro-opcion", value); }
// The entry for choosing an agent, "agente-elegir-a1", which has a different name from its row in
// the settings, "agente-a1".
inline QString agentChoice(QStringView id) { return withId(u"agente-elegir", id); }
inline QString inviteQr() { return QStringLiteral("invitacion-qr"); }
inline QString inviteShare() { return QStringLiteral("invitacion-compartir"); }
// Extends "invitacion" from inviteDialog(), as the code, share button and warning do. The link and
// the copy button of the same stem are declared with the task detail's keys, so look there too
// before adding a part.
inline QString inviteExpiry() { return QStringLiteral("invitacion-caduca"); }
inline QString inviteWarning() { return QStringLiteral("invitacion-aviso"); }

}  // namespace verdanel::keys
