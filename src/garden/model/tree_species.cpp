/*
 * Holds the table of tree species and picks a project's row from it. The choice runs in three
 * steps: find the planting moment, let speciesKeyFor turn id, moment and hemisphere into a key,
 * then look the key up. The species is worked out again on each call, so a tree keeps it only as
 * long as those inputs and the key choice stay the same.
 */
#include "garden/model/tree_species.h"

namespace verdanel {

using namespace Qt::StringLiterals;

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid and callers may hold them.
const QList<TreeSpecies>& treeSpecies() {
    using S = Season;
    using T = TreeShape;
    // Values are matched to the fields of TreeSpecies by position. Swapping two colours or the two
    // flags still compiles and silently changes the tree: the first flag is christmasOnly, the
    // second evergreen. The abeto row has to stay first, because speciesByKey falls back to the
    // first row.
    static const QList<TreeSpecies> table = {
        {u"abeto"_s, u"Abeto"_s, S::winter, T::conifer, 0x5FA77A, 0x418A60, 0x2A6B47, 0x7A5238, 0x9A6A3E,
         u"Siempre verde. Aguanta el frío sin perder una aguja: el árbol de los proyectos tenaces."_s,
         false, true, std::nullopt},
        {u"abeto_navidad"_s, u"Abeto de Navidad"_s, S::winter, T::conifer, 0x6BB487, 0x4A9667, 0x2F7550, 0x7A5238,
         0xF7C948, u"Con luces y estrella. Solo brota en los proyectos plantados en Navidad."_s, true, true,
         std::nullopt},
        {u"abedul"_s, u"Abedul"_s, S::winter, T::birch, 0xD9E3A1, 0xB9CB78, 0x93A85A, 0xF1EEE6, 0xC9B26A,
         u"Corteza blanca como la nieve. Ligero y paciente: crece donde otros no se atreven."_s, false, false,
         0x7CC46E},
        {u"acebo"_s, u"Acebo"_s, S::winter, T::round, 0x4E9A5C, 0x2F7A45, 0x1F5A33, 0x6C4A33, 0xD9363E,
         u"Hojas brillantes y bayas rojas en pleno invierno, cuando nada más da fruto."_s, false, true,
         std::nullopt},
        {u"cerezo"_s, u"Cerezo"_s, S::spring, T::blossom, 0xFAD2DE, 0xF4A9C0, 0xE07F9F, 0x6E4A3A, 0xFFF3F6,
         u"Florece de golpe y por poco tiempo: recuerda celebrar cada avance."_s, false, false, 0x7CC46E},
        {u"almendro"_s, u"Almendro"_s, S::spring, T::blossom, 0xFFFFFF, 0xF3ECEF, 0xDCCDD4, 0x7B5A45, 0xF6A6B8,
         u"El primero en florecer, aún con frío. Para los proyectos que se adelantan."_s, false, false, 0x7CC46E},
        {u"sauce"_s, u"Sauce llorón"_s, S::spring, T::weeping, 0xC6E39A, 0x9BCB6E, 0x6FA64E, 0x7A5A3E, 0xE8F4C8,
         u"Ramas que caen hasta el suelo. Crece rápido junto al agua y a la calma."_s, false, false, std::nullopt},
        {u"roble"_s, u"Roble"_s, S::summer, T::round, 0x8FD37C, 0x5EB461, 0x3F8F4C, 0x8B5E3F, 0xB07A3E,
         u"Fuerte y frondoso. Da bellotas cuando el trabajo está hecho."_s, false, false, std::nullopt},
        {u"olivo"_s, u"Olivo"_s, S::summer, T::round, 0xC4CFA0, 0x9AAA74, 0x6F7F52, 0x8A7A66, 0x4B4A2E,
         u"Hoja plateada y tronco retorcido. Vive siglos: paciencia mediterránea."_s, false, true, std::nullopt},
        {u"palmera"_s, u"Palmera"_s, S::summer, T::palm, 0x9BD27A, 0x5FAE5A, 0x3D8A45, 0xC49A6C, 0x7A5230,
         u"Sol, vacaciones y cocos. Rara entre los proyectos de verano."_s, false, true, std::nullopt},
        {u"cipres"_s, u"Ciprés"_s, S::summer, T::columnar, 0x5E9A6A, 0x3C7A4E, 0x2A5A3A, 0x6C4A33, 0x8A7A50,
         u"Una llama verde que apunta al cielo. Para los proyectos con un objetivo claro."_s, false, true,
         std::nullopt},
        {u"arce"_s, u"Arce"_s, S::autumn, T::round, 0xF7A35C, 0xE5652E, 0xB8401F, 0x6E4A3A, 0xFFD166,
         u"Se enciende de rojo antes del invierno. El color del trabajo bien terminado."_s, false, false,
         0x9CC46E},
        {u"alamo"_s, u"Álamo"_s, S::autumn, T::columnar, 0xF7D774, 0xE9B949, 0xC48F2A, 0xBFB2A0, 0xFFF0B8,
         u"Alto y dorado, en fila junto a los caminos. Brilla con la luz de octubre."_s, false, false, 0x7CC46E},
        {u"castano"_s, u"Castaño"_s, S::autumn, T::round, 0xE9B36A, 0xC9853C, 0x9A5B28, 0x6B4A35, 0x6B3E1F,
         u"Castañas para el frío que llega. El árbol de las cosechas de otoño."_s, false, false, 0x9CC46E},
    };
    return table;
}

// The match is exact and case-sensitive: "roble" finds its row, while "Roble" ends at the
// fallback.
const TreeSpecies& speciesByKey(const QString& key) {
    const QList<TreeSpecies>& table = treeSpecies();
    for (const TreeSpecies& s : table)
        if (s.key == key) return s;
    return table.first();
}

// The time in the id wins even when a start date exists, so moving the start date leaves the
// species of such a project alone. Without it, a new start date moves the planting moment and may
// change the species.
std::optional<QDateTime> plantedOn(const TaskList& project) {
    if (std::optional<QDateTime> t = uuidV7Time(project.id)) return t;
    // The optional can hold an invalid date, so having a value is not enough.
    if (project.startDate && project.startDate->isValid()) return project.startDate->startOfDay();
    return std::nullopt;
}

const TreeSpecies& speciesFor(const TaskList& project, bool south) {
    return speciesByKey(speciesKeyFor(project.id, plantedOn(project), south));
}

}  // namespace verdanel
